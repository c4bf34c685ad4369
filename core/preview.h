#pragma once
// Predicts, file by file, what a run of renames will do, without changing
// anything: each new path judged as the system resolves it, against the
// folders as they will stand by then, after the run's own earlier renames.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/name_set.h"
#include "core/text.h"
#include "platform/file_system.h"

namespace velmora {

// Whether a file named name in folder (a folder text ending in its
// backslash) keeps its folder when renamed to new_path: the new path keeps
// the folder text and changes only a plain name (no separator, not "." or
// "..", no trailing dot or space), for both names.
bool stays_in_folder(std::string_view folder, std::string_view name, std::string_view new_path);

// Whether a file at the path keyed old_key goes into another folder when
// renamed to the path keyed new_key; false when either path has no key.
bool moves_folder(const std::optional<PathKey>& old_key, const std::optional<PathKey>& new_key);

class RenamePredictor {
public:
    explicit RenamePredictor(FileSystem& fs) : fs_(fs) {}

    // A folder the walk has read whole: its names need not be read again.
    // Ignored for a folder already known (it may hold predicted renames).
    void folder_read(const Text& folder, const std::vector<DirectoryEntry>& files,
                     const std::vector<DirectoryEntry>& subfolders);

    struct Prediction {
        RenameOutcome outcome;
        bool moves;  // the new path lies in another folder than the old one
    };
    // What renaming from to to would do, in the order of the run; a rename
    // predicted to succeed is taken into account from then on.
    Prediction predict(const Text& from, const Text& to);
    // The same for a file the walk found in folder (a folder text that ends
    // in its backslash, as the walk gives it).
    Prediction predict(std::string_view folder, const DirectoryEntry& entry, const Text& to);

    // Lets go of what is known of a folder (as the walk gave it): for a run
    // whose renames never leave their folder, once the walk has left it, so
    // that a million files need only one folder's names at a time. Asked of
    // again, the folder is read again as it stands.
    void forget_folder(const Text& folder);

private:
    // The names (keys) a folder holds, or nothing when it does not exist.
    using Names = std::optional<NameSet>;
    Names& names_of(const PathKey& key);
    // An entry's name, as the folder's names hold it.
    void add_name(NameSet& names, const DirectoryEntry& entry);

    FileSystem& fs_;
    std::unordered_map<std::string, Names> folders_;
    // The folder text the walk gave last: whether names joined to it need no
    // resolving, and the key of the folder they land in.
    Text walk_folder_;
    bool walk_folder_plain_ = false;
    PathKey walk_folder_key_;
    Names* walk_folder_names_ = nullptr;  // its names, once looked up
};

}  // namespace velmora
