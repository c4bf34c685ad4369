#include "temp_tree.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "platform/win32/code_page.h"
#include "platform/win32/whole_file.h"
#include "waiting.h"

namespace velmora::test_support {
namespace {

// Wine keeps the Unix path of every folder; a link and the final clean-up are
// done with Unix tools on it, since Wine's CreateSymbolicLinkW succeeds
// without making anything and RemoveDirectoryW cannot remove a link.
std::string unix_path(const std::wstring& path) {
    using Fn = char*(CDECL*)(LPCWSTR);
    // The Wine export is looked up at run time. Without it, fn is null and an empty path comes
    // back, so the destructor removes nothing and numbered_files fails its check.
    auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!fn) return std::string();
    char* name = fn(path.c_str());
    if (!name) return std::string();
    std::string result = name;
    // The returned name is on the process heap and is freed once it has been copied.
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// Wine splits the command line by the Windows rules before it starts a Unix
// program.
std::string in_quotes(const std::string& text) {
    // The quotes keep a path with spaces as one argument when the command line is split.
    return "\"" + text + "\"";
}

}  // namespace

void run_unix(const std::string& command) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::string line = command;
    // CreateProcessA takes a writable command-line buffer, so a copy is passed.
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        ADD_FAILURE() << "cannot run " << command;
        return;
    }
    // Neither the wait's result nor the exit code is checked, so a caller that needs the work done
    // checks for it itself.
    WaitForSingleObject(process.hProcess, 30000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

std::string to_ansi(const std::wstring& text) {
    if (text.empty()) return std::string();
    BOOL used_default = FALSE;
    // The first call, with no buffer, returns the byte count; the second fills the buffer.
    // WC_NO_BEST_FIT_CHARS puts the default character in place of a character with no exact
    // counterpart and sets used_default, instead of using a look-alike.
    int size =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(),
                            static_cast<int>(text.size()), nullptr, 0, nullptr, &used_default);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                        out.data(), size, nullptr, &used_default);
    EXPECT_FALSE(used_default) << "not in the ANSI code page";
    return out;
}

std::wstring from_ansi(const std::string& ansi) {
    std::wstring wide;
    EXPECT_TRUE(widen_exactly(ansi, wide)) << "no valid text of the ANSI code page";
    return wide;
}

std::wstring test_root() {
    wchar_t root[MAX_PATH];
    DWORD size = GetEnvironmentVariableW(L"VELMORA_TEST_ROOT", root, MAX_PATH);
    // Zero means the variable is unset. MAX_PATH or more is the size the buffer would need, so the
    // variable did not fit. Both cases fall back to the temp folder.
    if (size == 0 || size >= MAX_PATH) return std::wstring();
    std::wstring folder(root, size);
    for (wchar_t& c : folder) {
        if (c == L'/') c = L'\\';  // given with forward slashes, which CTest keeps as they are
    }
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return folder;
}

TempTree::TempTree(Where where) {
    std::wstring parent = where == Where::test_root ? test_root() : std::wstring();
    if (parent.empty()) {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        parent = temp;
        parent.pop_back();  // its backslash
    }
    // Process ids come round again, and a run that was killed leaves its
    // trees behind: a name already taken is passed over.
    static unsigned counter = 0;
    bool made = false;
    DWORD error = 0;
    // At most 100 names are tried. The loop stops at the first folder made, or at any error other
    // than a name already taken. Because counter is static, trees in one process get different
    // names: in process 4242 the first tree is velmora-4242-1 and the next is velmora-4242-2.
    for (int attempt = 0; attempt < 100 && !made; ++attempt) {
        root_ = parent + L"\\velmora-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++counter);
        made = CreateDirectoryW(full(L"").c_str(), nullptr);
        error = made ? 0 : GetLastError();
        if (error != ERROR_ALREADY_EXISTS) break;
    }
    // A failure does not end the test; root_ keeps the last name tried.
    EXPECT_TRUE(made) << "cannot make a tree in " << to_ansi(parent) << ": error " << error;
}

TempTree::~TempTree() {
    std::string path = unix_path(root_);
    // The removal runs only when Wine gives a Unix path, and its result is not checked.
    if (!path.empty()) run_unix("/bin/rm -rf " + in_quotes(path));
}

