#pragma once
// What the benchmarks share: a clock, the bare walk they are measured
// against, and the process's memory figures.
#include <string>
#include <vector>

namespace velmora::bench {

// Seconds from an arbitrary start, to the performance counter's precision.
double seconds();

// The plainest recursive listing of a tree (FindFirstFileA), collecting
// every file's path: what a scan or a preview must not be much slower than.
void bare_walk(const std::string& folder, std::vector<std::string>& files);

// The same with FindFirstFileExW (basic level, large fetch: the flags of
// the program's own walk) on a \\?\ path, as velmora-cli --unicode walks.
void bare_walk_wide(const std::wstring& folder, std::vector<std::wstring>& files);

// The same two walks in the order velmora-cli replace works through a tree
// by default (natural): each folder read whole, its files sorted by name
// with compare_natural on their UTF-16 names and collected, then its
// subfolders walked in the order the folder listed them. The code page's
// names are converted with MultiByteToWideChar for the comparison.
void bare_sorted_walk(const std::string& folder, std::vector<std::string>& files);
void bare_sorted_walk_wide(const std::wstring& folder, std::vector<std::wstring>& files);

// The bare rename loop: walks the tree, then renames every "x.txt" to
// "xTAG.txt" with MoveFileA, as the suffix rule with the tag TAG does. Gives
// the seconds the renames took; moved counts the ones that succeeded.
double bare_rename_loop(const std::string& tree, std::size_t& files, int& moved);

// Prints the peak working set of this process and its private bytes now.
// Wine keeps no peak of the private bytes (what it gives as their peak is
// the figure of the moment), so a peak of them is not printed.
void print_memory();

}  // namespace velmora::bench
