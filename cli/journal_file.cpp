/*
 * Opens a journal file that never replaces an existing one and writes each entry straight to it,
 * forcing data onto the disk at most once a second and at flush. create opens a given path and
 * keeps its full form for showing; create_default builds a name from the local time inside the
 * user's local application data folder, retrying with a counter while the name is taken. write and
 * flush share flushed_, the tick of the last forced write, so a flush restarts the one-second
 * window.
 */
#include "cli/journal_file.h"

// windows.h first: the shell headers build on it.
// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on

#include "cli/codes.h"
#include "platform/win32/code_page.h"

namespace velmora::cli {

std::unique_ptr<JournalFile> JournalFile::create(const std::wstring& path) {
    // CREATE_NEW: an existing file is never overwritten, and two runs never
    // write one journal.
    FileHandle handle(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    // On a null return create_default reads GetLastError to tell a taken name from any other
    // failure.
    if (!handle) return nullptr;
    // An empty result means full_path failed; the path is then kept as given.
    std::wstring full = full_path(path);
    return std::unique_ptr<JournalFile>(
        new JournalFile(std::move(handle), full.empty() ? path : full));
}

std::unique_ptr<JournalFile> JournalFile::create_default() {
    wchar_t base[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, base))) return nullptr;
    std::wstring folder = std::wstring(base) + L"\\Velmora";
    // Results are ignored: a folder that exists is fine, and one that could not be made shows up
    // as create failing with an error other than ERROR_FILE_EXISTS, which ends the search with
    // null.
    CreateDirectoryW(folder.c_str(), nullptr);
    folder += L"\\journals";
    CreateDirectoryW(folder.c_str(), nullptr);
    SYSTEMTIME now;
    GetLocalTime(&now);
    // 20261212-183005: sorts by time.
    std::string name;
    append_decimal(name, now.wYear, 4);
    append_decimal(name, now.wMonth, 2);
    append_decimal(name, now.wDay, 2);
    name += '-';
    append_decimal(name, now.wHour, 2);
    append_decimal(name, now.wMinute, 2);
    append_decimal(name, now.wSecond, 2);
    // The first try has no counter, then name-2, name-3 and so on up to name-1000; only a taken
    // name moves on, and after 1000 taken names the result is null.
    for (unsigned counter = 1; counter <= 1000; ++counter) {
        std::string file = name;
        if (counter > 1) {
            file += '-';
            append_decimal(file, counter);
        }
        file += ".journal";
        // ASCII: the same units in UTF-16.
        if (auto journal = create(folder + L"\\" + std::wstring(file.begin(), file.end())))
            return journal;
        if (GetLastError() != ERROR_FILE_EXISTS) return nullptr;
    }
    return nullptr;
}

JournalFile::~JournalFile() {
    // Everything written reaches the disk before handle_ is destroyed.
    FlushFileBuffers(handle_.get());
}

bool JournalFile::write(const std::string& entry) {
    DWORD written = 0;
    if (!WriteFile(handle_.get(), entry.data(), static_cast<DWORD>(entry.size()), &written,
                   nullptr) ||
        written != entry.size())
        return false;
    ULONGLONG now = GetTickCount64();
    // Unsigned ticks: flushed_ starts at construction, so the first forced flush comes at least a
    // second after the file was opened.
    if (now - flushed_ < 1000) return true;
    flushed_ = now;
    return FlushFileBuffers(handle_.get()) != 0;
}

bool JournalFile::flush() {
    flushed_ = GetTickCount64();
    return FlushFileBuffers(handle_.get()) != 0;
}

}  // namespace velmora::cli
