/*
 * Tells whether a rename takes a file into another folder.
 */
#include "cli/runs_shared.h"

#include "core/preview.h"

namespace velmora::cli {

bool moves(FileSystem& fs, const Text& from, const Text& name, const Text& to) {
    // The text of from before its name, so "C:\a\b.txt" with name "b.txt" gives "C:\a\".
    std::string_view folder(from.data(), from.size() - name.size());
    return !stays_in_folder(folder, name, to) && moves_folder(fs.key_of(from), fs.key_of(to));
}

}  // namespace velmora::cli
