#include "platform/win32/win32_file_system.h"

#include <windows.h>

#include <array>
#include <cwchar>
#include <vector>

#include "platform/win32/code_page.h"

namespace velmora {
namespace {

// Windows refuses paths of MAX_PATH characters or more (the NUL included)
// without long-path support; Wine does not. A file moved to such a path is
// out of reach of every ANSI call, so the limit is kept on both.
constexpr std::size_t kMaxPathChars = MAX_PATH - 1;

std::uint64_t join64(DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}
std::uint64_t ticks(const FILETIME& time) {
    return join64(time.dwHighDateTime, time.dwLowDateTime);
}

DirectoryEntry entry_of(const WIN32_FIND_DATAW& data) {
    DirectoryEntry entry = ansi_entry(data.cFileName, data.dwFileAttributes);
    entry.size = join64(data.nFileSizeHigh, data.nFileSizeLow);
    entry.created = ticks(data.ftCreationTime);
    entry.written = ticks(data.ftLastWriteTime);
    return entry;
}

// Characters no Windows file name holds; a colon only after a drive letter.
bool names_invalid_characters(const std::wstring& path) {
    for (std::size_t i = 0; i < path.size(); ++i) {
        wchar_t c = path[i];
        if (c < 32 || c == L'<' || c == L'>' || c == L'"' || c == L'|' || c == L'?' || c == L'*')
            return true;
        if (c == L':' && i != 1) return true;
    }
    return false;
}

// Upper case as the file system compares names: the same for every user,
// whatever the locale (no Turkish dotless i).
const std::array<wchar_t, 65536>& upper_case() {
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

// Whether the path is already as Win32 would resolve it: a drive, no
// doubled or forward separators, no "." or ".." part, no part ending in a
// dot or a space. Most paths are; the others ask the system.
bool already_resolved(const std::wstring& path) {
    if (path.size() < 3 || path[1] != L':' || path[2] != L'\\') return false;
    for (std::size_t i = 2; i < path.size(); ++i) {
        wchar_t c = path[i];
        if (c == L'/') return false;
        if (c == L'\\' && (i + 1 == path.size() || path[i + 1] == L'\\'))
            return i + 1 == path.size();
        bool part_ends = i + 1 == path.size() || path[i + 1] == L'\\';
        if (part_ends && (c == L'.' || c == L' ')) return false;
    }
    return true;
}

std::wstring resolve(const std::wstring& path) {
    if (already_resolved(path)) return path;
    DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return std::wstring();
    std::wstring full(size, L'\0');
    DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return std::wstring();
    full.resize(length);
    return full;
}

std::string bytes_of(const std::wstring& wide, std::size_t from, std::size_t count) {
    return std::string(reinterpret_cast<const char*>(wide.data() + from), count * sizeof(wchar_t));
}

class Win32Search : public DirectorySearch {
public:
    explicit Win32Search(HANDLE handle) : handle_(handle) {}
    ~Win32Search() override { FindClose(handle_); }
    Win32Search(const Win32Search&) = delete;
    Win32Search& operator=(const Win32Search&) = delete;

    bool next(DirectoryEntry& entry) override {
        WIN32_FIND_DATAW data;
        if (!FindNextFileW(handle_, &data)) return false;
        entry = entry_of(data);
        return true;
    }

private:
    HANDLE handle_;
};

}  // namespace

DirectoryEntry ansi_entry(const wchar_t* name, std::uint32_t attributes) {
    DirectoryEntry entry;
    entry.is_folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.is_link = entry.is_folder && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    std::size_t count = std::wcslen(name);
    if (!narrow_exactly(name, count, entry.name)) {
        // Character by character, a surrogate pair counting as one.
        entry.exact = false;
        entry.name.clear();
        std::string part;
        for (std::size_t i = 0; i < count;) {
            std::size_t size = (IS_HIGH_SURROGATE(name[i]) && i + 1 < count) ? 2 : 1;
            entry.name += narrow_exactly(name + i, size, part) ? part : std::string("?");
            i += size;
        }
    }
    if (ends_in_dot_or_space(entry.name) && !(entry.name == "." || entry.name == "..")) {
        entry.exact = false;
    }
    return entry;
}

std::unique_ptr<DirectorySearch> Win32FileSystem::open_search(const std::string& search_text,
                                                              DirectoryEntry& first) {
    std::wstring wide;
    if (!widen_exactly(search_text, wide)) return nullptr;
    WIN32_FIND_DATAW data;
    // The basic information level skips the short 8.3 names, never used here.
    HANDLE handle = FindFirstFileExW(wide.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                     nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    first = entry_of(data);
    return std::make_unique<Win32Search>(handle);
}

RenameOutcome Win32FileSystem::check_names(const std::string& from, const std::string& to) {
    // Path parsing strips a name's trailing dots and spaces, so MoveFileA would
    // rename another file than the one listed; a wildcard names no one file.
    std::string name = file_name_of(from);
    if (ends_in_dot_or_space(name) || name.find_first_of("?*") != std::string::npos)
        return RenameOutcome::not_exact;
    // The text rules can cut a two-byte character, or leave a lead byte before
    // a byte the code page does not pair with it: such a path names nothing
    // for certain (what a system does with the bytes is its own table's
    // business).
    std::wstring wide;
    if (!widen_exactly(to, wide)) return RenameOutcome::not_exact;
    if (wide.size() > kMaxPathChars) return RenameOutcome::too_long;
    // A colon would name a stream of another file on NTFS.
    if (names_invalid_characters(wide)) return RenameOutcome::failed;
    return RenameOutcome::renamed;
}

RenameOutcome Win32FileSystem::rename(const std::string& from, const std::string& to) {
    RenameOutcome names = check_names(from, to);
    if (names != RenameOutcome::renamed) return names;
    // Only files are listed, but a listed file may have been replaced by a
    // folder since the scan; MoveFileA would move the whole folder.
    DWORD attributes = GetFileAttributesA(from.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return RenameOutcome::gone;
    if (MoveFileA(from.c_str(), to.c_str())) return RenameOutcome::renamed;
    switch (GetLastError()) {
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
            return RenameOutcome::exists;
        case ERROR_PATH_NOT_FOUND:
            return RenameOutcome::no_folder;
        case ERROR_FILE_NOT_FOUND:
            return RenameOutcome::gone;
        default:
            return RenameOutcome::failed;
    }
}

std::optional<FolderId> Win32FileSystem::folder_id(const std::string& folder) {
    HANDLE handle =
        CreateFileA(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    bool ok = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    if (!ok) return std::nullopt;
    return FolderId{info.dwVolumeSerialNumber, join64(info.nFileIndexHigh, info.nFileIndexLow)};
}

std::optional<PathKey> Win32FileSystem::key_of(const std::string& path) {
    std::wstring wide;
    if (!widen_exactly(path, wide)) return std::nullopt;
    std::wstring full = resolve(wide);
    if (full.empty()) return std::nullopt;
    // "D:\d\" is the folder "D:\d"; a root keeps its backslash.
    std::size_t root = full.size() >= 3 && full[1] == L':' ? 3 : 1;
    while (full.size() > root && full.back() == L'\\') full.pop_back();
    std::size_t slash = full.rfind(L'\\');
    PathKey key;
    if (!narrow_exactly(full, key.resolved)) return std::nullopt;
    if (slash != std::wstring::npos && full.size() > root) {
        std::size_t folder_end = slash < root ? root : slash;
        if (!narrow_exactly(full.data(), folder_end, key.folder_path)) return std::nullopt;
        if (folder_end > root || full[folder_end - 1] != L'\\') key.folder_path += '\\';
    }
    const auto& upper = upper_case();
    for (wchar_t& c : full) c = upper[static_cast<std::uint16_t>(c)];
    key.full = bytes_of(full, 0, full.size());
    if (slash == std::wstring::npos || full.size() <= root) {
        // A root is its own folder and has no name.
        key.folder = key.full;
        narrow_exactly(full, key.folder_path);
        return key;
    }
    std::size_t folder_end = slash < root ? root : slash;
    key.folder = bytes_of(full, 0, folder_end);
    key.name = bytes_of(full, slash + 1, full.size() - slash - 1);
    return key;
}

std::optional<PathInfo> Win32FileSystem::info(const std::string& path) {
    std::wstring wide;
    if (!widen_exactly(path, wide)) return std::nullopt;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    PathInfo info;
    info.is_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    info.size = join64(data.nFileSizeHigh, data.nFileSizeLow);
    info.created = ticks(data.ftCreationTime);
    info.written = ticks(data.ftLastWriteTime);
    return info;
}

}  // namespace velmora
