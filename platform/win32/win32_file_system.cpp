#include "platform/win32/win32_file_system.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cwchar>
#include <vector>

#include "platform/ascii.h"
#include "platform/path_root.h"
#include "platform/win32/code_page.h"
#include "platform/win32/handle.h"
#include "platform/win32/system_names.h"

namespace velmora {
namespace {

// Windows refuses paths of MAX_PATH characters or more (the NUL included)
// without long-path support; Wine does not. A file moved to such a path is
// out of reach of every ANSI call, so the limit is kept on both.
constexpr std::size_t kMaxPathChars = MAX_PATH - 1;

// Whether the path is already as Win32 would resolve it: a drive, no
// doubled or forward separators, no "." or ".." part, no part ending in a
// dot or a space. Most paths are; the others ask the system. (On the UTF-16
// path, or on the bytes of an ASCII one.)
template <typename Path>
bool already_resolved(const Path& path) {
    if (root_length(path) != kDriveRootLength) return false;
    for (std::size_t i = 2; i < path.size(); ++i) {
        auto c = path[i];
        if (c == '/') return false;
        if (c == '\\' && (i + 1 == path.size() || path[i + 1] == '\\')) return i + 1 == path.size();
        bool part_ends = i + 1 == path.size() || path[i + 1] == '\\';
        if (part_ends && (c == '.' || c == ' ')) return false;
    }
    return true;
}

// The key of an ASCII path that needs no resolving, from its own bytes: they
// are its UTF-16 units, and bytes_of gives an ASCII key as those bytes.
PathKey ascii_key(const std::string& path) {
    constexpr std::size_t kRoot = kDriveRootLength;
    std::size_t end = path.size();
    while (end > kRoot && path[end - 1] == '\\') --end;
    PathKey key;
    key.resolved.assign(path, 0, end);
    std::size_t slash = key.resolved.rfind('\\');
    bool has_name = end > kRoot;
    std::size_t folder_end = !has_name ? end : slash < kRoot ? kRoot : slash;
    key.folder_path.assign(key.resolved, 0, has_name ? slash + 1 : end);
    key.full = key.resolved;
    for (char& c : key.full) c = upper_ascii(c);
    key.folder.assign(key.full, 0, folder_end);  // a root is its own folder
    if (has_name) key.name.assign(key.full, slash + 1, std::string::npos);
    return key;
}

}  // namespace

DirectoryEntry ansi_entry(const wchar_t* name) {
    DirectoryEntry entry;
    std::size_t count = std::wcslen(name);
    entry.exact = narrow_for_showing(name, count, entry.name);
    if (ends_in_dot_or_space(entry.name) && !(entry.name == "." || entry.name == "..")) {
        entry.exact = false;
    }
    if (!entry.exact) {
        std::wstring real(name, count);
        make_upper(real);
        entry.key = bytes_of(real, 0, real.size());
    }
    return entry;
}

std::unique_ptr<DirectorySearch> Win32FileSystem::open_search(const std::string& search_text,
                                                              DirectoryEntry& first,
                                                              bool& unreadable) {
    std::wstring wide;
    if (!widen_exactly(search_text, wide)) return nullptr;
    return open_wide_search(wide, first, unreadable, ansi_entry);
}

Objection Win32FileSystem::check_names(const std::string& from, const std::string& to) {
    // Path parsing strips a name's trailing dots and spaces, so MoveFileA would
    // rename another file than the one listed; a wildcard names no one file.
    std::string name = file_name_of(from);
    if (ends_in_dot_or_space(name) || name.find_first_of("?*") != std::string::npos)
        return RenameOutcome::not_exact;
    return check_new_path(to);
}

Objection Win32FileSystem::check_new_path(const std::string& to) {
    // The text rules can cut a two-byte character, or leave a lead byte before
    // a byte the code page does not pair with it: such a path names nothing
    // for certain (what a system does with the bytes is its own table's
    // business).
    // ASCII, the common case, in one pass: one UTF-16 unit a byte.
    const auto& kinds = byte_kinds();
    auto kind = [&](std::size_t i) { return kinds[static_cast<unsigned char>(to[i])]; };
    unsigned char seen = to.empty() ? 0 : kind(0);
    if (to.size() > 1 && to[1] != ':') seen |= kind(1);  // a drive's colon
    for (std::size_t i = 2; i < to.size(); ++i) seen |= kind(i);
    if (!(seen & kNotAscii)) {
        if (to.size() > kMaxPathChars) return RenameOutcome::too_long;
        // The rarer forms (\\?\, devices) go the full way.
        if (seen & kNotInName)
            return names_invalid_characters(to) ? Objection(RenameOutcome::failed) : std::nullopt;
        return names_a_device(to) ? Objection(RenameOutcome::failed) : std::nullopt;
    }
    std::wstring wide;
    if (!widen_exactly(to, wide)) return RenameOutcome::not_exact;
    if (wide.size() > kMaxPathChars) return RenameOutcome::too_long;
    // A colon would name a stream of another file on NTFS.
    if (names_invalid_characters(wide) || names_a_device(wide)) return RenameOutcome::failed;
    return std::nullopt;
}

RenameOutcome Win32FileSystem::rename(const std::string& from, const std::string& to) {
    if (Objection objection = check_names(from, to)) return *objection;
    if (Objection objection = not_a_file_now(GetFileAttributesA(from.c_str()))) return *objection;
    return move_file(from, to);
}

RenameOutcome Win32FileSystem::rename_seen_file(const std::string& from, const std::string& to) {
    if (Objection objection = check_names(from, to)) return *objection;
    return move_file(from, to);
}

RenameOutcome Win32FileSystem::move_file(const std::string& from, const std::string& to) {
    if (MoveFileA(from.c_str(), to.c_str())) return RenameOutcome::renamed;
    return move_failure(GetLastError());
}

std::optional<FolderId> Win32FileSystem::folder_id(const std::string& folder) {
    return folder_id_of(FileHandle(
        CreateFileA(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)));
}

std::optional<PathKey> Win32FileSystem::key_of(const std::string& path) {
    if (is_ascii(path) && already_resolved(path)) return ascii_key(path);
    std::wstring wide;
    if (!widen_exactly(path, wide)) return std::nullopt;
    bool resolved = already_resolved(wide);
    std::wstring full = resolved ? std::move(wide) : full_path(wide);
    if (full.empty()) return std::nullopt;
    // "D:\d\" is the folder "D:\d"; a root keeps its backslash, a share's
    // too ("\\server\share" is "\\server\share\").
    std::size_t root = root_length(full);
    if (root == full.size() && root > 0 && full.back() != L'\\') {
        full += L'\\';
        ++root;
    }
    root = std::max<std::size_t>(root, 1);
    std::size_t trailing = 0;  // separators taken off the end
    for (; full.size() > root && full.back() == L'\\'; ++trailing) full.pop_back();
    std::size_t slash = full.rfind(L'\\');
    bool has_name = slash != std::wstring::npos && full.size() > root;
    std::size_t folder_end = !has_name ? full.size() : slash < root ? root : slash;
    PathKey key;
    // The texts in the code page: for a path that needed no resolving, parts
    // of the path itself, which was exact.
    if (resolved) {
        // A separator is one byte in the code page; a last byte 5C may be the
        // second byte of 乗, which is no separator and stays.
        key.resolved = path.substr(0, path.size() - trailing);
        std::size_t separator = last_separator(key.resolved, "\\");
        key.folder_path = has_name ? key.resolved.substr(0, separator + 1) : key.resolved;
    } else if (!narrow_exactly(full, key.resolved) ||
               !narrow_exactly(full.data(), folder_end, key.folder_path)) {
        return std::nullopt;
    }
    // Ending in a separator that is one, not in the second byte of 乗.
    if (key.folder_path.empty() ||
        last_separator(key.folder_path, "\\") != key.folder_path.size() - 1) {
        key.folder_path += '\\';
    }
    set_keys(key, full, folder_end, slash, has_name);
    return key;
}

std::string Win32FileSystem::name_key(std::string_view name) {
    return name_key_of(name, [](std::string_view text, std::wstring& wide) {
        return widen_exactly(std::string(text), wide);
    });
}

std::optional<PathInfo> Win32FileSystem::info(const std::string& path) {
    std::wstring wide;
    if (!widen_exactly(path, wide)) return std::nullopt;
    return info_of(wide);
}

bool Win32FileSystem::utf16_of(std::string_view text, std::u16string& units) {
    std::wstring wide;
    if (!widen_exactly(std::string(text), wide)) return false;
    units.assign(wide.begin(), wide.end());
    return true;
}

bool Win32FileSystem::text_of(std::u16string_view units, std::string& text) {
    std::wstring wide(units.begin(), units.end());
    return narrow_exactly(wide, text);
}

}  // namespace velmora
