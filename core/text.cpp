#include "core/text.h"

#include <cstring>

namespace velmora {
namespace {

// Bytes of the character that begins at position i. In the code page, two
// for a lead byte (0x80 and above, without consulting the code page's
// lead-byte table, so that a new name never depends on the machine; where a
// real path is parsed as the system parses it, platform/win32/code_page.h
// walks by the code page's own lead bytes instead). In WTF-8, one: a match
// can only begin where a character does.
template <TextWalk W>
std::size_t character_size(const Text& text, std::size_t i) {
    if constexpr (W == TextWalk::wtf8) {
        return 1;
    } else {
        return static_cast<unsigned char>(text[i]) >= 0x80 ? 2 : 1;
    }
}

bool matches_at(const Text& text, std::size_t i, const Text& sought) {
    return std::memcmp(text.data() + i, sought.data(), sought.size()) == 0;
}

// Whether none of the eight bytes from position i is c and (in the code
// page) all are one-byte characters: then none of them begins a match or a
// two-byte character, and the walk may step over all eight at once (paths are
// mostly ASCII, and a byte at a time is most of the rules' cost).
template <TextWalk W>
bool plain_eight(const Text& text, std::size_t i, char c) {
    if (text.size() - i < 8) return false;
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    std::uint64_t differ = word ^ (kOnes * static_cast<unsigned char>(c));
    std::uint64_t has_c = (differ - kOnes) & ~differ & kHighs;  // a zero byte: c
    if constexpr (W == TextWalk::wtf8) {
        // Bytes of 0x80 and above are parts of characters, stepped over like
        // any other byte.
        return has_c == 0;
    } else {
        return ((word & kHighs) | has_c) == 0;
    }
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

template <TextWalk W>
std::int32_t last_position(const Text& text, const Text& sought) {
    std::int32_t result = -1;
    if (sought.empty()) return result;
    if (sought.size() == 1) {
        // The renames' own case ("." and the backslash): a byte compare.
        for (std::size_t i = 0; i < text.size();) {
            if (plain_eight<W>(text, i, sought[0])) {
                i += 8;
                continue;
            }
            if (text[i] == sought[0]) result = static_cast<std::int32_t>(i + 1);
            i += character_size<W>(text, i);
        }
        return result;
    }
    for (std::size_t i = 0; text.size() - i >= sought.size();) {
        if (matches_at(text, i, sought)) result = static_cast<std::int32_t>(i + 1);
        i += character_size<W>(text, i);
        if (i >= text.size()) break;
    }
    return result;
}

template <TextWalk W>
Text replace_all(const Text& text, const Text& sought, const Text& replacement) {
    Text result;
    replace_all<W>(text, sought, replacement, result);
    return result;
}

template <TextWalk W>
void replace_all(const Text& text, const Text& sought, const Text& replacement, Text& result) {
    if (text.empty() || sought.empty()) {
        result = text;
        return;
    }
    result.clear();
    // Room for one replacement, the renames' usual case.
    result.reserve(text.size() + replacement.size());
    // Bytes are copied in runs: from copied up to i nothing matched.
    std::size_t copied = 0;
    std::size_t i = 0;
    const char first = sought[0];
    while (i < text.size() && text.size() - i >= sought.size()) {
        if (plain_eight<W>(text, i, first)) {
            i += 8;
            continue;
        }
        if (text[i] == first && matches_at(text, i, sought)) {
            result.append(text, copied, i - copied);
            result += replacement;
            i += sought.size();
            copied = i;
            continue;
        }
        // A lead byte that ends the text has no second byte; it is copied as
        // it stands (the run ends at the text's end).
        i += character_size<W>(text, i);
    }
    result.append(text, copied, Text::npos);
}

template std::int32_t last_position<TextWalk::code_page>(const Text&, const Text&);
template std::int32_t last_position<TextWalk::wtf8>(const Text&, const Text&);
template Text replace_all<TextWalk::code_page>(const Text&, const Text&, const Text&);
template Text replace_all<TextWalk::wtf8>(const Text&, const Text&, const Text&);
template void replace_all<TextWalk::code_page>(const Text&, const Text&, const Text&, Text&);
template void replace_all<TextWalk::wtf8>(const Text&, const Text&, const Text&, Text&);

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
