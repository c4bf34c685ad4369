#pragma once
// The seam between the renaming core and the file system. The real one is in
// win32/; native tests put an in-memory tree behind it. It answers in the
// core's own words (RenameOutcome): the core says what it needs of a rename.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/rename_outcome.h"

namespace velmora {

struct DirectoryEntry {
    std::string name;  // bare name in the ANSI code page
    bool is_folder = false;
    // A directory link (a junction or a symbolic link to a folder): it can
    // lead back to a folder the walk is already inside.
    bool is_link = false;
    // False when the ANSI name does not lead back to this very entry: a
    // character the code page cannot hold came back as '?', or the name ends in
    // a dot or a space, which path parsing strips (the path would name another
    // entry). Such an entry can be listed, but nothing may be done through it.
    bool exact = true;
    // For an entry that is not exact, the key of its real name (as
    // FileSystem::name_key gives): it still takes that name in its folder.
    std::string key;
    // What a rename keeps: together they tell the file found again after one.
    std::uint64_t size = 0;
    std::uint64_t created = 0;  // creation time, in the system's file time units
    std::uint64_t written = 0;  // last write time
};

// One open directory search; destroying it closes the search.
class DirectorySearch {
public:
    virtual ~DirectorySearch() = default;
    // The next entry, or false when there is none or the search broke off.
    virtual bool next(DirectoryEntry& entry) = 0;
    // Whether the search broke off (the folder could no longer be read, a
    // share dropped) rather than giving every entry.
    virtual bool failed() const { return false; }
};

// Identity of a folder, the same through every link that reaches it.
struct FolderId {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    friend bool operator==(const FolderId&, const FolderId&) = default;
};

// Where the system finds a path, as it finds it: resolved (repeated
// separators, "." and "..", trailing dots and spaces of the last name) and with
// case folded. Keys are opaque bytes: equal keys name the same entry.
struct PathKey {
    std::string full;    // the whole path
    std::string folder;  // the folder it is in, as `full` would be for that folder
    std::string name;    // its last name
    // The whole path as the system resolves it, in the ANSI code page.
    std::string resolved;
    // That folder as a path to search in, resolved, in the ANSI code page,
    // ending in its backslash ("D:\d\", "D:\").
    std::string folder_path;
};

// What a path holds now.
struct PathInfo {
    bool is_folder = false;
    std::uint64_t size = 0, created = 0, written = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Starts a search on a folder and wildcard ("D:\d\*.txt"); on success it
    // fills first with the first entry. Null when nothing matches, or when
    // the folder cannot be read: then unreadable is set (and otherwise left
    // as it is).
    virtual std::unique_ptr<DirectorySearch> open_search(const std::string& search_text,
                                                         DirectoryEntry& first,
                                                         bool& unreadable) = 0;
    // What rename refuses by the texts alone, before asking the system.
    virtual Objection check_names(const std::string& from, const std::string& to) = 0;
    // The part of check_names that looks at the new path alone.
    virtual Objection check_new_path(const std::string& to) = 0;
    // Renames or moves a file. Never replaces an existing file, never moves a
    // folder; anything but renamed means nothing changed.
    virtual RenameOutcome rename(const std::string& from, const std::string& to) = 0;
    // The same for a file the caller has just seen at from (through info):
    // the look that keeps rename from moving a folder is not taken twice.
    virtual RenameOutcome rename_seen_file(const std::string& from, const std::string& to) = 0;
    // The identity of a folder, or nothing when it cannot be opened.
    virtual std::optional<FolderId> folder_id(const std::string& folder) = 0;
    // The key of a path, or nothing for a path the system cannot name.
    virtual std::optional<PathKey> key_of(const std::string& path) = 0;
    // The key of a bare name, as PathKey::name has it for a path ending in
    // it (a name ending in a dot or a space has none).
    virtual std::string name_key(std::string_view name) = 0;
    // What is at a path now, or nothing.
    virtual std::optional<PathInfo> info(const std::string& path) = 0;
    // A text of this file system's kind (the ANSI code page, or WTF-8) as
    // UTF-16, and back: exactly, or false (bytes that are no text of it, a
    // character the code page cannot hold), never a best-fit look-alike.
    // What a regular expression matches names on.
    virtual bool utf16_of(std::string_view text, std::u16string& units) = 0;
    virtual bool text_of(std::u16string_view units, std::string& text) = 0;
};

}  // namespace velmora
