#pragma once
// What both file systems ask of the system in the same way: searches, the
// characters and names no Windows file may have, the case the file system
// compares names in and the keys made from it, the look before a rename and
// what a failed move means, a folder's identity and a path's size and times. Texts here are UTF-16
// (or the bytes of an ASCII text); each file system converts its own texts.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ascii.h"
#include "platform/file_system.h"
#include "platform/win32/handle.h"

namespace velmora {

// A directory entry's name (and whether it is exact, with its key when not)
// from its UTF-16 name, in the file system's own texts.
using EntryConversion = DirectoryEntry (*)(const wchar_t* name);

inline std::uint64_t join64(DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}
inline std::uint64_t ticks(const FILETIME& time) {
    return join64(time.dwHighDateTime, time.dwLowDateTime);
}

// An entry as the search gives it, its name converted by convert.
inline DirectoryEntry entry_of(const WIN32_FIND_DATAW& data, EntryConversion convert) {
    DirectoryEntry entry = convert(data.cFileName);
    entry.is_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.is_link = entry.is_folder && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    entry.size = join64(data.nFileSizeHigh, data.nFileSizeLow);
    entry.created = ticks(data.ftCreationTime);
    entry.written = ticks(data.ftLastWriteTime);
    return entry;
}

// What a byte of a path is: not ASCII, or a character that no Windows file
// name holds.
inline constexpr unsigned char kNotAscii = 1, kNotInName = 2;
inline const std::array<unsigned char, 256>& byte_kinds() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (std::size_t c = 0; c < 32; ++c) t[c] = kNotInName;
        for (unsigned char c : std::string_view("<>\"|?*:")) t[c] = kNotInName;
        for (std::size_t c = 0x80; c < 0x100; ++c) t[c] = kNotAscii;
        return t;
    }();
    return table;
}

// Whether the path holds a character no name may (on the UTF-16 path, or on
// the bytes of an ASCII one). A colon may only follow a drive letter, also
// after the \\?\ prefix.
template <typename Path>
bool names_invalid_characters(const Path& path) {
    std::size_t drive_colon =
        path.size() > 4 && path[0] == '\\' && path[1] == '\\' && path[2] == '?' && path[3] == '\\'
            ? 5
            : 1;
    const auto& kinds = byte_kinds();
    for (std::size_t i = 0; i < path.size(); ++i) {
        auto c = static_cast<std::uint32_t>(path[i]);
        if (c == '?' && i == 2 && drive_colon == 5) continue;
        if (c == ':' && i == drive_colon) continue;
        if (c < 0x80 && (kinds[c] & kNotInName)) return true;
    }
    return false;
}

// Whether the path's last name is a device (NUL, CON.txt, COM1 ...): the
// system opens the device instead of a file there.
template <typename Path>
bool names_a_device(const Path& path) {
    std::size_t start = path.size();
    while (start > 0 && path[start - 1] != '\\' && path[start - 1] != '/' && path[start - 1] != ':')
        --start;
    // Every device name begins with one of these letters.
    if (start == path.size()) return false;
    auto first = static_cast<std::uint32_t>(path[start]) | 0x20;  // lower case, for letters
    if (first != 'c' && first != 'p' && first != 'a' && first != 'n' && first != 'l') return false;
    std::string base;
    for (std::size_t i = start; i < path.size() && path[i] != '.'; ++i) {
        auto c = static_cast<std::uint32_t>(path[i]);
        if (c >= 0x80) return false;
        base += static_cast<char>(upper_ascii(c));
    }
    while (!base.empty() && base.back() == ' ') base.pop_back();
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" ||
        base == "CONOUT$")
        return true;
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
           base[3] >= '1' && base[3] <= '9';
}

// Upper case as the file system compares names: the same for every user,
// whatever the locale (no Turkish dotless i).
inline const std::array<wchar_t, 65536>& upper_case() {
    static const std::array<wchar_t, 65536> table = [] {
        std::array<wchar_t, 65536> t{};
        for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<wchar_t>(i);
        // Surrogates stay as they are: only whole characters have a case.
        LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, t.data(), 0xD800, t.data(), 0xD800);
        LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, t.data() + 0xE000, 0x2000,
                     t.data() + 0xE000, 0x2000);
        return t;
    }();
    return table;
}

inline void make_upper(std::wstring& wide) {
    const auto& upper = upper_case();
    for (wchar_t& c : wide) c = upper[static_cast<std::uint16_t>(c)];
}

