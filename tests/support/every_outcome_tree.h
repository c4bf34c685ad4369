#pragma once
// An in-memory tree made to hit every outcome of a run with the tag TAG, and
// the outcome each file gets, for the tests of the console program's work.
#include "core/rename_outcome.h"
#include "core/text.h"
#include "memory_file_system.h"

namespace velmora::test_support {

// One file of a tree made to hit every outcome, with the order effects of a
// run: how it is made, and what a run with the tag TAG does with it.
struct TreeFile {
    Text path;
    RenameOutcome outcome;
    bool moves = false;
    Text folder_after = "";  // a folder made after the file, whose name the run needs or meets
};
inline const TreeFile kEveryOutcome[] = {
    // Its new name is taken by the next file.
    {.path = "D:\\p\\a.txt", .outcome = RenameOutcome::exists},
    // Renamed, after a.txt failed on it.
    {.path = "D:\\p\\aTAG.txt", .outcome = RenameOutcome::renamed},
    // BTAG.txt is taken in another case ...
    {.path = "D:\\p\\B.txt", .outcome = RenameOutcome::exists},
    // ... by this one, renamed: listed after B.txt.
    {.path = "D:\\p\\btag.TXT", .outcome = RenameOutcome::renamed},
    // No full stop in the path: the same path.
    {.path = "D:\\p\\readme", .outcome = RenameOutcome::renamed},
    // A name the code page could not hold.
    {.path = "D:\\p\\x?y.txt", .outcome = RenameOutcome::not_exact},
    // A name that ends in a dot.
    {.path = "D:\\p\\dot.", .outcome = RenameOutcome::not_exact},
    // Becomes p|TAG.txt: a character no name holds.
    {.path = "D:\\p\\p|.txt", .outcome = RenameOutcome::failed},
    // Too long with the tag.
    {.path = "D:\\p\\" + Text(250, 'n') + ".txt", .outcome = RenameOutcome::too_long},
    // Moves into the folder verTAG.2.
    {.path = "D:\\ver.2\\readme",
     .outcome = RenameOutcome::renamed,
     .moves = true,
     .folder_after = "D:\\verTAG.2"},
    // Its new folder bTAG.txt does not exist.
    {.path = "D:\\b.txt\\c.txt", .outcome = RenameOutcome::no_folder, .moves = true},
    // Frees its name for the file after it.
    {.path = "D:\\r\\zTAG.txt", .outcome = RenameOutcome::renamed},
    {.path = "D:\\r\\z.txt", .outcome = RenameOutcome::renamed},
    // A folder takes a name too.
    {.path = "D:\\r\\s.txt", .outcome = RenameOutcome::exists, .folder_after = "D:\\r\\sTAG.txt"},
};

inline void fill(MemoryFileSystem& fs) {
    for (const TreeFile& file : kEveryOutcome) {
        fs.add_file(file.path);
        if (!file.folder_after.empty()) fs.add_folder(file.folder_after);
    }
}

}  // namespace velmora::test_support
