#pragma once
// The folder scan: collect_files walks a folder (and, while its caller says
// so, its subfolders, depth first, each folder's files before its
// subfolders) and reports every matching file; scan, the click handler of
// 按钮4, puts what it reports into 列表框1.
#include <memory>
#include <optional>
#include <vector>

#include "core/control_operations.h"
#include "core/text.h"
#include "platform/file_system.h"

namespace velmora {

enum class EntryMode { files_only, folders_only };

// One level's directory search: at most one open search at a time.
struct SearchState {
    std::unique_ptr<DirectorySearch> search;
    DirectoryEntry entry;  // the entry find_entry gave last
    // Set when a search could not be opened or broke off since the folder
    // could not be read; left set until the caller clears it.
    bool unreadable = false;
};

// A non-empty search text starts a new search (closing any open one); the
// empty text continues the open search. Gives the bare name of the next entry
// the mode accepts, or the empty text when there is none, which also closes
// the search. The full entry stays in state.entry.
Text find_entry(FileSystem& fs, SearchState& state, const Text& search_text, EntryMode mode);

// Ends the open search, if any.
void close_search(SearchState& state);

// Whoever a walk reports to.
class FileCollector {
public:
    virtual ~FileCollector() = default;
    // A file that matches the pattern: its full path and its entry.
    virtual void found(const Text& path, const DirectoryEntry& entry) = 0;
    // A folder read whole (with "*.*"): every entry it holds, its files and
    // its subfolders ("." and ".." among them), before its files are
    // reported.
    virtual void folder_read(const Text& folder, const std::vector<DirectoryEntry>& files,
                             const std::vector<DirectoryEntry>& subfolders) {
        (void)folder, (void)files, (void)subfolders;
    }
    // A folder (as the walk gives it, ending in its backslash) that could not
    // be read, or not to its end: its files may be missing from the walk.
    virtual void folder_unreadable(const Text& folder) { (void)folder; }
    // Asked when a folder's files are done: whether to enter its subfolders.
    virtual bool include_subfolders() = 0;
    // After each subfolder's whole subtree; false stops the walk at once.
    virtual bool after_subfolder() { return true; }
};

// Reports the files of folder matching pattern (an empty pattern is "*.*"),
// then walks the subfolders while the collector asks for them. A directory
// link that leads back to a folder the walk is inside is not entered.
void collect_files(FileSystem& fs, Text folder, Text pattern, FileCollector& collector);

// The click handler of 按钮4: the folder of 编辑框1, the pattern of 编辑框4, the
// subfolder switch 选择框1 read live at each level, the window's waiting events
// handled after each subfolder; 列表框1 gets the list at the end.
void scan(ControlOperations& controls, FileSystem& fs);

}  // namespace velmora
