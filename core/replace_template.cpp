#include "core/replace_template.h"

#include <algorithm>
#include <utility>

namespace velmora {
namespace {

using Kind = TemplatePart::Kind;

// No pattern has more groups than this (PCRE2 allows 65535): a larger number
// is kept as one above it, so that check_groups refuses it and the parse
// never overflows on a long run of digits.
constexpr int kGroupBeyond = 65536;

// The case escapes, \U to \l, the same in the template and for the engine.
constexpr struct {
    char16_t letter;
    Kind kind;
} kCaseEscapes[] = {{u'U', Kind::upper},
                    {u'L', Kind::lower},
                    {u'E', Kind::end_case},
                    {u'u', Kind::upper_next},
                    {u'l', Kind::lower_next}};

bool is_digit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool is_high(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool is_low(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Where the first unpaired surrogate stands, or npos.
std::size_t first_lone_surrogate(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (is_high(text[i]) && i + 1 < text.size() && is_low(text[i + 1])) {
            ++i;
            continue;
        }
        if (is_high(text[i]) || is_low(text[i])) return i;
    }
    return std::u16string_view::npos;
}

// The value of a run of digits, kept at kGroupBeyond once above it.
int group_number(std::u16string_view digits) {
    int number = 0;
    for (char16_t c : digits) number = std::min(number * 10 + (c - u'0'), kGroupBeyond);
    return number;
}

void add_text(ReplaceTemplate& result, std::u16string_view text, std::size_t offset) {
    if (result.parts.empty() || result.parts.back().kind != Kind::text) {
        TemplatePart part;
        part.offset = offset;
        result.parts.push_back(part);
    }
    result.parts.back().text += text;
}

void add(ReplaceTemplate& result, Kind kind, std::size_t offset) {
    TemplatePart part;
    part.kind = kind;
    part.offset = offset;
    result.parts.push_back(part);
}

bool refuse(TemplateError::Kind kind, std::size_t offset, TemplateError& error) {
    error.kind = kind;
    error.offset = offset;
    return false;
}

// The $ construct at i: adds its part and moves i past it.
bool parse_dollar(std::u16string_view text, std::size_t& i, bool regex, ReplaceTemplate& result,
                  TemplateError& error) {
    const std::size_t start = i;
    if (start + 1 >= text.size()) return refuse(TemplateError::Kind::dollar, start, error);
    const char16_t next = text[start + 1];
    if (next == u'$') {
        add_text(result, u"$", start);
        i = start + 2;
        return true;
    }
    TemplatePart part;
    part.offset = start;
    if (is_digit(next)) {
        std::size_t end = start + 1;
        while (end < text.size() && is_digit(text[end])) ++end;
        part.kind = Kind::group;
        part.group = group_number(text.substr(start + 1, end - start - 1));
        i = end;
    } else if (next == u'{') {
        const std::size_t close = text.find(u'}', start + 2);
        if (close == std::u16string_view::npos || close == start + 2)
            return refuse(TemplateError::Kind::dollar, start, error);
        const std::u16string_view inside = text.substr(start + 2, close - start - 2);
        if (std::all_of(inside.begin(), inside.end(), is_digit)) {
            part.kind = Kind::group;
            part.group = group_number(inside);
        } else {
            // Any name is taken here; whether the pattern has it is for
            // check_groups to say.
            part.kind = Kind::named_group;
            part.text = inside;
        }
        i = close + 1;
    } else {
        return refuse(TemplateError::Kind::dollar, start, error);
    }
    // Without --regex the pattern is plain text: it has no groups but the
    // whole match.
    if (!regex && (part.kind == Kind::named_group || part.group != 0))
        return refuse(TemplateError::Kind::group_in_literal, start, error);
    result.parts.push_back(std::move(part));
    return true;
}

bool parse_backslash(std::u16string_view text, std::size_t& i, ReplaceTemplate& result,
                     TemplateError& error) {
    const std::size_t start = i;
    if (start + 1 >= text.size()) return refuse(TemplateError::Kind::backslash, start, error);
    for (const auto& escape : kCaseEscapes) {
        if (text[start + 1] != escape.letter) continue;
        add(result, escape.kind, start);
        i = start + 2;
        return true;
    }
    return refuse(TemplateError::Kind::backslash, start, error);
}

// The { at i: {{, {n}, {n:W}, or a literal brace.
bool parse_brace(std::u16string_view text, std::size_t& i, ReplaceTemplate& result,
                 TemplateError& error) {
    const std::size_t start = i;
    const std::u16string_view rest = text.substr(start);
    if (rest.starts_with(u"{{")) {
        add_text(result, u"{", start);
        i = start + 2;
        return true;
    }
    if (rest.starts_with(u"{n}")) {
        add(result, Kind::number, start);
        i = start + 3;
        return true;
    }
    if (rest.starts_with(u"{n:")) {
        // W is one digit: {n:0} and {n:10} are refused rather than guessed at.
        if (rest.size() < 5 || rest[3] < u'1' || rest[3] > u'9' || rest[4] != u'}')
            return refuse(TemplateError::Kind::number, start, error);
        add(result, Kind::number, start);
        result.parts.back().width = rest[3] - u'0';
        i = start + 5;
        return true;
    }
    add_text(result, u"{", start);
    i = start + 1;
    return true;
}

bool parse_parts(std::u16string_view text, bool regex, ReplaceTemplate& result,
                 TemplateError& error) {
    std::size_t i = 0;
    while (i < text.size()) {
        bool parsed = true;
        switch (text[i]) {
            case u'$':
                parsed = parse_dollar(text, i, regex, result, error);
                break;
            case u'\\':
                parsed = parse_backslash(text, i, result, error);
                break;
            case u'{':
                parsed = parse_brace(text, i, result, error);
                break;
            default:
                add_text(result, text.substr(i, 1), i);
                ++i;
        }
        if (!parsed) return false;
    }
    return true;
}

}  // namespace

bool ReplaceTemplate::has_number() const {
    return std::any_of(parts.begin(), parts.end(),
                       [](const TemplatePart& part) { return part.kind == Kind::number; });
}

bool parse_template(std::u16string_view text, bool regex, ReplaceTemplate& result,
                    TemplateError& error) {
    result.parts.clear();
    // The engine takes only valid UTF-16. Of a lone surrogate and a refused
    // construct, the one that comes first is reported.
    const std::size_t lone = first_lone_surrogate(text);
    TemplateError refused;
    const bool parsed = parse_parts(text, regex, result, refused);
    if (!parsed && refused.offset < lone) {
        result.parts.clear();
        error = refused;
        return false;
    }
    if (lone != std::u16string_view::npos) {
        result.parts.clear();
        return refuse(TemplateError::Kind::not_text, lone, error);
    }
    return true;
}

bool check_groups(const ReplaceTemplate& parsed, int capture_count,
                  const std::vector<std::u16string>& names, TemplateError& error) {
    for (const TemplatePart& part : parsed.parts) {
        if (part.kind == Kind::group && part.group > capture_count)
            return refuse(TemplateError::Kind::group_missing, part.offset, error);
        if (part.kind == Kind::named_group &&
            std::find(names.begin(), names.end(), part.text) == names.end())
            return refuse(TemplateError::Kind::name_missing, part.offset, error);
    }
    return true;
}

void append_number(std::u16string& out, std::int64_t number, int width) {
    // In unsigned arithmetic: the magnitude of INT64_MIN is no int64_t.
    std::uint64_t magnitude =
        number < 0 ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
    char16_t digits[20];  // 18446744073709551615 has 20
    int count = 0;
    do {
        digits[count++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0) out += u'-';
    if (width > count) out.append(static_cast<std::size_t>(width - count), u'0');
    while (count > 0) out += digits[--count];
}

void engine_replacement(const ReplaceTemplate& parsed, std::int64_t number, std::u16string& out) {
    out.clear();
    for (const TemplatePart& part : parsed.parts) {
        switch (part.kind) {
            case Kind::text:
                for (char16_t c : part.text) {
                    if (c == u'$' || c == u'\\') out += c;
                    out += c;
                }
                break;
            case Kind::group:
                // Always braced: $1 before a literal 2 would read as $12.
                out += u"${";
                append_number(out, part.group, 0);
                out += u'}';
                break;
            case Kind::named_group:
                out += u"${";
                out += part.text;
                out += u'}';
                break;
            case Kind::number:
                append_number(out, number, part.width);
                break;
            default:
                for (const auto& escape : kCaseEscapes) {
                    if (escape.kind != part.kind) continue;
                    out += u'\\';
                    out += escape.letter;
                }
        }
    }
}

}  // namespace velmora
