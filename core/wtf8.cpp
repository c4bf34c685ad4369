#include "core/wtf8.h"

#include <cstdint>

namespace velmora {
namespace {

bool is_high(std::uint32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool is_low(std::uint32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}
// The character a high and a low surrogate stand for together.
std::uint32_t pair_of(std::uint32_t high, std::uint32_t low) {
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

void append_code_point(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code point whose sequence begins at i, and its length in bytes; a
// length of 0 for bytes that begin no well-formed, shortest sequence.
// Surrogates are code points here (their three-byte form is WTF-8's own).
struct Decoded {
    std::uint32_t code_point = 0;
    std::size_t size = 0;
};
Decoded decode(std::string_view text, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    unsigned char first = byte(0);
    if (first < 0x80) return {first, 1};
    std::size_t size = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 0;
    if (size == 0 || first > 0xF4 || text.size() - i < size) return {};
    std::uint32_t c = first & (0x7F >> size);
    for (std::size_t k = 1; k < size; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return {};
        c = (c << 6) | (byte(k) & 0x3F);
    }
    static constexpr std::uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kShortest[size] || c > 0x10FFFF) return {};
    return {c, size};
}

// Calls each with every code point of canonical WTF-8, in order; false (at
// the first byte that breaks it) when the bytes are not canonical WTF-8.
template <typename Each>
bool each_code_point(std::string_view text, Each each) {
    bool after_high = false;
    for (std::size_t i = 0; i < text.size();) {
        Decoded d = decode(text, i);
        // A high and a low surrogate side by side are one character, which
        // has its own four-byte form.
        if (d.size == 0 || (after_high && is_low(d.code_point))) return false;
        after_high = is_high(d.code_point);
        each(d.code_point);
        i += d.size;
    }
    return true;
}

}  // namespace

void append_wtf8(std::string& out, std::u16string_view units) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t c = units[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        if (is_high(c) && i + 1 < units.size() && is_low(units[i + 1])) {
            c = pair_of(c, units[i + 1]);
            ++i;
        }
        append_code_point(out, c);
    }
}

std::string wtf8_of(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    append_wtf8(out, units);
    return out;
}

bool append_utf16(std::u16string& out, std::string_view wtf8) {
    return each_code_point(wtf8, [&](std::uint32_t c) {
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    });
}

bool is_wtf8(std::string_view text) {
    return each_code_point(text, [](std::uint32_t) {});
}

void make_canonical(std::string& text) {
    // A surrogate's form begins with ED, which is rare: most texts are left
    // after one search.
    std::size_t i = text.find('\xED');
    if (i == std::string::npos) return;
    std::string out(text, 0, i);
    while (i < text.size()) {
        Decoded d = decode(text, i);
        if (d.size == 3 && is_high(d.code_point) && i + 6 <= text.size()) {
            Decoded next = decode(text, i + 3);
            if (next.size == 3 && is_low(next.code_point)) {
                append_code_point(out, pair_of(d.code_point, next.code_point));
                i += 6;
                continue;
            }
        }
        std::size_t size = d.size == 0 ? 1 : d.size;  // bytes of no sequence stay
        out.append(text, i, size);
        i += size;
    }
    text = std::move(out);
}

bool is_utf8(std::string_view wtf8) {
    for (std::size_t i = wtf8.find('\xED'); i != std::string_view::npos;
         i = wtf8.find('\xED', i + 1)) {
        // ED A0 and above begins a surrogate's form; ED 80 to 9F is U+D000 to U+D7FF.
        if (i + 1 < wtf8.size() && static_cast<unsigned char>(wtf8[i + 1]) >= 0xA0) return false;
    }
    return true;
}

std::string utf8_for_showing(std::string_view wtf8) {
    if (is_utf8(wtf8)) return std::string(wtf8);
    std::string out;
    out.reserve(wtf8.size());
    for (std::size_t i = 0; i < wtf8.size();) {
        if (static_cast<unsigned char>(wtf8[i]) == 0xED && i + 2 < wtf8.size() &&
            static_cast<unsigned char>(wtf8[i + 1]) >= 0xA0) {
            out += "\xEF\xBF\xBD";
            i += 3;
            continue;
        }
        out += wtf8[i];
        ++i;
    }
    return out;
}

}  // namespace velmora
