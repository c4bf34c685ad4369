#pragma once
// What the scan listing, the preview, the run and the undo share; internal
// to them.
#include "cli/runs.h"

namespace velmora::cli {

// Files done, ok and failed, folders the walk could not read, and the exit
// status they make: a list with files missing is no full success.
struct Tally {
    int files = 0, ok = 0, failed = 0;
    int unreadable_folders = 0;
    void count(RenameOutcome outcome) {
        ++files;
        (outcome == RenameOutcome::renamed ? ok : failed)++;
    }
    int status() const { return failed || unreadable_folders ? kSomeFailed : kAllDone; }
};

// Whether a file the walk found under name at from goes into another folder
// when renamed to to. A new path that keeps the old one's folder text and
// differs in a plain name only stays, without asking for keys.
bool moves(FileSystem& fs, const Text& from, const Text& name, const Text& to);

// The new path of from by the request's rule and texts, into to, by the
// rules' instance for the request's walk.
inline void new_path_of(const RenameRequest& request, const Text& from, Text& to) {
    if (request.walk == TextWalk::wtf8) {
        compute_new_path<TextWalk::wtf8>(from, request.rule, request.tag, request.filter, to);
    } else {
        compute_new_path(from, request.rule, request.tag, request.filter, to);
    }
}

}  // namespace velmora::cli