std::wstring TempTree::full(const std::wstring& relative) const {
    std::wstring path = root_ + (relative.empty() ? L"" : L"\\" + relative);
    // A share's \\server\share\... is \\?\UNC\server\share\...
    if (path.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}

void TempTree::folder(const std::wstring& relative) {
    // CreateDirectoryW makes one level at a time, so each ancestor is made first, shallowest
    // first, and errors for existing folders are ignored. For "a\b\c" this makes a, then a\b, then
    // a\b\c.
    for (std::size_t at = relative.find(L'\\'); at != std::wstring::npos;
         at = relative.find(L'\\', at + 1)) {
        CreateDirectoryW(full(relative.substr(0, at)).c_str(), nullptr);
    }
    CreateDirectoryW(full(relative).c_str(), nullptr);
}

void TempTree::numbered_files(int folders, int per_folder) {
    std::string root = unix_path(root_);
    ASSERT_FALSE(root.empty());
    const std::string n = std::to_string(per_folder);
    // One shell process makes every folder and file, and touches the marker made last.
    run_unix("/bin/sh -c \"cd '" + root + "' && for i in $(seq 0 " + std::to_string(folders - 1) +
             "); do mkdir f$i && for j in $(seq 0 " + std::to_string(per_folder - 1) +
             "); do printf %s $((i * " + n + " + j)) > f$i/x$j.txt; done; done && touch made\"");
    // Done when its last step is.
    ASSERT_TRUE(wait_until([&] { return exists(L"made"); }, nullptr, 120000))
        << "the shell made no files";
    // The marker is deleted so that it does not show up in all_files or all_contents.
    ASSERT_TRUE(DeleteFileW(full(L"made").c_str()));
}

void TempTree::file(const std::wstring& relative, const std::string& contents) {
    std::size_t slash = relative.rfind(L'\\');
    if (slash != std::wstring::npos) folder(relative.substr(0, slash));
    // CREATE_NEW fails on an existing file, so an existing file fails the test instead of being
    // overwritten.
    HANDLE handle = CreateFileW(full(relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << "cannot make a file";
    DWORD written = 0;
    WriteFile(handle, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
    CloseHandle(handle);
}

void TempTree::link(const std::wstring& relative, const std::wstring& target) {
    std::size_t slash = relative.rfind(L'\\');
    if (slash != std::wstring::npos) folder(relative.substr(0, slash));
    std::wstring link_path = root_ + L"\\" + relative;
    std::wstring target_path = root_ + L"\\" + target;
    // The parent folder already exists, so its Unix path is asked of Wine, and the link's own name
    // is appended in the ANSI code page.
    std::wstring parent = link_path.substr(0, link_path.rfind(L'\\'));
    std::wstring name = link_path.substr(link_path.rfind(L'\\') + 1);
    run_unix("/bin/ln -s " + in_quotes(unix_path(target_path)) + " " +
             in_quotes(unix_path(parent) + "/" + to_ansi(name)));
    // Wine does not wait for a Unix program to end: wait for the link itself.
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    ASSERT_TRUE(wait_until([&] {
        attributes = GetFileAttributesW(full(relative).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES;
    })) << "the link was not made";
    // A Unix symlink must show up as a reparse point, or the link does not count as made.
    ASSERT_TRUE(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

void TempTree::set_attributes(const std::wstring& relative, unsigned long attributes) {
    ASSERT_TRUE(SetFileAttributesW(full(relative).c_str(), attributes));
}

bool TempTree::exists(const std::wstring& relative) const {
    return GetFileAttributesW(full(relative).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string TempTree::contents(const std::wstring& relative) const {
    std::string bytes;
    if (!read_whole_file(full(relative), bytes)) return "<missing>";
    return bytes;
}

void TempTree::walk(const std::wstring& relative, std::vector<std::wstring>& files) const {
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((full(relative) + L"\\*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = data.cFileName;
        // The . and .. entries would make the walk revisit this folder and its parent.
        if (name == L"." || name == L"..") continue;
        std::wstring path = relative.empty() ? name : relative + L"\\" + name;
        // Links are skipped, both folder links and file links, so a target's files are not counted
        // twice and a link cannot lead into a loop.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            walk(path, files);
        } else {
            files.push_back(path);
        }
    } while (FindNextFileW(search, &data));
    FindClose(search);
}

std::vector<std::wstring> TempTree::all_files() const {
    std::vector<std::wstring> files;
    walk(L"", files);
    // The sort compares wchar_t values, so the order does not depend on the order FindFirstFileW
    // returns and case is significant.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> TempTree::all_contents() const {
    std::vector<std::string> out;
    for (const std::wstring& f : all_files()) out.push_back(contents(f));
    // The contents are sorted on their own, apart from the names, so a renamed file still compares
    // equal.
    std::sort(out.begin(), out.end());
    return out;
}

std::string TempTree::ansi(const std::wstring& relative) const {
    return to_ansi(relative.empty() ? root_ : root_ + L"\\" + relative);
}

}  // namespace velmora::test_support
