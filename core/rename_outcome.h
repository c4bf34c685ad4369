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
    // velmora-cli replace: a new name no file may have (empty, a device
    // name, a character Windows forbids ...), or a name whose search reached
    // the pattern's limits. Neither asks the system anything.
    bad_name,
    pattern_limit,
};
// How many outcomes there are: one more than the last above.
inline constexpr int kOutcomeCount = static_cast<int>(RenameOutcome::pattern_limit) + 1;

// What a rename's texts alone make it end in, before the system is asked:
// nothing when there is nothing to object to.
using Objection = std::optional<RenameOutcome>;

}  // namespace velmora
