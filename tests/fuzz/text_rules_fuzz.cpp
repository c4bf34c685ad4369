// Checks the text rules and compute_new_path against a second, deliberately
// naive implementation: plain index loops over bytes, written from the rules
// alone. Nothing here calls into the core except the checked call itself, so a
// shared mistake cannot hide a difference.
//
// The same input is read a second time as UTF-16 (each byte one unit: ASCII
// as itself, the others from a table of units that matter: surrogates of
// both kinds, the edges of each UTF-8 length). For those texts the WTF-8
// conversions are checked against a naive encoder, and compute_new_path's
// WTF-8 instance against the rules applied to code points (a high and a low
// surrogate side by side are one), joined once more at the end.
//
// And a third time as texts of code page 936 (ASCII, and two-byte
// characters picked from the system's own table, tests/fuzz/cp936.txt): the
// rules in the code page and in WTF-8 must then give the same new path,
// which is what lets velmora-cli's two modes agree file by file.
//
// Input: byte 0 chooses how the count for right_part is formed, byte 1 is its
// offset; the rest is up to three texts separated by 0x00 (a text never holds
// NUL, so the separator cannot be part of one). Every input exercises every
// operation: the first text is the text or path, the second the sought text or
// tag, the third the replacement or filter.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/rename.h"
#include "core/text.h"
#include "core/wtf8.h"
#include "tests/support/cp936.h"

namespace {

using Bytes = std::string;

// ---- The model -------------------------------------------------------------

std::int32_t model_length(const Bytes& t) {
    return static_cast<std::int32_t>(t.size());
}

Bytes model_right_part(const Bytes& t, std::int32_t count) {
    std::int32_t n = model_length(t);
    if (count <= 0) return Bytes();
    if (count >= n) return t;
    Bytes r;
    for (std::int32_t i = n - count; i < n; ++i) r.push_back(t[i]);
    return r;
}

bool is_lead(char c) {
    return static_cast<unsigned char>(c) >= 0x80;
}

// Do the bytes of s stand in t from 0-based index i on? The caller has made
// sure enough bytes remain.
bool model_bytes_at(const Bytes& t, std::int32_t i, const Bytes& s) {
    std::int32_t m = model_length(s);
    for (std::int32_t k = 0; k < m; ++k) {
        if (t[i + k] != s[k]) return false;
    }
    return true;
}

std::int32_t model_last_position(const Bytes& t, const Bytes& s) {
    std::int32_t n = model_length(t);
    std::int32_t m = model_length(s);
    if (m == 0) return -1;
    std::int32_t result = -1;
    // pos is 1-based, as the rules count.
    for (std::int32_t pos = 1; n - pos + 1 >= m;) {
        if (model_bytes_at(t, pos - 1, s)) result = pos;
        pos += is_lead(t[pos - 1]) ? 2 : 1;
    }
    return result;
}

Bytes model_replace_all(const Bytes& t, const Bytes& s, const Bytes& r) {
    std::int32_t n = model_length(t);
    std::int32_t m = model_length(s);
    if (n == 0 || m == 0) return t;
    Bytes out;
    std::int32_t pos = 1;
    while (n - pos + 1 >= m) {
        if (model_bytes_at(t, pos - 1, s)) {
            for (std::int32_t k = 0; k < model_length(r); ++k) out.push_back(r[k]);
            pos += m;
        } else if (is_lead(t[pos - 1])) {
            out.push_back(t[pos - 1]);
            // A lead byte that ends the text keeps its place on its own.
            if (pos + 1 <= n) out.push_back(t[pos]);
            pos += 2;
        } else {
            out.push_back(t[pos - 1]);
            pos += 1;
        }
    }
    for (; pos <= n; ++pos) out.push_back(t[pos - 1]);
    return out;
}

Bytes model_join(const Bytes& a, const Bytes& b) {
    Bytes r;
    for (std::int32_t i = 0; i < model_length(a); ++i) r.push_back(a[i]);
    for (std::int32_t i = 0; i < model_length(b); ++i) r.push_back(b[i]);
    return r;
}

bool model_equals(const Bytes& a, const Bytes& b) {
    if (model_length(a) != model_length(b)) return false;
    for (std::int32_t i = 0; i < model_length(a); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

Bytes model_new_path(const Bytes& path, bool suffix, const Bytes& tag, const Bytes& filter) {
    Bytes anchor;
    if (suffix) {
        std::int32_t p = model_last_position(path, ".");
        anchor = model_join(".", model_right_part(path, model_length(path) - p));
    } else {
        std::int32_t p = model_last_position(path, "\\");
        anchor = model_right_part(path, model_length(path) - p);
    }
    Bytes intermediate = model_replace_all(path, anchor, model_join(tag, anchor));
    return model_replace_all(intermediate, filter, Bytes());
}

// ---- The model on code points ------------------------------------------------

using CodePoints = std::vector<std::uint32_t>;

// Units to code points: a high surrogate right before a low one is one.
CodePoints code_points_of(const std::u16string& units) {
    CodePoints out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        out.push_back(c);
    }
    return out;
}

// The same joining on code points, as after the rules.
CodePoints joined(const CodePoints& in) {
    CodePoints out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] >= 0xD800 && in[i] <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
            in[i + 1] <= 0xDFFF) {
            out.push_back(0x10000 + ((in[i] - 0xD800) << 10) + (in[i + 1] - 0xDC00));
            ++i;
        } else {
            out.push_back(in[i]);
        }
    }
    return out;
}

