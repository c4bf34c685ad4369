#include "core/text.h"

#include <cstring>

namespace velmora {
namespace {

// Bytes of the character that begins at position i: two for a lead byte
// (0x80 and above, without consulting the code page's lead-byte table, so
// that a new name never depends on the machine). Where a real path is parsed
// as the system parses it, platform/win32/code_page.h walks by the code
// page's own lead bytes instead.
std::size_t character_size(const Text& text, std::size_t i) {
    return static_cast<unsigned char>(text[i]) >= 0x80 ? 2 : 1;
}

bool matches_at(const Text& text, std::size_t i, const Text& sought) {
    return std::memcmp(text.data() + i, sought.data(), sought.size()) == 0;
}

}  // namespace

std::int32_t length(const Text& text) {
    return static_cast<std::int32_t>(text.size());
}

Text right_part(const Text& text, std::int32_t count) {
    if (count <= 0) return Text();
    if (static_cast<std::size_t>(count) >= text.size()) return text;
    return text.substr(text.size() - static_cast<std::size_t>(count));
}

std::int32_t last_position(const Text& text, const Text& sought) {
    std::int32_t result = -1;
    if (sought.empty()) return result;
    if (sought.size() == 1) {
        // The renames' own case ("." and the backslash): a byte compare.
        for (std::size_t i = 0; i < text.size(); i += character_size(text, i)) {
            if (text[i] == sought[0]) result = static_cast<std::int32_t>(i + 1);
        }
        return result;
    }
    for (std::size_t i = 0; text.size() - i >= sought.size();) {
        if (matches_at(text, i, sought)) result = static_cast<std::int32_t>(i + 1);
        i += character_size(text, i);
        if (i >= text.size()) break;
    }
    return result;
}

Text replace_all(const Text& text, const Text& sought, const Text& replacement) {
    if (text.empty() || sought.empty()) return text;
    Text result;
    result.reserve(text.size());
    // Bytes are copied in runs: from copied up to i nothing matched.
    std::size_t copied = 0;
    std::size_t i = 0;
    const char first = sought[0];
    while (i < text.size() && text.size() - i >= sought.size()) {
        if (text[i] == first && matches_at(text, i, sought)) {
            result.append(text, copied, i - copied);
            result += replacement;
            i += sought.size();
            copied = i;
            continue;
        }
        // A lead byte that ends the text has no second byte; it is copied as
        // it stands (the run ends at the text's end).
        i += character_size(text, i);
    }
    result.append(text, copied, Text::npos);
    return result;
}

Text join(const Text& a, const Text& b) {
    Text result;
    result.reserve(a.size() + b.size());
    result += a;
    result += b;
    return result;
}

bool equals(const Text& a, const Text& b) {
    return a == b;
}

}  // namespace velmora
