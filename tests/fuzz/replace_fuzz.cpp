// Checks the pieces of velmora-cli replace against second, deliberately naive
// models written from the rules alone: plain index loops over code points
// for finding and replacing, and a reading of the template grammar as
// core/replace_template.h states it. Nothing here calls into the program but
// the checked calls themselves: the program's escaping, template parse and
// number writing never make an expectation, so a shared mistake cannot hide
// a difference.
//
// Four properties, on every input:
//  1. Literal text: compile_pattern with regex off, then replace, gives the
//     naive left-to-right replace-all (or replace-first) of the find text,
//     with and without ignore_case (by the case partners of the alphabet
//     below, written out by hand), and no_match exactly when the model finds
//     nothing. The replacement is the template when it parses without case
//     escapes ($$, $0, {n}, {n:W}, {{ worked out by the model), else the
//     field as plain text.
//  2. The find text escaped here as a regular expression (\Q...\E around
//     every run without a backslash, or \x{...} for every character) gives
//     the same result and text as literal mode, in all four combinations of
//     ignore_case and first, whatever the replacement (case escapes too).
//  3. parse_template accepts exactly what the naive reader accepts, refuses
//     with the same kind at the same unit, and engine_replacement writes the
//     reader's own rendering in the engine's syntax, number included;
//     has_number and check_groups agree with the reader too.
//  4. Any pattern text with regex on (short, so that a run stays fast)
//     compiles or is refused with an offset inside it, and replacing with it
//     neither crashes nor differs between two calls; a Result::limit is fine.
//
// Input: byte 0 holds flags (bit 0 ignore_case and bit 1 first for property
// 4, bit 2 the template's regex flag for property 3, bit 3 the escaping of
// property 2, bits 4-5 how the number is formed from byte 1, bits 6-7 the
// group count check_groups is asked about). The rest is up to three texts,
// separated by 0x00: the find text, the subject, the template. Each byte is
// one character: printable ASCII as itself (every metacharacter of the
// engine and of the template), every other byte one of 32 characters that
// matter (case partners outside ASCII, a surrogate pair whole and in halves,
// lone surrogates of both kinds, line breaks).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/pattern.h"
#include "core/replace_template.h"

