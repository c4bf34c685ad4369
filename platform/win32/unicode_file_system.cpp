#include "platform/win32/unicode_file_system.h"

#include <windows.h>

#include <cwchar>

#include "core/wtf8.h"
#include "platform/exact_parts.h"
#include "platform/path_root.h"
#include "platform/win32/handle.h"
#include "platform/win32/system_names.h"

namespace velmora {
namespace {

// The casts between wchar_t and char16_t buffers below rely on this equal size.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows holds UTF-16 in wchar_t");

// A UTF-16 path without the prefix, its names checked: no longer than a file
// system takes, no character or device name no Windows file may have.
Objection check_wide(const std::wstring& wide) {
    // The caller guarantees a rooted, non-empty path. A share "\\s\x" (4 units) becomes
    // "\\?\UNC\s\x" (10 units), so it grows by 6.
    std::size_t prefix = wide[0] == L'\\' ? 6 : 4;  // "\\?\UNC" less one "\", or "\\?\"
    // With a drive path of 32763 units, 32763 + 4 = 32767, which exceeds 32766, so the result is
    // too_long.
    if (wide.size() + prefix > kMaxUnicodePathUnits) return RenameOutcome::too_long;
    std::size_t name_start = 0;
    // The loop runs to size() inclusive so that the last name, which has no backslash after it, is
    // measured too.
    for (std::size_t i = 0; i <= wide.size(); ++i) {
        if (i < wide.size() && wide[i] != L'\\') continue;
        if (i - name_start > kMaxNameUnits) return RenameOutcome::too_long;
        name_start = i + 1;
    }
    // Bad characters and device names give failed rather than not_exact: the text converted
    // exactly, but no file may have that name.
    if (names_invalid_characters(wide) || names_a_device(wide)) return RenameOutcome::failed;
    return std::nullopt;
}

}  // namespace

bool wide_of_wtf8(std::string_view wtf8, std::wstring& wide) {
    std::u16string units;
    if (!append_utf16(units, wtf8)) return false;
    wide.assign(units.begin(), units.end());
    return true;
}

std::string wtf8_of_wide(const wchar_t* wide, std::size_t count) {
    // This cast is valid because of the static_assert on the sizes.
    return wtf8_of(std::u16string_view(reinterpret_cast<const char16_t*>(wide), count));
}

bool system_path(std::string_view wtf8, std::wstring& wide) {
    std::wstring path;
    if (!wide_of_wtf8(wtf8, path)) return false;
    std::size_t root = root_length(path);
    // Any other rooted form is taken as a share. Its leading "\\" is dropped, so "\\srv\sh\a"
    // becomes "\\?\UNC\srv\sh\a". A relative path gets no prefix and returns false.
    if (root == kDriveRootLength && path[0] != L'\\') {
        wide = L"\\\\?\\" + path;
    } else if (root > 0) {
        wide = L"\\\\?\\UNC\\" + path.substr(2);
    } else {
        return false;
    }
    return true;
}

std::string program_path(const std::wstring& wide) {
    std::wstring_view path(wide);
    // The UNC prefix must be tested first, since it also begins with "\\?\". Stripping only four
    // units would leave "UNC\srv\...".
    if (path.substr(0, 8) == L"\\\\?\\UNC\\") {
        return "\\\\" + wtf8_of_wide(path.data() + 8, path.size() - 8);
    }
    if (path.substr(0, 4) == L"\\\\?\\") path.remove_prefix(4);
    return wtf8_of_wide(path.data(), path.size());
}

DirectoryEntry unicode_entry(const wchar_t* name) {
    DirectoryEntry entry;
    entry.name = wtf8_of_wide(name, std::wcslen(name));
    return entry;
}

std::unique_ptr<DirectorySearch> Win32UnicodeFileSystem::open_search(const std::string& search_text,
                                                                     DirectoryEntry& first,
                                                                     bool& unreadable) {
    std::wstring wide;
    if (!system_path(search_text, wide)) return nullptr;
    return open_wide_search(wide, first, unreadable, unicode_entry);
}

Objection Win32UnicodeFileSystem::check_names(const std::string& from, const std::string& to) {
    if (!is_wtf8(from) || root_length(from) == 0) return RenameOutcome::not_exact;
    std::string_view name(from);
    // When there is no backslash, rfind gives npos, and npos + 1 wraps to 0, so the whole text
    // counts as the name.
    name.remove_prefix(name.rfind('\\') + 1);
    if (name.find_first_of("?*") != std::string_view::npos) return RenameOutcome::not_exact;
    if (Objection objection = check_path(to)) return objection;
    // Paths found on the disk before keep whatever resolvable parts they had.
    if (new_paths_ == NewPaths::found_before) return std::nullopt;
    // Every part the rules made must reach the name written; a part that
    // stands at the same place in the old path was found on the disk so.
    if (makes_resolvable_part(from, to)) return RenameOutcome::not_exact;
    return std::nullopt;
}

Objection Win32UnicodeFileSystem::check_new_path(const std::string& to) {
    if (Objection objection = check_path(to)) return objection;
    // Alone, the new name must be one the rules may make; check_names also
    // knows the old path, and looks at every part.
    std::string_view name(to);
    name.remove_prefix(name.rfind('\\') + 1);
    // Only the last name is checked here, since no old path is known to match the other parts
    // against.
    if (new_paths_ == NewPaths::made_by_rules && resolvable_part(name))
        return RenameOutcome::not_exact;
    return std::nullopt;
}

Objection Win32UnicodeFileSystem::check_path(const std::string& to) {
    std::wstring wide;
    if (!wide_of_wtf8(to, wide) || root_length(wide) == 0) return RenameOutcome::not_exact;
    return check_wide(wide);
}

RenameOutcome Win32UnicodeFileSystem::rename(const std::string& from, const std::string& to) {
    if (Objection objection = check_names(from, to)) return *objection;
    std::wstring wide;
    if (!system_path(from, wide)) return RenameOutcome::not_exact;
    // Here the source must still exist as a file; rename_seen_file skips this query for a file
    // already seen.
    if (Objection objection = not_a_file_now(GetFileAttributesW(wide.c_str()))) return *objection;
    return move_file(from, to);
}

RenameOutcome Win32UnicodeFileSystem::rename_seen_file(const std::string& from,
                                                       const std::string& to) {
    if (Objection objection = check_names(from, to)) return *objection;
    return move_file(from, to);
}

RenameOutcome Win32UnicodeFileSystem::move_file(const std::string& from, const std::string& to) {
    std::wstring wide_from, wide_to;
    if (!system_path(from, wide_from) || !system_path(to, wide_to)) return RenameOutcome::not_exact;
    // As MoveFileA does: to another volume by copying, then deleting the
    // original; never over an existing file.
    if (MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_COPY_ALLOWED))
        return RenameOutcome::renamed;
    return move_failure(GetLastError());
}

