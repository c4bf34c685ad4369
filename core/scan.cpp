#include "core/scan.h"

namespace velmora {
namespace {

const Text kBackslash = "\\";
const Text kAllFiles = "*.*";

bool accepts(EntryMode mode, const DirectoryEntry& entry) {
    return mode == EntryMode::folders_only ? entry.is_folder : !entry.is_folder;
}

bool is_dots(const DirectoryEntry& entry) {
    return equals(entry.name, ".") || equals(entry.name, "..");
}

// What one walk carries down its levels: the folders it is inside, outermost
// first, with their identities once a directory link has made them worth
// asking for.
struct Walk {
    FileSystem& fs;
    FileCollector& collector;
    struct Level {
        Text folder;
        std::optional<FolderId> id;
        bool id_read = false;
    };
    std::vector<Level> levels;
    bool stopped = false;
};

std::optional<FolderId> level_id(FileSystem& fs, Walk::Level& level) {
    if (!level.id_read) {
        level.id = fs.folder_id(level.folder);
        level.id_read = true;
    }
    return level.id;
}

// A directory link is entered like any folder unless it leads to a folder the
// walk is already inside: only links can close a cycle, so only they pay for
// asking the file system for identities.
bool link_closes_cycle(Walk& walk, const Text& sub) {
    std::optional<FolderId> sub_id = walk.fs.folder_id(sub);
    if (!sub_id) return true;  // unidentifiable: entering it could never end
    for (auto& level : walk.levels) {
        // A folder the walk is inside that cannot be identified may be the
        // one the link leads to.
        std::optional<FolderId> id = level_id(walk.fs, level);
        if (!id || id == sub_id) return true;
    }
    return false;
}

// The directory search behind find_entry; accept picks the entries to give.
template <typename Accept>
Text next_entry(FileSystem& fs, SearchState& state, const Text& search_text, Accept accept) {
    bool have_entry;
    if (!search_text.empty()) {
        close_search(state);
        state.search = fs.open_search(search_text, state.entry, state.unreadable);
        have_entry = state.search != nullptr;
    } else {
        if (!state.search) return Text();
        have_entry = state.search->next(state.entry);
    }
    while (have_entry && !accept(state.entry)) have_entry = state.search->next(state.entry);
    if (!have_entry) {
        if (state.search && state.search->failed()) state.unreadable = true;
        close_search(state);
        return Text();
    }
    return state.entry.name;
}

void walk_level(Walk& walk, Text folder, const Text& pattern) {
    if (!equals(right_part(folder, 1), kBackslash)) folder = join(folder, kBackslash);

    // A level's reading is done before anything of it is reported: the
    // collector then knows the whole folder, and the subfolders are all read
    // before the first is entered, so that a rename run nested in the scan
    // cannot change what a search still open on this folder returns.
    std::vector<DirectoryEntry> files, subfolders;
    SearchState state;

    // File pass. With the pattern "*.*" it already sees every subfolder, so
    // one reading of the folder serves the folder pass too.
    bool shared_pass = equals(pattern, kAllFiles);
    if (shared_pass) {
        DirectoryEntry entry;
        if (auto search = walk.fs.open_search(join(folder, pattern), entry, state.unreadable)) {
            do {
                (entry.is_folder ? subfolders : files).push_back(std::move(entry));
            } while (search->next(entry));
            if (search->failed()) state.unreadable = true;
        }
        // Only a folder read to its end is known whole.
        if (!state.unreadable) walk.collector.folder_read(folder, files, subfolders);
    } else {
        for (Text name = find_entry(walk.fs, state, join(folder, pattern), EntryMode::files_only);
             !name.empty(); name = find_entry(walk.fs, state, Text(), EntryMode::files_only)) {
            files.push_back(std::move(state.entry));
        }
    }
    // Reported once, whichever pass found it.
    bool reported = state.unreadable;
    if (reported) walk.collector.folder_unreadable(folder);
    // One path buffer for the level's files: the folder stays, the names change.
    Text path = folder;
    for (const DirectoryEntry& file : files) {
        path.replace(folder.size(), Text::npos, file.name);
        walk.collector.found(path, file);
    }

    if (!walk.collector.include_subfolders()) return;

    // Folder pass: every subfolder is searched with "*.*", not the pattern.
    if (!shared_pass) {
        for (Text name =
                 find_entry(walk.fs, state, join(folder, kAllFiles), EntryMode::folders_only);
             !name.empty(); name = find_entry(walk.fs, state, Text(), EntryMode::folders_only)) {
            subfolders.push_back(std::move(state.entry));
        }
        if (state.unreadable && !reported) walk.collector.folder_unreadable(folder);
    }

    walk.levels.push_back({folder, std::nullopt, false});
    for (const DirectoryEntry& entry : subfolders) {
        if (is_dots(entry)) continue;
        // A name that does not lead back to this entry would search another
        // folder (or none).
        if (!entry.exact) continue;
        Text sub = join(folder, entry.name);
        if (entry.is_link && link_closes_cycle(walk, sub)) continue;
        walk_level(walk, sub, pattern);
        if (walk.stopped || !walk.collector.after_subfolder()) {
            walk.stopped = true;
            break;
        }
    }
    walk.levels.pop_back();
}

// The scan's collector: the paths in a list of its own, the switch read from
// 选择框1, and the window's events between subfolders.
class WindowScan : public FileCollector {
public:
    explicit WindowScan(ControlOperations& controls) : controls_(controls) {}
    void found(const Text& path, const DirectoryEntry&) override { found_paths.push_back(path); }
    bool include_subfolders() override { return controls_.is_ticked(); }
    bool after_subfolder() override {
        // False once the window is gone: no control may be touched again.
        window_gone = !controls_.process_pending_events();
        return !window_gone;
    }

    std::vector<Text> found_paths;
    bool window_gone = false;

private:
    ControlOperations& controls_;
};

}  // namespace

Text find_entry(FileSystem& fs, SearchState& state, const Text& search_text, EntryMode mode) {
    return next_entry(fs, state, search_text,
                      [mode](const DirectoryEntry& entry) { return accepts(mode, entry); });
}

void close_search(SearchState& state) {
    state.search.reset();
}

void collect_files(FileSystem& fs, Text folder, Text pattern, FileCollector& collector) {
    if (equals(pattern, Text())) pattern = kAllFiles;
    Walk walk{fs, collector, {}, false};
    walk_level(walk, std::move(folder), pattern);
}

void scan(ControlOperations& controls, FileSystem& fs) {
    controls.set_disabled(Button::按钮4, true);
    Text folder = controls.get_text(EditBox::编辑框1);
    Text pattern = controls.get_text(EditBox::编辑框4);

    WindowScan collector(controls);
    collect_files(fs, folder, pattern, collector);
    if (collector.window_gone) return;

    replace_items(controls, collector.found_paths);
    controls.set_disabled(Button::按钮4, false);
}

}  // namespace velmora
