#include "core/preview.h"

namespace velmora {

void RenamePredictor::add_name(NameSet& names, const DirectoryEntry& entry) {
    if (entry.name == "." || entry.name == "..") return;
    // A name that is not exact still takes its real name. A name the system
    // gave no key for cannot be compared with any other.
    std::string key = entry.exact ? fs_.name_key(entry.name) : entry.key;
    if (!key.empty()) names.insert(std::move(key));
}

void RenamePredictor::folder_read(const Text& folder, const std::vector<DirectoryEntry>& files,
                                  const std::vector<DirectoryEntry>& subfolders) {
    std::optional<PathKey> key = fs_.key_of(folder);
    if (!key || folders_.count(key->full)) return;
    // A folder text whose last byte 5C is half of a character (乗) searched
    // its parent, for names beginning with that character: no whole folder.
    std::optional<PathKey> inside = fs_.key_of(join(folder, "x"));
    if (!inside || inside->folder != key->full) return;
    Names& names = folders_[key->full];
    names.emplace();
    names->reserve(files.size() + subfolders.size());
    for (const auto* entries : {&files, &subfolders}) {
        for (const DirectoryEntry& entry : *entries) add_name(*names, entry);
    }
}

void RenamePredictor::forget_folder(const Text& folder) {
    std::optional<PathKey> key = fs_.key_of(join(folder, "x"));
    if (key) folders_.erase(key->folder);
    walk_folder_.clear();
    walk_folder_names_ = nullptr;
}

RenamePredictor::Names& RenamePredictor::names_of(const PathKey& key) {
    auto known = folders_.find(key.folder);
    if (known != folders_.end()) return known->second;
    // A folder the walk did not read whole: read it now, as it stands.
    Names& names = folders_[key.folder];
    DirectoryEntry entry;
    bool unreadable = false;
    std::unique_ptr<DirectorySearch> search =
        fs_.open_search(join(key.folder_path, "*.*"), entry, unreadable);
    // Missing (even an empty folder lists "." and ".."), or not readable: no
    // names to go by.
    if (!search) return names;
    names.emplace();
    do {
        add_name(*names, entry);
    } while (search->next(entry));
    if (search->failed()) names.reset();  // some names would be missing
    return names;
}

namespace {

// A name that lands in the folder it is joined to, exactly as written: no
// separator (not even a second byte 0x5C), not "." or "..", no trailing dot
// or space that resolving would strip.
bool plain_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        if (c == '\\' || c == '/' || c == ':') return false;
    }
    return name.back() != '.' && name.back() != ' ';
}

}  // namespace

bool moves_folder(const std::optional<PathKey>& old_key, const std::optional<PathKey>& new_key) {
    return old_key && new_key && old_key->folder != new_key->folder;
}

bool stays_in_folder(std::string_view folder, std::string_view name, std::string_view new_path) {
    return new_path.size() > folder.size() && new_path.substr(0, folder.size()) == folder &&
           plain_name(new_path.substr(folder.size())) && plain_name(name);
}

RenamePredictor::Prediction RenamePredictor::predict(std::string_view folder,
                                                     const DirectoryEntry& entry, const Text& to) {
    // Most new paths differ from the old one in the name alone: then both
    // keys are the folder's (known once per folder) and the names' own.
    if (folder != walk_folder_) {
        walk_folder_ = folder;
        Text probe = join(walk_folder_, "x");
        std::optional<PathKey> key = fs_.key_of(probe);
        walk_folder_plain_ = key && key->resolved == probe;
        if (key) walk_folder_key_ = *key;
        walk_folder_names_ = nullptr;
    }
    if (!walk_folder_plain_ || !stays_in_folder(folder, entry.name, to)) {
        return predict(join(walk_folder_, entry.name), to);
    }
    std::string_view new_name = std::string_view(to).substr(folder.size());
    Objection objection = entry.exact ? fs_.check_new_path(to) : RenameOutcome::not_exact;
    if (objection) return {*objection, false};
    // Entries of an unordered_map stay where they are.
    if (!walk_folder_names_) walk_folder_names_ = &names_of(walk_folder_key_);
    Names& names_there = *walk_folder_names_;
    if (!names_there) return {RenameOutcome::gone, false};
    std::string old_key = fs_.name_key(entry.name), new_key = fs_.name_key(new_name);
    // No key: nothing can be said of the name; the system is not answering.
    if (old_key.empty() || new_key.empty()) return {RenameOutcome::failed, false};
    if (new_key == old_key) {  // the same file, if it is still there
        if (!names_there->contains(old_key)) return {RenameOutcome::gone, false};
        return {RenameOutcome::renamed, false};
    }
    switch (names_there->rename(old_key, new_key)) {
        case NameSet::Change::missing:
            return {RenameOutcome::gone, false};
        case NameSet::Change::taken:
            return {RenameOutcome::exists, false};
        case NameSet::Change::done:
            break;
    }
    return {RenameOutcome::renamed, false};
}

RenamePredictor::Prediction RenamePredictor::predict(const Text& from, const Text& to) {
    std::optional<PathKey> old_key = fs_.key_of(from), new_key = fs_.key_of(to);
    bool moves = moves_folder(old_key, new_key);
    if (Objection objection = fs_.check_names(from, to)) return {*objection, moves};
    if (!old_key) return {RenameOutcome::gone, moves};
    if (!new_key) return {RenameOutcome::not_exact, moves};

    // Another volume (another drive, a share) is no obstacle: MoveFileA
    // moves a file there by copying it and deleting the original.
    Names& old_folder = names_of(*old_key);
    if (!old_folder || !old_folder->contains(old_key->name)) return {RenameOutcome::gone, moves};
    if (new_key->full == old_key->full) return {RenameOutcome::renamed, false};  // the same file
    if (new_key->name.empty()) return {RenameOutcome::exists, moves};            // a drive's root
    Names& new_folder = names_of(*new_key);
    if (!new_folder) return {RenameOutcome::no_folder, moves};
    if (new_folder->contains(new_key->name)) return {RenameOutcome::exists, moves};
    old_folder->erase(old_key->name);
    new_folder->insert(new_key->name);
    return {RenameOutcome::renamed, moves};
}

}  // namespace velmora
