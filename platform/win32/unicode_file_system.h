#pragma once
// The real file system through the wide Win32 calls, for texts in WTF-8
// (core/wtf8.h): every name exactly as the disk holds it, and paths as long
// as the system takes. Each call gets the path with the \\?\ prefix
// (\\?\UNC\server\share\... for a share), which passes it to the file system
// unresolved; the prefix never enters a text of the program's own.
//
// Unresolved means exact: a name ending in a dot or a space is reached as it
// is, and nothing is stripped from a key. So a new path must not hold a part
// that Win32 would resolve (".", "..", an empty part, "/", a name ending in a
// dot or a space) unless the old path holds the same part at the same place
// (a folder taken from the disk): other programs could not open what such a
// part makes.
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace velmora {

class Win32UnicodeFileSystem : public FileSystem {
public:
    // Whose new paths a rename takes: the rules' (checked part by part as
    // above), or paths found on the disk before (an undo's old paths, which
    // the run found so and journalled).
    enum class NewPaths { made_by_rules, found_before };
    explicit Win32UnicodeFileSystem(NewPaths new_paths = NewPaths::made_by_rules)
        : new_paths_(new_paths) {}

    std::unique_ptr<DirectorySearch> open_search(const std::string& search_text,
                                                 DirectoryEntry& first, bool& unreadable) override;
    Objection check_names(const std::string& from, const std::string& to) override;
    Objection check_new_path(const std::string& to) override;
    RenameOutcome rename(const std::string& from, const std::string& to) override;
    RenameOutcome rename_seen_file(const std::string& from, const std::string& to) override;
    std::optional<FolderId> folder_id(const std::string& folder) override;
    std::optional<PathKey> key_of(const std::string& path) override;
    std::string name_key(std::string_view name) override;
    std::optional<PathInfo> info(const std::string& path) override;
    bool utf16_of(std::string_view text, std::u16string& units) override;
    bool text_of(std::u16string_view units, std::string& text) override;

private:
    // The new path's texts and lengths, not its parts.
    Objection check_path(const std::string& to);
    RenameOutcome move_file(const std::string& from, const std::string& to);

    NewPaths new_paths_;
};

// The longest path the system takes, in UTF-16 units with the \\?\ prefix
// (the NUL not counted), and the longest name of a file system.
inline constexpr std::size_t kMaxUnicodePathUnits = 32767 - 1;
inline constexpr std::size_t kMaxNameUnits = 255;

// A full WTF-8 path ("D:\d\a.txt", "\\server\share\a.txt") as the wide calls
// take it ("\\?\D:\d\a.txt", "\\?\UNC\server\share\a.txt"); false for text
// that is not WTF-8 or a path without a root of its own.
bool system_path(std::string_view wtf8, std::wstring& wide);

// The reverse for a full path the system gave: the \\?\ prefix that
// GetFullPathNameW keeps as typed taken off, the rest in WTF-8.
std::string program_path(const std::wstring& wide);

// WTF-8 as UTF-16 (false for text that is not WTF-8), and back: exact both
// ways.
bool wide_of_wtf8(std::string_view wtf8, std::wstring& wide);
std::string wtf8_of_wide(const wchar_t* wide, std::size_t count);
inline std::string wtf8_of_wide(const std::wstring& wide) {
    return wtf8_of_wide(wide.data(), wide.size());
}

// A directory entry with its name in WTF-8: always exact.
DirectoryEntry unicode_entry(const wchar_t* name);

}  // namespace velmora
