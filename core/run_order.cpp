/*
 * Sorts the walk's listed files into run order. For natural and modified order, each run of
 * consecutive files sharing a folder is first sorted by name; modified then stable-sorts the whole
 * list by last-write time, so equal times keep that name order.
 */
#include "core/run_order.h"

#include <algorithm>

#include "core/natural_order.h"

namespace velmora {

namespace {

// Sorts one folder's files [begin, end) by name.
void sort_by_name(std::vector<ListedFile>& files, std::size_t begin, std::size_t end,
                  FileSystem& fs) {
    struct Key {
        std::u16string name;
        std::size_t index;
    };
    std::vector<Key> keys;
    keys.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        Key key{{}, i};
        const std::string& name = files[i].second.name;
        if (!fs.utf16_of(name, key.name)) {
            // A name fs cannot convert gets each byte widened to one unit, so it still sorts, byte
            // by byte.
            for (unsigned char byte : name) key.name += static_cast<char16_t>(byte);
        }
        keys.push_back(std::move(key));
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        return compare_natural(a.name, b.name) < 0;
    });
    std::vector<ListedFile> sorted;
    sorted.reserve(keys.size());
    // Entries are moved out through their indexes into a separate vector, because moving them in
    // place would overwrite ones not yet read.
    for (Key& key : keys) sorted.push_back(std::move(files[key.index]));
    std::move(sorted.begin(), sorted.end(), files.begin() + static_cast<std::ptrdiff_t>(begin));
}

}  // namespace

void put_in_order(std::vector<ListedFile>& files, Order order, FileSystem& fs) {
    if (order == Order::listed) return;
    for (std::size_t begin = 0, end; begin < files.size(); begin = end) {
        std::string_view folder = folder_of(files[begin]);
        // A folder's run ends at the first file from another folder.
        for (end = begin + 1; end < files.size() && folder_of(files[end]) == folder;) ++end;
        sort_by_name(files, begin, end, fs);
    }
    if (order == Order::modified) {
        std::stable_sort(files.begin(), files.end(), [](const ListedFile& a, const ListedFile& b) {
            return a.second.written < b.second.written;
        });
    }
}

}  // namespace velmora