// Each code point in the UTF-8 way, surrogates included.
Bytes encoded(const CodePoints& cps) {
    Bytes out;
    for (std::uint32_t c : cps) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

bool cps_at(const CodePoints& t, std::size_t i, const CodePoints& s) {
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (t[i + k] != s[k]) return false;
    }
    return true;
}

std::int64_t cp_last_position(const CodePoints& t, const CodePoints& s) {
    std::int64_t result = -1;
    if (s.empty()) return result;
    for (std::size_t i = 0; i + s.size() <= t.size(); ++i) {
        if (cps_at(t, i, s)) result = static_cast<std::int64_t>(i);
    }
    return result;
}

CodePoints cp_replace_all(const CodePoints& t, const CodePoints& s, const CodePoints& r) {
    if (t.empty() || s.empty()) return t;
    CodePoints out;
    std::size_t i = 0;
    while (i + s.size() <= t.size()) {
        if (cps_at(t, i, s)) {
            out.insert(out.end(), r.begin(), r.end());
            i += s.size();
        } else {
            out.push_back(t[i++]);
        }
    }
    out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(i), t.end());
    return out;
}

CodePoints cp_new_path(const CodePoints& path, bool suffix, const CodePoints& tag,
                       const CodePoints& filter) {
    CodePoints anchor;
    std::int64_t p = cp_last_position(path, CodePoints{suffix ? 0x2Eu : 0x5Cu});
    // Without the character, the anchor is the whole path (with "." in front
    // for suffix), which is never found.
    anchor.assign(path.begin() + (p < 0 ? 0 : p + 1), path.end());
    if (suffix) anchor.insert(anchor.begin(), 0x2E);
    CodePoints with_tag = tag;
    with_tag.insert(with_tag.end(), anchor.begin(), anchor.end());
    return joined(cp_replace_all(cp_replace_all(path, anchor, with_tag), filter, CodePoints()));
}

// A field's bytes as UTF-16 units: ASCII as itself, every other byte one of
// the units where WTF-8 changes.
std::u16string units_of(const Bytes& field) {
    static const char16_t kUnits[16] = {0xD83D, 0xDE00, 0xD800, 0xDBFF, 0xDC00, 0xDFFF,
                                        0x0080, 0x07FF, 0x0800, 0x4E2D, 0xFFFF, 0xD7FF,
                                        0xE000, 0x00E9, 0xFF0E, 0xD83D};
    std::u16string units;
    for (unsigned char c : field) units += c < 0x80 ? char16_t(c) : kUnits[c & 15];
    return units;
}

