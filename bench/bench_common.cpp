/*
 * Gives the benchmarks a performance-counter clock, four recursive directory listings and a timed
 * rename loop. The listings are a narrow FindFirstFileA walk and a wide FindFirstFileExW walk,
 * each either in the order the system lists entries or with every folder's files sorted by
 * compare_natural. Every walk appends full paths to a vector the caller owns, and a folder that
 * cannot be opened simply adds nothing. The rename loop builds on the plain narrow walk, and
 * print_memory reads the process's memory counters.
 */
#include "bench/bench_common.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string_view>

#include "core/natural_order.h"

namespace velmora::bench {

double seconds() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    // Ticks divided by ticks per second: a counter of 30,000,000 at 10,000,000 Hz gives 3.0, so
    // only differences between two calls mean anything.
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void bare_walk(const std::string& folder, std::vector<std::string>& files) {
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((folder + "\\*.*").c_str(), &data);
    // A missing or unreadable folder returns without a report, so its files are silently absent
    // from the count.
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            files.push_back(folder + "\\" + data.cFileName);
        } else if (std::strcmp(data.cFileName, ".") && std::strcmp(data.cFileName, "..")) {
            // Skipping "." and ".." keeps the walk from re-entering the folder or its parent;
            // other folders are walked at once, so their files land in the vector at the point the
            // folder was listed.
            bare_walk(folder + "\\" + data.cFileName, files);
        }
    } while (FindNextFileA(search, &data));
    FindClose(search);
}

void bare_walk_wide(const std::wstring& folder, std::vector<std::wstring>& files) {
    WIN32_FIND_DATAW data;
    // The basic level leaves out short names and large fetch asks for bigger batches per call.
    HANDLE search = FindFirstFileExW((folder + L"\\*.*").c_str(), FindExInfoBasic, &data,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            files.push_back(folder + L"\\" + data.cFileName);
        } else if (std::wcscmp(data.cFileName, L".") && std::wcscmp(data.cFileName, L"..")) {
            bare_walk_wide(folder + L"\\" + data.cFileName, files);
        }
    } while (FindNextFileW(search, &data));
    FindClose(search);
}

namespace {

// A wide name as the UTF-16 units compare_natural takes.
std::u16string_view units_of(const std::wstring& name) {
    // The reinterpret holds because wchar_t is two bytes on Windows, so the same UTF-16 units are
    // read in place.
    return std::u16string_view(reinterpret_cast<const char16_t*>(name.data()), name.size());
}

}  // namespace

void bare_sorted_walk(const std::string& folder, std::vector<std::string>& files) {
    struct Named {
        std::wstring units;
        std::string name;
    };
    std::vector<Named> names;
    std::vector<std::string> subfolders;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((folder + "\\*.*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            Named named{{}, data.cFileName};
            int length = static_cast<int>(named.name.size());
            // The first call, with no buffer, returns the count of units needed. The second fills
            // exactly that many, and since the length is explicit, no terminating zero is added.
            named.units.resize(static_cast<std::size_t>(
                MultiByteToWideChar(CP_ACP, 0, named.name.data(), length, nullptr, 0)));
            MultiByteToWideChar(CP_ACP, 0, named.name.data(), length, named.units.data(),
                                static_cast<int>(named.units.size()));
            names.push_back(std::move(named));
        } else if (std::strcmp(data.cFileName, ".") && std::strcmp(data.cFileName, "..")) {
            // Subfolders wait until this folder's files are collected, so a folder's own files
            // always come before any file below it; the subfolders stay in listed order.
            subfolders.emplace_back(data.cFileName);
        }
    } while (FindNextFileA(search, &data));
    // The handle is closed before recursing, so only one search handle is open at any depth.
    FindClose(search);
    // std::sort is not stable, so names that compare_natural ranks equal keep no set order.
    std::sort(names.begin(), names.end(), [](const Named& a, const Named& b) {
        return compare_natural(units_of(a.units), units_of(b.units)) < 0;
    });
    for (const Named& named : names) files.push_back(folder + "\\" + named.name);
    for (const std::string& subfolder : subfolders)
        bare_sorted_walk(folder + "\\" + subfolder, files);
}

void bare_sorted_walk_wide(const std::wstring& folder, std::vector<std::wstring>& files) {
    std::vector<std::wstring> names, subfolders;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileExW((folder + L"\\*.*").c_str(), FindExInfoBasic, &data,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            names.emplace_back(data.cFileName);
        } else if (std::wcscmp(data.cFileName, L".") && std::wcscmp(data.cFileName, L"..")) {
            subfolders.emplace_back(data.cFileName);
        }
    } while (FindNextFileW(search, &data));
    FindClose(search);
    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        return compare_natural(units_of(a), units_of(b)) < 0;
    });
    for (const std::wstring& name : names) files.push_back(folder + L"\\" + name);
    for (const std::wstring& subfolder : subfolders)
        bare_sorted_walk_wide(folder + L"\\" + subfolder, files);
}

double bare_rename_loop(const std::string& tree, std::size_t& count, int& moved) {
    std::vector<std::string> files;
    bare_walk(tree, files);
    count = files.size();
    moved = 0;
    // The clock starts after the walk, so only the renames are timed.
    double start = seconds();
    for (const std::string& path : files) {
        // Cuts the last four characters and appends TAG.txt, so "a.txt" becomes "aTAG.txt", and
        // "b.jpg" becomes "bTAG.txt".
        std::string target = path.substr(0, path.size() - 4) + "TAG.txt";
        // A failed MoveFileA only leaves moved short of count; the loop goes on.
        moved += MoveFileA(path.c_str(), target.c_str()) ? 1 : 0;
    }
    return seconds() - start;
}

void print_memory() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    // The result is not checked; the zeroed counters make a failed call print 0.0. Dividing by
    // 1048576 (2^20) gives MiB, and PagefileUsage is what is printed as private bytes.
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    std::printf("peak working set: %.1f MiB, private bytes now: %.1f MiB\n",
                static_cast<double>(counters.PeakWorkingSetSize) / 1048576.0,
                static_cast<double>(counters.PagefileUsage) / 1048576.0);
}

}  // namespace velmora::bench