// A key's bytes for upper-cased UTF-16: ASCII as its own bytes (short keys
// stay inside the string, which matters at a million names), anything else
// as a NUL, which no name holds, followed by the UTF-16 units.
inline std::string bytes_of(const std::wstring& wide, std::size_t from, std::size_t count) {
    const wchar_t* begin = wide.data() + from;
    if (std::all_of(begin, begin + count, [](wchar_t c) { return c < 0x80; })) {
        return std::string(begin, begin + count);
    }
    std::string key(1, '\0');
    key.append(reinterpret_cast<const char*>(begin), count * sizeof(wchar_t));
    return key;
}

// A name's key: an ASCII name, the common case, in one pass (the bytes
// bytes_of gives it); any other through widen, the file system's own
// conversion of its texts to UTF-16. Empty when widen refuses the name.
template <typename Widen>
std::string name_key_of(std::string_view name, Widen widen) {
    std::string key(name.size(), '\0');
    bool ascii = true;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        ascii = ascii && c >= 0;
        key[i] = upper_ascii(c);
    }
    if (ascii) return key;
    std::wstring wide;
    if (!widen(name, wide)) return std::string();
    make_upper(wide);
    return bytes_of(wide, 0, wide.size());
}

// The keys of a full path (full, folder and name), from its UTF-16 form,
// which they upper-case: folder_end ends the folder's part, slash stands
// before the name.
inline void set_keys(PathKey& key, std::wstring& full, std::size_t folder_end, std::size_t slash,
                     bool has_name) {
    make_upper(full);
    key.full = bytes_of(full, 0, full.size());
    key.folder = bytes_of(full, 0, folder_end);  // a root is its own folder
    if (has_name) key.name = bytes_of(full, slash + 1, full.size() - slash - 1);
}

class Win32Search : public DirectorySearch {
public:
    Win32Search(SearchHandle handle, EntryConversion convert)
        : handle_(std::move(handle)), convert_(convert) {}

    bool next(DirectoryEntry& entry) override {
        WIN32_FIND_DATAW data;
        if (!FindNextFileW(handle_.get(), &data)) {
            failed_ = GetLastError() != ERROR_NO_MORE_FILES;
            return false;
        }
        entry = entry_of(data, convert_);
        return true;
    }
    bool failed() const override { return failed_; }

private:
    SearchHandle handle_;
    EntryConversion convert_;
    bool failed_ = false;
};

// The error of a look or a rename at a file: "not found" means the file is
// gone; anything else (a dropped share, access denied, a file in use) is a
// failure, and the file may well still stand where it was.
inline RenameOutcome not_there_or_failed(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? RenameOutcome::gone
                                                                          : RenameOutcome::failed;
}

// The look before a rename at a file's attributes (INVALID_FILE_ATTRIBUTES
// with the call's error still to be read): a listed file may have been
// replaced by a folder since the scan, and a move would take the whole
// folder. Nothing when it is still a file.
inline Objection not_a_file_now(DWORD attributes) {
    if (attributes == INVALID_FILE_ATTRIBUTES) return not_there_or_failed(GetLastError());
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return RenameOutcome::gone;
    return std::nullopt;
}

// What a failed MoveFileA or MoveFileExW means, by its error.
inline RenameOutcome move_failure(DWORD error) {
    switch (error) {
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
            return RenameOutcome::exists;
        case ERROR_PATH_NOT_FOUND:
            return RenameOutcome::no_folder;
        default:
            return not_there_or_failed(error);
    }
}

// The identity of a folder opened (either call's handle); nothing for no
// handle or no answer.
inline std::optional<FolderId> folder_id_of(const FileHandle& handle) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!handle || !GetFileInformationByHandle(handle.get(), &info)) return std::nullopt;
    return FolderId{info.dwVolumeSerialNumber, join64(info.nFileIndexHigh, info.nFileIndexLow)};
}

// What the system says of a UTF-16 path: a folder or not, size and times.
inline std::optional<PathInfo> info_of(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    PathInfo info;
    info.is_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    info.size = join64(data.nFileSizeHigh, data.nFileSizeLow);
    info.created = ticks(data.ftCreationTime);
    info.written = ticks(data.ftLastWriteTime);
    return info;
}

// Starts a search on a UTF-16 folder and wildcard, as FileSystem::open_search.
std::unique_ptr<DirectorySearch> open_wide_search(const std::wstring& search_text,
                                                  DirectoryEntry& first, bool& unreadable,
                                                  EntryConversion convert);

}  // namespace velmora