// ---- Code page 936 ---------------------------------------------------------

// (The table, tests/fuzz/cp936.txt, read by the tests' support.)
constexpr int kTrails = 190;  // trail bytes 40..FE but 7F

// A field as a text of the code page and the same text in UTF-16: ASCII as
// it is; a byte of 0x80 or above and the one after it pick a two-byte
// character (a pair that is no character is left out).
void code_page_text(const Bytes& field, Bytes& text, std::u16string& units) {
    for (std::size_t i = 0; i < field.size(); ++i) {
        auto b = static_cast<unsigned char>(field[i]);
        if (b < 0x80) {
            text += static_cast<char>(b);
            units += static_cast<char16_t>(b);
            continue;
        }
        int lead = 0x81 + (b - 0x80) % 126;
        int index = i + 1 < field.size() ? static_cast<unsigned char>(field[++i]) % kTrails : 0;
        int trail = 0x40 + index + (0x40 + index >= 0x7F ? 1 : 0);
        char16_t unit = velmora::test_support::cp936_unit(lead, trail);
        if (unit == 0) continue;
        text += static_cast<char>(lead);
        text += static_cast<char>(trail);
        units += unit;
    }
}

// ---- Reporting -------------------------------------------------------------

void print_hex(const char* label, const Bytes& t) {
    std::fprintf(stderr, "  %-8s (%zu)", label, t.size());
    for (unsigned char c : t) std::fprintf(stderr, " %02X", c);
    std::fputc('\n', stderr);
}

[[noreturn]] void report(const char* operation, const Bytes& a, const Bytes& b, const Bytes& c,
                         std::int32_t count, const Bytes& core, const Bytes& model) {
    std::fprintf(stderr, "\ndifference from the model in %s\n", operation);
    print_hex("text a", a);
    print_hex("text b", b);
    print_hex("text c", c);
    std::fprintf(stderr, "  count    %d\n", count);
    print_hex("core", core);
    print_hex("model", model);
    __builtin_trap();
}

Bytes number(std::int32_t v) {
    return std::to_string(v);
}
Bytes flag(bool v) {
    return v ? "true" : "false";
}

struct Case {
    Bytes a, b, c;
    std::int32_t count;

    void same(const char* operation, const Bytes& core, const Bytes& model) const {
        if (core != model) report(operation, a, b, c, count, core, model);
    }
};

// Byte 0 picks the neighbourhood of the count (near zero, near the text's
// length, the two ends of the range), byte 1 the offset within it: the
// boundaries of right_part lie at 0 and at the length.
std::int32_t decode_count(unsigned char kind, unsigned char offset, const Bytes& a) {
    switch (kind & 3) {
        case 0:
            return static_cast<signed char>(offset);
        case 1:
            return model_length(a) + static_cast<signed char>(offset);
        case 2:
            return INT32_MIN + offset;
        default:
            return INT32_MAX - offset;
    }
}

