#pragma once
// The order velmora-cli replace renames and numbers the listed files in.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text.h"
#include "platform/file_system.h"

namespace velmora {

enum class Order {
    // Folders as the walk goes (a folder's files before its subfolders'),
    // and within a folder by name as a person expects (core/natural_order.h).
    natural,
    // The walk's own order, the window's: the directory's order (slot order
    // on a camera card, something else under Wine).
    listed,
    // By last-write time, oldest first; equal times in natural order.
    modified,
};

// A listed file: its path, and its entry as the walk saw it.
using ListedFile = std::pair<Text, DirectoryEntry>;

// The folder a file the walk found is in, as the walk gave it (ending in
// its separator): its path without its name.
inline std::string_view folder_of(const Text& path, const std::string& name) {
    return std::string_view(path).substr(0, path.size() - name.size());
}
inline std::string_view folder_of(const ListedFile& file) {
    return folder_of(file.first, file.second.name);
}

// Puts files, as the walk listed them (each folder's files together), into
// the order. Names are compared as UTF-16 (converted exactly by fs; a name
// that is no text of it compares byte by byte). Equal names keep the walk's
// order.
void put_in_order(std::vector<ListedFile>& files, Order order, FileSystem& fs);

}  // namespace velmora