namespace {

using velmora::Pattern;
using velmora::PatternError;
using velmora::PatternOptions;
using velmora::ReplaceTemplate;
using velmora::TemplateError;

// A regular expression this long or a subject this long for it keeps one run
// at a few milliseconds even when every match attempt reaches the step limit.
constexpr std::size_t kPatternUnits = 48;
constexpr std::size_t kRegexSubjectUnits = 24;

// ---- The alphabet ------------------------------------------------------------

// The characters every byte but printable ASCII stands for. Some are two
// units: a pair whole, so that pairs are common.
const std::u16string kSpecials[32] = {
    u"\u00DF",        // ß: caseless with ẞ only (never "ss")
    u"\u1E9E",        // ẞ
    u"\u03A3",        // Σ, σ and ς: one caseless set of three
    u"\u03C3",        // σ
    u"\u03C2",        // ς
    u"\u4E2D",        // 中: no case
    u"\uFF13",        // ３: a digit outside ASCII
    u"\xD83D\xDE00",  // 😀: a pair, whole
    u"\xD83D",        // its high half alone: a pair again next to a low half
    u"\xDE00",        // its low half alone
    u"\xD800",        // a high surrogate
    u"\xDC00",        // a low surrogate
    u"\u212A",        // Kelvin sign: caseless with k and K
    u"\u017F",        // long s: caseless with s and S
    u"\xD801\xDC00",  // 𐐀: case partners beyond the BMP, each a pair
    u"\xD801\xDC28",  // 𐐨
    u"\u00E9",        // é
    u"\u00C9",        // É
    u"\uFF21",        // Ａ
    u"\uFF41",        // ａ
    u"\n",            // the engine's newline: where $ and . differ
    u"\r",            // not a newline here: no CR LF special case
    u"\u0130",        // İ: no case partner (no Turkish casing)
    u"\u0131",        // ı: likewise
    u"\u2126",        // ohm sign: caseless with ω and Ω
    u"\u03C9",        // ω
    u"\u03A9",        // Ω
    u"\uFFFF",        // the last unit of the BMP
    u"\u0085",        // next line
    u"\u2028",        // line separator
    u"\u00A0",        // no-break space
    u"\u0345",        // combining ypogegrammeni: its partners are not here
};

std::u16string decoded(std::string_view field) {
    std::u16string units;
    for (unsigned char b : field) {
        if (b >= 0x20 && b < 0x7F) {
            units += static_cast<char16_t>(b);
        } else {
            units += kSpecials[b & 31];
        }
    }
    return units;
}

// ---- Code points ---------------------------------------------------------------

bool is_high(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool is_low(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

using CodePoints = std::vector<char32_t>;

// A high surrogate right before a low one is one code point; any other
// surrogate stays a code point of its own value (which no character equals).
CodePoints code_points(std::u16string_view units) {
    CodePoints out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (is_high(c) && i + 1 < units.size() && is_low(units[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        out.push_back(c);
    }
    return out;
}

void append_units(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
}

// Whether the unit at i is a surrogate without its other half: a high one
// not followed by a low one, or a low one not preceded by a high one.
bool lone_at(std::u16string_view units, std::size_t i) {
    if (is_high(units[i])) return i + 1 == units.size() || !is_low(units[i + 1]);
    if (is_low(units[i])) return i == 0 || !is_high(units[i - 1]);
    return false;
}

std::size_t first_lone(std::u16string_view units) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (lone_at(units, i)) return i;
    }
    return std::u16string_view::npos;
}

// One representative of each caseless set the alphabet touches; everything
// else has no partner in it. Written from the Unicode case tables, not asked
// of the engine.
char32_t folded(char32_t c) {
    if (c >= u'A' && c <= u'Z') return c + 32;
    switch (c) {
        case 0x212A:  // Kelvin sign
            return u'k';
        case 0x017F:  // long s
            return u's';
        case 0x1E9E:  // ẞ
            return 0x00DF;
        case 0x03A3:  // Σ
        case 0x03C2:  // ς
            return 0x03C3;
        case 0x00C9:  // É
            return 0x00E9;
        case 0xFF21:  // Ａ
            return 0xFF41;
        case 0x10400:  // 𐐀
            return 0x10428;
        case 0x2126:  // ohm sign
        case 0x03A9:  // Ω
            return 0x03C9;
        default:
            return c;
    }
}

// ---- The template, read naively --------------------------------------------------

enum class Refusal { none, dollar, group_in_literal, backslash, number, not_text };

struct Token {
    enum class Kind { text, group, name, case_escape, number };
    Kind kind = Kind::text;
    std::u16string text;  // text: the units; name: the name
    long group = 0;       // 0 to 65536: every number above 65535 is 65536
    char16_t letter = 0;  // case_escape: U, L, E, u or l
    int width = 0;        // number
    std::size_t at = 0;   // where it begins
};

struct Reading {
    Refusal refusal = Refusal::none;
    std::size_t at = 0;
    std::vector<Token> tokens;
};

bool digit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool at_text(std::u16string_view t, std::size_t i, std::u16string_view what) {
    return t.substr(i, what.size()) == what;
}

// Digits as a group number: leading zeros mean nothing, and more than 65535
// is one number, 65536, that no pattern has.
long group_value(std::u16string_view digits) {
    std::size_t first = 0;
    while (first < digits.size() && digits[first] == u'0') ++first;
    std::u16string_view significant = digits.substr(first);
    if (significant.size() > 5) return 65536;
    long value = 0;
    for (char16_t c : significant) value = value * 10 + (c - u'0');
    return value > 65535 ? 65536 : value;
}

Reading naive_read(std::u16string_view t, bool regex) {
    Reading r;
    auto refused = [&](Refusal why, std::size_t at) {
        r.refusal = why;
        r.at = at;
    };
    std::size_t i = 0;
    while (i < t.size() && r.refusal == Refusal::none) {
        Token k;
        k.at = i;
        if (at_text(t, i, u"$$")) {
            k.text = u"$";
            i += 2;
        } else if (t[i] == u'$' && i + 1 < t.size() && digit(t[i + 1])) {
            std::size_t end = i + 1;
            while (end < t.size() && digit(t[end])) ++end;
            k.kind = Token::Kind::group;
            k.group = group_value(t.substr(i + 1, end - i - 1));
            i = end;
        } else if (at_text(t, i, u"${")) {
            std::size_t close = i + 2;
            while (close < t.size() && t[close] != u'}') ++close;
            if (close == t.size() || close == i + 2) {
                refused(Refusal::dollar, i);
                break;
            }
            std::u16string_view inside = t.substr(i + 2, close - i - 2);
            bool all_digits = true;
            for (char16_t c : inside) all_digits = all_digits && digit(c);
            if (all_digits) {
                k.kind = Token::Kind::group;
                k.group = group_value(inside);
            } else {
                k.kind = Token::Kind::name;
                k.text = inside;
            }
            i = close + 1;
        } else if (t[i] == u'$') {
            refused(Refusal::dollar, i);
            break;
        } else if (t[i] == u'\\') {
            if (i + 1 == t.size() ||
                std::u16string_view(u"ULEul").find(t[i + 1]) == std::u16string_view::npos) {
                refused(Refusal::backslash, i);
                break;
            }
            k.kind = Token::Kind::case_escape;
            k.letter = t[i + 1];
            i += 2;
        } else if (at_text(t, i, u"{{")) {
            k.text = u"{";
            i += 2;
        } else if (at_text(t, i, u"{n}")) {
            k.kind = Token::Kind::number;
            i += 3;
        } else if (at_text(t, i, u"{n:")) {
            if (i + 4 >= t.size() || t[i + 3] < u'1' || t[i + 3] > u'9' || t[i + 4] != u'}') {
                refused(Refusal::number, i);
                break;
            }
            k.kind = Token::Kind::number;
            k.width = t[i + 3] - u'0';
            i += 5;
        } else {
            k.text = t.substr(i, 1);
            i += 1;
        }
        const bool whole_match = k.kind == Token::Kind::group && k.group == 0;
        if (!regex && (k.kind == Token::Kind::name || k.kind == Token::Kind::group) &&
            !whole_match) {
            refused(Refusal::group_in_literal, k.at);
            break;
        }
        r.tokens.push_back(k);
    }
    // A lone surrogate anywhere makes the template no text; of it and a
    // refused construct, the earlier is told.
    const std::size_t lone = first_lone(t);
    if (lone != std::u16string_view::npos && (r.refusal == Refusal::none || lone < r.at))
        refused(Refusal::not_text, lone);
    if (r.refusal != Refusal::none) r.tokens.clear();
    return r;
}

// The number as text: a '-' when negative, then the digits, with zeros in
// front up to width.
std::u16string naive_number(std::int64_t number, int width) {
    std::string text = std::to_string(number);
    const bool negative = text[0] == '-';
    std::string digits = negative ? text.substr(1) : text;
    while (static_cast<int>(digits.size()) < width) digits.insert(digits.begin(), '0');
    std::u16string out = negative ? u"-" : u"";
    for (char c : digits) out += static_cast<char16_t>(c);
    return out;
}

// The reading in the engine's extended substitution syntax.
std::u16string naive_render(const Reading& r, std::int64_t number) {
    std::u16string out;
    for (const Token& k : r.tokens) {
        switch (k.kind) {
            case Token::Kind::text:
                for (char16_t c : k.text) {
                    if (c == u'$')
                        out += u"$$";
                    else if (c == u'\\')
                        out += u"\\\\";
                    else
                        out += c;
                }
                break;
            case Token::Kind::group:
                out += u"${" + naive_number(k.group, 0) + u"}";
                break;
            case Token::Kind::name:
                out += u"${" + k.text + u"}";
                break;
            case Token::Kind::case_escape:
                out += u'\\';
                out += k.letter;
                break;
            case Token::Kind::number:
                out += naive_number(number, k.width);
                break;
        }
    }
    return out;
}

// check_groups by the reading: the first group or name the pattern lacks,
// told as the kind and place check_groups gives.
std::u16string naive_check_groups(const Reading& r, long capture_count,
                                  const std::vector<std::u16string>& names) {
    for (const Token& k : r.tokens) {
        if (k.kind == Token::Kind::group && k.group > capture_count)
            return u"group_missing at " + naive_number(static_cast<std::int64_t>(k.at), 0);
        if (k.kind != Token::Kind::name) continue;
        bool known = false;
        for (const std::u16string& name : names) known = known || name == k.text;
        if (!known) return u"name_missing at " + naive_number(static_cast<std::int64_t>(k.at), 0);
    }
    return u"all there";
}

// ---- Find and replace, naively -----------------------------------------------------

bool has_case_escape(const Reading& r) {
    for (const Token& k : r.tokens) {
        if (k.kind == Token::Kind::case_escape) return true;
    }
    return false;
}

// What one match is replaced by: the tokens with $0 as the matched text.
// Only text, $0 and the number: a literal template has no other group, and
// case escapes are left to property 2.
std::u16string value_of(const Reading& r, std::int64_t number, std::u16string_view matched) {
    std::u16string out;
    for (const Token& k : r.tokens) {
        if (k.kind == Token::Kind::text) out += k.text;
        if (k.kind == Token::Kind::group) out += matched;
        if (k.kind == Token::Kind::number) out += naive_number(number, k.width);
    }
    return out;
}

// Where the engine finds an empty text. It matches in the stretches of valid
// text between lone surrogates: a search that starts on lone low surrogates
// steps over them before trying anything, and once it passes a lone high
// surrogate it leaves out a stretch that is empty. So an empty match is at
// every boundary between characters (never inside a pair) but two: before a
// lone low surrogate with no character before it (the start, or another lone
// low surrogate), and after a lone high surrogate with no character after it
// (the end, or another lone high surrogate). That is what PCRE2 does on
// every subject of up to eight units made of a letter and lone surrogates of
// both kinds. Its documentation says only that no match crosses a lone
// surrogate, so this is the engine's own choice: hand cases below pin it,
// and an engine that chose otherwise shows up here as a difference to judge,
// not as a fault of the program.
bool empty_match_at(const CodePoints& s, std::size_t q) {
    const std::size_t n = s.size();
    const bool lone_low_after = q < n && is_low(s[q]);
    const bool nothing_before = q == 0 || is_low(s[q - 1]);
    const bool lone_high_before = q > 0 && is_high(s[q - 1]);
    const bool nothing_after = q == n || is_high(s[q]);
    return !(lone_low_after && nothing_before) && !(lone_high_before && nothing_after);
}

struct Replaced {
    bool found = false;
    std::u16string text;
};

Replaced naive_replace(std::u16string_view subject_units, std::u16string_view find_units,
                       const Reading& replacement, std::int64_t number, bool ignore_case,
                       bool first) {
    const CodePoints s = code_points(subject_units), f = code_points(find_units);
    Replaced r;
    auto same = [&](char32_t a, char32_t b) {
        return ignore_case ? folded(a) == folded(b) : a == b;
    };
    if (f.empty()) {
        for (std::size_t q = 0; q <= s.size(); ++q) {
            if (empty_match_at(s, q) && !(first && r.found)) {
                r.text += value_of(replacement, number, u"");
                r.found = true;
            }
            if (q < s.size()) append_units(r.text, s[q]);
        }
        return r;
    }
    std::size_t i = 0;
    while (i < s.size()) {
        bool here = !(first && r.found) && i + f.size() <= s.size();
        for (std::size_t k = 0; here && k < f.size(); ++k) here = same(s[i + k], f[k]);
        if (!here) {
            append_units(r.text, s[i]);
            ++i;
            continue;
        }
        std::u16string matched;
        for (std::size_t k = 0; k < f.size(); ++k) append_units(matched, s[i + k]);
        r.text += value_of(replacement, number, matched);
        r.found = true;
        i += f.size();
    }
    return r;
}

// Plain text in the engine's syntax: $ and \ doubled.
std::u16string plain_replacement(std::u16string_view text) {
    std::u16string out;
    for (char16_t c : text) {
        if (c == u'$' || c == u'\\') out += c;
        out += c;
    }
    return out;
}

std::u16string without_lone(std::u16string_view units) {
    std::u16string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (!lone_at(units, i)) out += units[i];
    }
    return out;
}

// The find text as a regular expression, in two ways of its own. \Q...\E
// takes everything literally but the two units \E, so a backslash is
// written outside it as \\.
std::u16string quoted(std::u16string_view text) {
    std::u16string out;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = text.find(u'\\', start);
        std::u16string_view run = text.substr(start, slash - start);
        if (!run.empty()) out += u"\\Q" + std::u16string(run) + u"\\E";
        if (slash == std::u16string_view::npos) return out;
        out += u"\\\\";
        start = slash + 1;
    }
}

std::u16string hex_escaped(std::u16string_view text) {
    static const char16_t digits[] = u"0123456789ABCDEF";
    std::u16string out;
    for (char32_t c : code_points(text)) {
        std::u16string hex;
        do {
            hex.insert(hex.begin(), digits[c % 16]);
            c /= 16;
        } while (c != 0);
        out += u"\\x{" + hex + u"}";
    }
    return out;
}

// ---- Reporting -------------------------------------------------------------------

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::u16string find, subject, templ;  // as decoded
};
Input current;