void check(const Case& k) {
    using velmora::Rule;
    k.same("length(a)", number(velmora::length(k.a)), number(model_length(k.a)));
    k.same("length(b)", number(velmora::length(k.b)), number(model_length(k.b)));
    k.same("right_part(a, count)", velmora::right_part(k.a, k.count),
           model_right_part(k.a, k.count));
    k.same("last_position(a, b)", number(velmora::last_position(k.a, k.b)),
           number(model_last_position(k.a, k.b)));
    k.same("last_position(a, \".\")", number(velmora::last_position(k.a, ".")),
           number(model_last_position(k.a, ".")));
    k.same("last_position(a, \"\\\")", number(velmora::last_position(k.a, "\\")),
           number(model_last_position(k.a, "\\")));
    k.same("replace_all(a, b, c)", velmora::replace_all(k.a, k.b, k.c),
           model_replace_all(k.a, k.b, k.c));
    k.same("join(a, b)", velmora::join(k.a, k.b), model_join(k.a, k.b));
    k.same("equals(a, b)", flag(velmora::equals(k.a, k.b)), flag(model_equals(k.a, k.b)));
    // Equal texts and texts of equal length that differ only in their last
    // byte are rare among arbitrary pairs; they are made here.
    Bytes copy = k.a;
    k.same("equals(a, a)", flag(velmora::equals(k.a, copy)), flag(model_equals(k.a, copy)));
    if (!copy.empty()) {
        copy.back() = static_cast<char>(copy.back() == 'x' ? 'y' : 'x');
        k.same("equals(a, a changed)", flag(velmora::equals(k.a, copy)),
               flag(model_equals(k.a, copy)));
    }
    k.same("compute_new_path(a, suffix, b, c)",
           velmora::compute_new_path(k.a, Rule::suffix, k.b, k.c),
           model_new_path(k.a, true, k.b, k.c));
    k.same("compute_new_path(a, prefix, b, c)",
           velmora::compute_new_path(k.a, Rule::prefix, k.b, k.c),
           model_new_path(k.a, false, k.b, k.c));
    // The forms that write into a buffer a run reuses: whatever it held
    // before (here the last input's result) must not show through.
    static Bytes reused;
    velmora::replace_all(k.a, k.b, k.c, reused);
    k.same("replace_all(a, b, c) into a used buffer", reused, model_replace_all(k.a, k.b, k.c));
    velmora::compute_new_path(k.a, Rule::suffix, k.b, k.c, reused);
    k.same("compute_new_path(a, suffix, b, c) into a used buffer", reused,
           model_new_path(k.a, true, k.b, k.c));
}

// The WTF-8 conversions and the rules' WTF-8 instance, on the fields read as
// UTF-16.
void check_wtf8(const Case& k) {
    using velmora::Rule;
    Bytes texts[3];
    const Bytes* fields[3] = {&k.a, &k.b, &k.c};
    for (int i = 0; i < 3; ++i) {
        std::u16string units = units_of(*fields[i]);
        texts[i] = encoded(code_points_of(units));
        k.same("wtf8_of(units)", velmora::wtf8_of(units), texts[i]);
        std::u16string back;
        bool taken = velmora::append_utf16(back, texts[i]);
        k.same("append_utf16 takes wtf8_of's text", flag(taken), flag(true));
        k.same("append_utf16 gives the units back", flag(back == units), flag(true));
        k.same("is_wtf8(wtf8_of(units))", flag(velmora::is_wtf8(texts[i])), flag(true));
    }
    const CodePoints path = code_points_of(units_of(k.a)), tag = code_points_of(units_of(k.b)),
                     filter = code_points_of(units_of(k.c));
    for (bool suffix : {true, false}) {
        Bytes core = velmora::compute_new_path<velmora::TextWalk::wtf8>(
            texts[0], suffix ? Rule::suffix : Rule::prefix, texts[1], texts[2]);
        k.same(suffix ? "compute_new_path<wtf8>(a, suffix, b, c)"
                      : "compute_new_path<wtf8>(a, prefix, b, c)",
               core, encoded(cp_new_path(path, suffix, tag, filter)));
        k.same("compute_new_path<wtf8> gives canonical WTF-8", flag(velmora::is_wtf8(core)),
               flag(true));
    }
}

