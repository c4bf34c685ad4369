#pragma once
// The root a full Windows path begins with, parsed in one place: a drive
// ("D:\") or a share ("\\server\share\"). Exact on UTF-16 and on ASCII.
// On code-page bytes it still tells whether a path has a root, but a server
// or share name holding the second byte 0x5C of a two-byte character (乗)
// would be cut there: where the root's extent matters, parse the UTF-16 form.
#include <cstddef>

namespace velmora {

inline constexpr std::size_t kDriveRootLength = 3;  // "D:\"

// How many units of path its root takes, its backslash included when there
// is one: 3 for "D:\a", 15 for "\\server\share\a", 14 for "\\server\share";
// 0 when the path has no root of its own ("a", "\a", "D:a", "\\server").
template <typename Path>
std::size_t root_length(const Path& path) {
    if (path.size() >= 3 && path[1] == ':' && path[2] == '\\') return kDriveRootLength;
    if (path.size() < 2 || path[0] != '\\' || path[1] != '\\') return 0;
    // Server, then share: each at least one unit, each ended by a backslash
    // or (the share) by the path's end.
    std::size_t at = 2;
    for (int part = 0; part < 2; ++part) {
        std::size_t start = at;
        while (at < path.size() && path[at] != '\\' && path[at] != '/') ++at;
        if (at == start) return 0;
        if (part == 0 && at == path.size()) return 0;
        if (at < path.size()) ++at;  // its backslash
    }
    return at;
}

}  // namespace velmora
