#pragma once
// What both file systems ask of the system in the same way: searches, the
// characters and names no Windows file may have, the case the file system
// compares names in, and the keys made from it. Texts here are UTF-16 (or the
// bytes of an ASCII text); each file system converts its own texts.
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

// A directory entry from its UTF-16 name and attributes, in the file
// system's own texts.
using EntryConversion = DirectoryEntry (*)(const wchar_t* name, std::uint32_t attributes);

inline std::uint64_t join64(DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}
inline std::uint64_t ticks(const FILETIME& time) {
    return join64(time.dwHighDateTime, time.dwLowDateTime);
}

// An entry as the search gives it, its name converted by convert.
inline DirectoryEntry entry_of(const WIN32_FIND_DATAW& data, EntryConversion convert) {
    DirectoryEntry entry = convert(data.cFileName, data.dwFileAttributes);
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

// Starts a search on a UTF-16 folder and wildcard, as FileSystem::open_search.
std::unique_ptr<DirectorySearch> open_wide_search(const std::wstring& search_text,
                                                  DirectoryEntry& first, bool& unreadable,
                                                  EntryConversion convert);

}  // namespace velmora