// The rules in both modes on texts of code page 936: the same new path.
void check_modes_agree(const Case& k) {
    using velmora::Rule;
    Bytes texts[3], wtf8[3];
    std::u16string units[3];
    const Bytes* fields[3] = {&k.a, &k.b, &k.c};
    for (int i = 0; i < 3; ++i) {
        code_page_text(*fields[i], texts[i], units[i]);
        wtf8[i] = encoded(code_points_of(units[i]));
    }
    for (bool suffix : {true, false}) {
        Rule rule = suffix ? Rule::suffix : Rule::prefix;
        Bytes in_code_page = velmora::compute_new_path(texts[0], rule, texts[1], texts[2]);
        Bytes in_wtf8 =
            velmora::compute_new_path<velmora::TextWalk::wtf8>(wtf8[0], rule, wtf8[1], wtf8[2]);
        std::u16string back;
        bool valid = velmora::test_support::utf16_of_cp936(in_code_page, back);
        k.same("the code page's new path is a text of it", flag(valid), flag(true));
        k.same(suffix ? "both modes, suffix" : "both modes, prefix", encoded(code_points_of(back)),
               in_wtf8);
    }
}

// A wrong model would make every finding a false alarm, so it first has to
// agree with cases worked out by hand.
void check_model_by_hand() {
    struct Known {
        const char* what;
        Bytes got, expected;
    } known[] = {
        {"right_part", model_right_part("a\x81\x5C", 1), "\x5C"},
        {"last_position", number(model_last_position("a.b.c", ".")), "4"},
        {"last_position, second byte", number(model_last_position("D:\x81\x5C", "\\")), "-1"},
        {"last_position, lone lead byte", number(model_last_position("a.\x81", ".")), "2"},
        {"replace_all, no overlap", model_replace_all("aaa", "aa", "b"), "ba"},
        {"replace_all, second byte", model_replace_all("\x81.a.", ".", "X"), "\x81.aX"},
        {"replace_all, lone lead byte", model_replace_all("a\x80", "a", "X"), "X\x80"},
        {"suffix", model_new_path("D:\\d\\a.txt", true, "TAG", ""), "D:\\d\\aTAG.txt"},
        {"prefix", model_new_path("D:\\d\\a.txt", false, "TAG", ""), "D:\\d\\TAGa.txt"},
        {"suffix, twice", model_new_path("a.txt.txt", true, "X", ""), "aX.txtX.txt"},
        {"suffix, no full stop", model_new_path("D:\\readme", true, "X", ""), "D:\\readme"},
        {"prefix, no backslash", model_new_path("a.txt", false, "X", ""), "Xa.txt"},
        {"filter", model_new_path("D:\\tmp\\x_tmp.txt", true, "T", "tmp"), "D:\\\\x_T.txt"},
        {"code points, a pair", encoded(code_points_of(std::u16string{0xD83D, 0xDE00})),
         "\xF0\x9F\x98\x80"},
        {"code points, a lone high surrogate", encoded(code_points_of(std::u16string{0xD83D})),
         "\xED\xA0\xBD"},
        {"code points, a tag that joins a pair",
         encoded(cp_new_path(CodePoints{'a', 0xD83D, '.', 't'}, true, CodePoints{0xDE00}, {})),
         "a\xF0\x9F\x98\x80.t"},
        {"code points, prefix", encoded(cp_new_path(CodePoints{'D', '\\', 'a'}, false, {'T'}, {})),
         "D\\Ta"},
    };
    for (const Known& k : known) {
        if (k.got != k.expected) {
            std::fprintf(stderr, "the model itself is wrong: %s\n", k.what);
            print_hex("model", k.got);
            print_hex("expected", k.expected);
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    check_model_by_hand();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    Bytes fields[3];
    int field = 0;
    for (std::size_t i = 2; i < size; ++i) {
        if (data[i] == 0) {
            if (++field == 3) break;
            continue;
        }
        fields[field].push_back(static_cast<char>(data[i]));
    }
    Case k{fields[0], fields[1], fields[2], 0};
    k.count = decode_count(data[0], data[1], k.a);
    check(k);
    check_wtf8(k);
    check_modes_agree(k);
    return 0;
}