void print_units(const char* label, std::u16string_view units) {
    std::fprintf(stderr, "  %-12s (%zu)", label, units.size());
    for (char16_t c : units) {
        if (c > 0x20 && c < 0x7F) {
            std::fprintf(stderr, " %c", static_cast<char>(c));
        } else {
            std::fprintf(stderr, " U+%04X", static_cast<unsigned>(c));
        }
    }
    std::fputc('\n', stderr);
}

[[noreturn]] void differ(const char* what, std::u16string_view program, std::u16string_view model) {
    std::fprintf(stderr, "\nthe program and the model differ: %s\n", what);
    print_units("find", current.find);
    print_units("subject", current.subject);
    print_units("template", current.templ);
    print_units("program", program);
    print_units("model", model);
    std::fprintf(stderr, "input (%zu bytes):", current.size);
    for (std::size_t i = 0; i < current.size; ++i) std::fprintf(stderr, " %02X", current.data[i]);
    std::fprintf(stderr,
                 "\nto replay: write these bytes to a file and run build/fuzz/replace_fuzz "
                 "FILE (scripts/fuzz saves the input and prints the command)\n");
    std::abort();
}

std::u16string widened(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

std::u16string result_name(Pattern::Result r) {
    switch (r) {
        case Pattern::Result::replaced:
            return u"replaced";
        case Pattern::Result::no_match:
            return u"no_match";
        case Pattern::Result::limit:
            return u"limit";
    }
    return u"?";
}

std::u16string refusal_name(Refusal r) {
    switch (r) {
        case Refusal::none:
            return u"accepted";
        case Refusal::dollar:
            return u"dollar";
        case Refusal::group_in_literal:
            return u"group_in_literal";
        case Refusal::backslash:
            return u"backslash";
        case Refusal::number:
            return u"number";
        case Refusal::not_text:
            return u"not_text";
    }
    return u"?";
}

std::u16string refusal_name(TemplateError::Kind kind) {
    switch (kind) {
        case TemplateError::Kind::dollar:
            return u"dollar";
        case TemplateError::Kind::group_in_literal:
            return u"group_in_literal";
        case TemplateError::Kind::backslash:
            return u"backslash";
        case TemplateError::Kind::number:
            return u"number";
        case TemplateError::Kind::not_text:
            return u"not_text";
        case TemplateError::Kind::group_missing:
            return u"group_missing";
        case TemplateError::Kind::name_missing:
            return u"name_missing";
    }
    return u"?";
}

std::u16string verdict(const std::u16string& kind, std::size_t at) {
    return kind + u" at " + widened(std::to_string(at));
}

// ---- The checks ------------------------------------------------------------------

// What replace gives, with the untouched text when nothing matched (out must
// keep what it held then).
std::u16string outcome(Pattern& pattern, std::u16string_view subject,
                       std::u16string_view replacement) {
    static const std::u16string kHeld = u"(held before)";
    std::u16string out = kHeld;
    const Pattern::Result r = pattern.replace(subject, replacement, out);
    if (r != Pattern::Result::replaced && out != kHeld)
        differ("out changed without a replacement", out, kHeld);
    return result_name(r) + u": " + (r == Pattern::Result::replaced ? out : u"");
}

struct Case {
    std::u16string find, subject, templ;
    bool ignore_case, first, template_regex, hex_escapes;
    std::int64_t number;
    long capture_count;
};

void check_template(const Case& k) {
    static ReplaceTemplate parsed;  // reused: a parse must replace the last one's parts
    TemplateError error;
    const bool accepted = velmora::parse_template(k.templ, k.template_regex, parsed, error);
    const Reading reading = naive_read(k.templ, k.template_regex);
    const std::u16string program_verdict =
        accepted ? u"accepted" : verdict(refusal_name(error.kind), error.offset);
    const std::u16string model_verdict = reading.refusal == Refusal::none
                                             ? u"accepted"
                                             : verdict(refusal_name(reading.refusal), reading.at);
    if (program_verdict != model_verdict)
        differ("parse_template: accepted, or the refusal", program_verdict, model_verdict);
    if (!accepted) return;

    static std::u16string rendered = u"what the last input left";
    velmora::engine_replacement(parsed, k.number, rendered);
    const std::u16string expected = naive_render(reading, k.number);
    if (rendered != expected) differ("engine_replacement", rendered, expected);

    bool has_number = false;
    for (const Token& t : reading.tokens) has_number = has_number || t.kind == Token::Kind::number;
    if (parsed.has_number() != has_number)
        differ("has_number", parsed.has_number() ? u"true" : u"false",
               has_number ? u"true" : u"false");

    const std::vector<std::u16string> names = {u"a", u"\u4E2D"};
    const bool checked =
        velmora::check_groups(parsed, static_cast<int>(k.capture_count), names, error);
    const std::u16string program_groups =
        checked ? u"all there" : verdict(refusal_name(error.kind), error.offset);
    const std::u16string model_groups = naive_check_groups(reading, k.capture_count, names);
    if (program_groups != model_groups) differ("check_groups", program_groups, model_groups);
}

void check_literal(const Case& k) {
    const std::size_t lone = first_lone(k.find);
    if (lone != std::u16string_view::npos) {
        // No pattern holds a lone surrogate: refused, at its place in the
        // text as given.
        PatternError error;
        auto pattern = velmora::compile_pattern(k.find, {false, false, false}, error);
        const std::u16string program =
            pattern ? u"compiled" : u"refused at " + widened(std::to_string(error.offset));
        const std::u16string model = u"refused at " + widened(std::to_string(lone));
        if (program != model) differ("literal find text with a lone surrogate", program, model);
        return;
    }

    // The replacement of property 1: the template when the model can work it
    // out, else the field as plain text. Property 2 takes case escapes too.
    ReplaceTemplate parsed;
    TemplateError error;
    const bool accepted = velmora::parse_template(k.templ, false, parsed, error);
    const Reading reading = naive_read(k.templ, false);
    std::u16string full, modelled;
    Reading model_tokens;
    if (accepted) velmora::engine_replacement(parsed, k.number, full);
    if (accepted && !has_case_escape(reading)) {
        modelled = full;
        model_tokens = reading;
    } else {
        const std::u16string plain = without_lone(k.templ);
        modelled = plain_replacement(plain);
        Token t;
        t.text = plain;
        model_tokens.tokens.push_back(t);
        if (!accepted) full = modelled;
    }

    const std::u16string escaped = k.hex_escapes ? hex_escaped(k.find) : quoted(k.find);
    for (bool ignore_case : {false, true}) {
        for (bool first : {false, true}) {
            const PatternOptions literal_options{false, ignore_case, first};
            const PatternOptions regex_options{true, ignore_case, first};
            PatternError compile_error;
            auto literal = velmora::compile_pattern(k.find, literal_options, compile_error);
            if (!literal)
                differ("literal find text refused", widened(compile_error.message), u"compiled");
            auto regex = velmora::compile_pattern(escaped, regex_options, compile_error);
            if (!regex)
                differ("escaped find text refused as a regular expression",
                       widened(compile_error.message), u"compiled");
            if (literal->capture_count() != 0 || !literal->group_names().empty())
                differ("literal text has groups", u"some", u"none");

            const Replaced model =
                naive_replace(k.subject, k.find, model_tokens, k.number, ignore_case, first);
            const std::u16string expected =
                model.found ? u"replaced: " + model.text : u"no_match: ";
            const std::u16string got = outcome(*literal, k.subject, modelled);
            if (got != expected)
                differ(ignore_case
                           ? (first ? "literal, ignore_case, first" : "literal, ignore_case")
                           : (first ? "literal, first" : "literal"),
                       got, expected);

            const std::u16string as_literal = outcome(*literal, k.subject, full);
            const std::u16string as_regex = outcome(*regex, k.subject, full);
            if (as_regex != as_literal)
                differ(ignore_case ? (first ? "escaped regex against literal, ignore_case, first"
                                            : "escaped regex against literal, ignore_case")
                                   : (first ? "escaped regex against literal, first"
                                            : "escaped regex against literal"),
                       as_regex, as_literal);
        }
    }
}

void check_regex(const Case& k) {
    if (k.find.size() > kPatternUnits) return;
    PatternError error;
    auto pattern = velmora::compile_pattern(k.find, {true, k.ignore_case, k.first}, error);
    if (!pattern) {
        if (error.offset > k.find.size() || error.message.empty())
            differ("a refusal's offset outside the pattern, or no message",
                   widened(std::to_string(error.offset) + " " + error.message),
                   widened("at most " + std::to_string(k.find.size())));
        return;
    }
    ReplaceTemplate parsed;
    TemplateError template_error;
    std::u16string replacement;
    if (velmora::parse_template(k.templ, true, parsed, template_error)) {
        velmora::engine_replacement(parsed, k.number, replacement);
        velmora::check_groups(parsed, pattern->capture_count(), pattern->group_names(),
                              template_error);
    } else {
        replacement = plain_replacement(without_lone(k.templ));
    }
    const std::u16string_view subject =
        std::u16string_view(k.subject).substr(0, kRegexSubjectUnits);
    const std::u16string once = outcome(*pattern, subject, replacement);
    const std::u16string twice = outcome(*pattern, subject, replacement);
    if (once != twice) differ("the same replace twice", twice, once);
}

// A wrong model would make every finding a false alarm, so it first has to
// agree with cases worked out by hand.
void check_model_by_hand() {
    const char16_t high = 0xD800, low = 0xDC00, low2 = 0xDC01;
    const Reading plain_x = naive_read(u"X", false);
    auto replaced = [&](const std::u16string& subject, std::u16string_view find, bool ignore_case,
                        bool first) {
        Replaced r = naive_replace(subject, find, plain_x, 0, ignore_case, first);
        return r.found ? r.text : u"(none)";
    };
    auto read = [](const std::u16string& t, bool regex, std::int64_t number) {
        Reading r = naive_read(t, regex);
        return r.refusal == Refusal::none ? naive_render(r, number)
                                          : verdict(refusal_name(r.refusal), r.at);
    };
    struct Known {
        const char* what;
        std::u16string got, expected;
    } known[] = {
        {"replace all, no overlap", replaced(u"aaa", u"aa", false, false), u"Xa"},
        {"replace first", replaced(u"abab", u"ab", false, true), u"Xab"},
        {"nothing found", replaced(u"abc", u"d", false, false), u"(none)"},
        {"case matters without ignore_case", replaced(u"aA", u"a", false, false), u"XA"},
        {"ß and ẞ, never ss", replaced(u"\u1E9E ss \u00DF", u"\u00DF", true, false), u"X ss X"},
        {"the three sigmas", replaced(u"\u03A3\u03C3\u03C2", u"\u03C2", true, false), u"XXX"},
        {"Kelvin sign", replaced(u"\u212Ak", u"K", true, false), u"XX"},
        {"case partners beyond the BMP",
         replaced(u"\xD801\xDC00\xD801\xDC28", u"\xD801\xDC28", true, false), u"XX"},
        {"İ has no partner", replaced(u"i\u0130I", u"i", true, false), u"X\u0130X"},
        {"around lone surrogates", replaced({low, u'a', high, u'a'}, u"a", false, false),
         std::u16string{low, u'X', high, u'X'}},
        {"empty: at every boundary", replaced(u"abc", u"", false, false), u"XaXbXcX"},
        {"empty: the empty subject", replaced(u"", u"", false, false), u"X"},
        {"empty: first only", replaced(u"abc", u"", false, true), u"Xabc"},
        {"empty: never inside a pair", replaced(u"a\xD83D\xDE00", u"", false, false),
         u"XaX\xD83D\xDE00X"},
        {"empty: CR LF is two characters", replaced(u"\r\n", u"", false, false), u"X\rX\nX"},
        {"empty: around a lone low surrogate", replaced({u'a', low, u'b'}, u"", false, false),
         std::u16string{u'X', u'a', u'X', low, u'X', u'b', u'X'}},
        {"empty: not before a lone low surrogate at the start",
         replaced({low, u'b'}, u"", false, false), std::u16string{low, u'X', u'b', u'X'}},
        {"empty: first, past a lone low surrogate at the start",
         replaced({low, u'b'}, u"", false, true), std::u16string{low, u'X', u'b'}},
        {"empty: not between two lone low surrogates",
         replaced({u'a', low, low2, u'b'}, u"", false, false),
         std::u16string{u'X', u'a', u'X', low, low2, u'X', u'b', u'X'}},
        {"empty: after a lone low surrogate at the end", replaced({low, low}, u"", false, false),
         std::u16string{low, low, u'X'}},
        {"empty: around a lone high surrogate", replaced({u'a', high, u'b'}, u"", false, false),
         std::u16string{u'X', u'a', u'X', high, u'X', u'b', u'X'}},
        {"empty: not after a lone high surrogate at the end",
         replaced({u'a', high}, u"", false, false), std::u16string{u'X', u'a', u'X', high}},
        {"empty: not between two lone high surrogates", replaced({high, high}, u"", false, false),
         std::u16string{u'X', high, high}},
        {"empty: between a lone low and a lone high surrogate",
         replaced({low, high}, u"", false, false), std::u16string{low, u'X', high}},
        {"$0 is the text found, in its own case",
         naive_replace(u"aBc", u"b", naive_read(u"[$0]", false), 0, true, false).text, u"a[B]c"},
        {"the number padded",
         naive_replace(u"a", u"a", naive_read(u"{n:3}", false), -5, false, false).text, u"-005"},
        {"a template rendered", read(u"IMG_{n:3}_$1", true, 7), u"IMG_007_${1}"},
        {"a dollar sign doubled, a brace single", read(u"$$a{{n}", false, 1), u"$$a{n}"},
        {"leading zeros dropped", read(u"$007\\u", true, 1), u"${7}\\u"},
        {"every group past 65535 is 65536", read(u"${99999999999}", true, 1), u"${65536}"},
        {"a name", read(u"${a b}}", true, 1), u"${a b}}"},
        {"the smallest number", read(u"{n:9}", false, std::numeric_limits<std::int64_t>::min()),
         u"-9223372036854775808"},
        {"the largest number", read(u"{n}", false, std::numeric_limits<std::int64_t>::max()),
         u"9223372036854775807"},
        {"$ before a letter", read(u"a$x", true, 1), u"dollar at 1"},
        {"${}", read(u"${}", true, 1), u"dollar at 0"},
        {"${ without }", read(u"ab${1", true, 1), u"dollar at 2"},
        {"$1 without regex", read(u"x$0$1", false, 1), u"group_in_literal at 3"},
        {"a backslash at the end", read(u"a\\", false, 1), u"backslash at 1"},
        {"\\n", read(u"\\n", false, 1), u"backslash at 0"},
        {"{n:0}", read(u"{n:0}", false, 1), u"number at 0"},
        {"{n: at the end", read(u"ab{n:", false, 1), u"number at 2"},
        {"a lone surrogate first", read({high, u'$', u'x'}, true, 1), u"not_text at 0"},
        {"a refusal first", read({u'$', u'x', high}, true, 1), u"dollar at 0"},
        {"a lone surrogate in a name", read({u'$', u'{', u'a', high, u'}'}, true, 1),
         u"not_text at 3"},
        {"a pair is text", read(u"\xD83D\xDE00$$", false, 1), u"\xD83D\xDE00$$"},
        {"quoted, a backslash outside", quoted(u"a\\E."), u"\\Qa\\E\\\\\\QE.\\E"},
        {"hex escaped, a pair is one", hex_escaped(u"a\xD83D\xDE00"), u"\\x{61}\\x{1F600}"},
    };
    for (const Known& k : known) {
        if (k.got != k.expected) {
            std::fprintf(stderr, "the model itself is wrong: %s\n", k.what);
            print_units("model", k.got);
            print_units("expected", k.expected);
            std::abort();
        }
    }
}

// Bits 4-5 of byte 0 pick the neighbourhood of the number, byte 1 the place
// in it: small numbers of either sign, the two ends of the range, and powers
// of ten and one below them (where the digit count changes).
std::int64_t decode_number(unsigned char flags, unsigned char b) {
    switch ((flags >> 4) & 3) {
        case 0:
            return static_cast<signed char>(b);
        case 1:
            return std::numeric_limits<std::int64_t>::min() + b;
        case 2:
            return std::numeric_limits<std::int64_t>::max() - b;
        default: {
            std::int64_t power = 1;
            for (int i = 0; i < b % 19; ++i) power *= 10;
            const std::int64_t value = b & 0x20 ? power - 1 : power;
            return b & 0x40 ? -value : value;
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
    std::string fields[3];
    int field = 0;
    for (std::size_t i = 2; i < size; ++i) {
        if (data[i] == 0) {
            if (++field == 3) break;
            continue;
        }
        fields[field].push_back(static_cast<char>(data[i]));
    }
    Case k;
    k.find = decoded(fields[0]);
    k.subject = decoded(fields[1]);
    k.templ = decoded(fields[2]);
    current = {data, size, k.find, k.subject, k.templ};
    k.ignore_case = data[0] & 1;
    k.first = data[0] & 2;
    k.template_regex = data[0] & 4;
    k.hex_escapes = data[0] & 8;
    k.number = decode_number(data[0], data[1]);
    k.capture_count = data[0] >> 6;
    check_template(k);
    check_literal(k);
    check_regex(k);
    return 0;
}