std::optional<FolderId> Win32UnicodeFileSystem::folder_id(const std::string& folder) {
    std::string path = folder;
    // Trailing backslashes are trimmed, but never into the root, so "D:\d\\" becomes "D:\d".
    while (path.size() > static_cast<std::size_t>(root_length(path)) && path.back() == '\\')
        path.pop_back();
    std::wstring wide;
    if (!system_path(path, wide)) return std::nullopt;
    // FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open a folder, and access 0 asks only for the
    // handle.
    return folder_id_of(FileHandle(
        CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)));
}

std::optional<PathKey> Win32UnicodeFileSystem::key_of(const std::string& path) {
    std::wstring full;
    if (!wide_of_wtf8(path, full)) return std::nullopt;
    std::size_t root = root_length(full);
    if (root == 0) return std::nullopt;
    // "D:\d\" is the folder "D:\d"; "\\server\share" is "\\server\share\".
    if (root == full.size() && full.back() != L'\\') {
        full += L'\\';
        ++root;
    }
    while (full.size() > root && full.back() == L'\\') full.pop_back();
    std::size_t slash = full.rfind(L'\\');
    bool has_name = full.size() > root;
    // For "D:\d\a.txt", folder_end is the backslash before "a.txt". When that last backslash
    // belongs to the root itself, the root is kept whole. With no name, the whole path is the
    // folder.
    std::size_t folder_end = !has_name ? full.size() : slash < root ? root : slash;
    PathKey key;
    // Nothing is resolved: the path is what the system is given.
    key.resolved = wtf8_of_wide(full.data(), full.size());
    key.folder_path = has_name ? wtf8_of_wide(full.data(), slash + 1) : key.resolved;
    // A bare root such as "\\srv\sh\" has no name, so its folder_path is resolved; this keeps
    // every folder_path ending in a backslash.
    if (key.folder_path.back() != '\\') key.folder_path += '\\';
    set_keys(key, full, folder_end, slash, has_name);
    return key;
}

std::string Win32UnicodeFileSystem::name_key(std::string_view name) {
    // The lambda supplies the WTF-8 conversion that name_key_of applies to the name.
    return name_key_of(
        name, [](std::string_view text, std::wstring& wide) { return wide_of_wtf8(text, wide); });
}

std::optional<PathInfo> Win32UnicodeFileSystem::info(const std::string& path) {
    std::wstring wide;
    if (!system_path(path, wide)) return std::nullopt;
    return info_of(wide);
}

bool Win32UnicodeFileSystem::utf16_of(std::string_view text, std::u16string& units) {
    // Cleared first, because append_utf16 appends to whatever units already hold.
    units.clear();
    return append_utf16(units, text);
}

bool Win32UnicodeFileSystem::text_of(std::u16string_view units, std::string& text) {
    // Any UTF-16, lone surrogates included, has a WTF-8 form, so this cannot fail.
    text = wtf8_of(units);
    return true;
}

}  // namespace velmora
