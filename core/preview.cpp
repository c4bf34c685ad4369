#include "core/preview.h"

namespace velmora {

void RenamePredictor::folder_read(const Text& folder, const std::vector<DirectoryEntry>& entries) {
    std::optional<PathKey> key = fs_.key_of(folder);
    if (!key || folders_.count(key->full)) return;
    Names& names = folders_[key->full];
    names.emplace();
    for (const DirectoryEntry& entry : entries) {
        // A name that is not exact is not the entry's real name: its key
        // would match nothing, and the real one is never renamed. The walk's
        // folder text ends in its backslash.
        if (!entry.exact) continue;
        if (std::optional<PathKey> name = fs_.key_of(join(folder, entry.name))) {
            names->insert(name->name);
        }
    }
}

RenamePredictor::Names& RenamePredictor::folder(const PathKey& key) {
    auto known = folders_.find(key.folder);
    if (known != folders_.end()) return known->second;
    // A folder the walk did not read whole: read it now, as it stands.
    Names& names = folders_[key.folder];
    DirectoryEntry entry;
    std::unique_ptr<DirectorySearch> search = fs_.open_search(join(key.folder_path, "*.*"), entry);
    if (!search) return names;  // missing: even an empty folder lists "." and ".."
    names.emplace();
    do {
        if (entry.name == "." || entry.name == ".." || !entry.exact) continue;
        if (std::optional<PathKey> name = fs_.key_of(join(key.folder_path, entry.name))) {
            names->insert(name->name);
        }
    } while (search->next(entry));
    return names;
}

RenamePredictor::Prediction RenamePredictor::predict(const Text& from, const Text& to) {
    std::optional<PathKey> old_key = fs_.key_of(from), new_key = fs_.key_of(to);
    bool moves = old_key && new_key && old_key->folder != new_key->folder;
    RenameOutcome names = fs_.check_names(from, to);
    if (names != RenameOutcome::renamed) return {names, moves};
    if (!old_key) return {RenameOutcome::gone, moves};
    if (!new_key) return {RenameOutcome::not_exact, moves};

    Names& old_folder = folder(*old_key);
    if (!old_folder || !old_folder->count(old_key->name)) return {RenameOutcome::gone, moves};
    if (new_key->full == old_key->full) return {RenameOutcome::renamed, false};  // the same file
    if (new_key->name.empty()) return {RenameOutcome::exists, moves};            // a drive's root
    Names& new_folder = folder(*new_key);
    if (!new_folder) return {RenameOutcome::no_folder, moves};
    if (new_folder->count(new_key->name)) return {RenameOutcome::exists, moves};
    old_folder->erase(old_key->name);
    new_folder->insert(new_key->name);
    return {RenameOutcome::renamed, moves};
}

}  // namespace velmora
