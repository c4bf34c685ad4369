#pragma once
// The parts of a path that Win32 would change when it resolves the path: ".",
// "..", an empty part (a doubled or trailing backslash), a part holding "/",
// and a name ending in a dot or a space. A path given to the system with the
// \\?\ prefix is not resolved, so such a part would make a name that other
// programs cannot open. Portable: on the bytes of an ASCII-compatible text
// (UTF-8, WTF-8), where "\\", "/", "." and " " are always characters of
// their own.
#include <string_view>

#include "platform/path_root.h"

namespace velmora {

inline bool resolvable_part(std::string_view part) {
    return part.empty() || part == "." || part == ".." || part.back() == '.' ||
           part.back() == ' ' || part.find('/') != std::string_view::npos;
}

// Whether new_path holds a resolvable part that does not stand at the same
// place in old_path (parts counted after each path's root): one the rules
// made, not one found on the disk.
inline bool makes_resolvable_part(std::string_view old_path, std::string_view new_path) {
    std::size_t old_at = root_length(old_path), new_at = root_length(new_path);
    for (bool old_left = true;;) {
        std::size_t new_end = new_path.find('\\', new_at);
        std::string_view part = new_path.substr(new_at, new_end - new_at);
        std::string_view old_part;
        std::size_t old_end = std::string_view::npos;
        if (old_left) {
            old_end = old_path.find('\\', old_at);
            old_part = old_path.substr(old_at, old_end - old_at);
        }
        if (resolvable_part(part) && (!old_left || old_part != part)) return true;
        if (new_end == std::string_view::npos) return false;
        new_at = new_end + 1;
        old_left = old_left && old_end != std::string_view::npos;
        if (old_left) old_at = old_end + 1;
    }
}

}  // namespace velmora
