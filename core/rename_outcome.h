#pragma once
// How a rename ended, or would end: the word the core, its two front ends and
// the file-system seam share.
#include <optional>

namespace velmora {

enum class RenameOutcome {
    renamed,
    exists,     // something already has the new path (names compare without case)
    no_folder,  // the new path's folder does not exist
    too_long,   // the new path is longer than the system's paths may be
    not_exact,  // a name that leads to no file or to another one (see DirectoryEntry::exact)
    gone,       // the file is no longer at its path (or a folder stands there)
    failed,     // refused for another reason (in use, access denied ...)
};

// What a rename's texts alone make it end in, before the system is asked:
// nothing when there is nothing to object to.
using Objection = std::optional<RenameOutcome>;

}  // namespace velmora
