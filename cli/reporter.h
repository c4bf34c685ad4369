#pragma once
// Whom velmora-cli tells what it finds and does: a table for a person or JSON
// lines for a script (console.h), a recording in the tests.
#include <string>
#include <string_view>

#include "core/rename_outcome.h"
#include "core/text.h"

namespace velmora::cli {

// One file of a preview, a run or an undo: it goes (or would go) from old to
// new. The paths are the caller's, for the length of the Reporter's call: a
// reporter that keeps them copies them.
struct FileReport {
    std::string_view old_path, new_path;
    RenameOutcome outcome = RenameOutcome::renamed;
    bool moves = false;          // into another folder
    bool nothing_to_do = false;  // undo: the file already has its old path
};

class Reporter {
public:
    virtual ~Reporter() = default;
    // A run's journal, before its first file.
    virtual void journal(const std::wstring& path) { (void)path; }
    // scan: a file found.
    virtual void found(const Text& path) = 0;
    // A folder the walk could not read, or not to its end (the folder text
    // ends in its backslash): files in it may be missing from the list.
    virtual void folder_unreadable(const Text& folder) = 0;
    virtual void file(const FileReport& report) = 0;
    virtual void summary(int files, int ok, int failed, bool applied) = 0;
    // Files done of all, as the run goes (0 of all: the total is not known).
    virtual void progress(int done, int total) {
        (void)done;
        (void)total;
    }
};

}  // namespace velmora::cli
