// The replacement template of velmora-cli replace: the parts of templates
// that parse, the kind and place of each refusal, the groups checked against
// a pattern's, the number as written, and the text handed to the engine.
#include "core/replace_template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

using ErrorKind = TemplateError::Kind;

// Each char becomes one UTF-16 unit of the same value, so this is meant only for ASCII text such
// as the digits std::to_string gives.
std::u16string widened(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// The parts in a short form to write expectations in: T"text", G1 (a
// numbered group), G{name}, U L E u l (the case escapes), N3 (the number,
// width 3), each followed by @ and its offset.
std::u16string describe(const ReplaceTemplate& parsed) {
    // Parts are joined by single spaces, so a template with no parts gives the empty string. Each
    // offset is the UTF-16 index in the template where that part began. For example,
    // "IMG_{n:3}_$1" gives T"IMG_"@0 N3@4 T"_"@9 G1@10, because "{n:3}" spans indexes 4 to 8.
    std::u16string out;
    for (const TemplatePart& part : parsed.parts) {
        if (!out.empty()) out += u' ';
        switch (part.kind) {
            case TemplatePart::Kind::text:
                out += u"T\"" + part.text + u"\"";
                break;
            case TemplatePart::Kind::group:
                out += u"G";
                // The group number goes through std::to_string, so a number that parse_template
                // kept as 65536 reads G65536 here.
                out += widened(std::to_string(part.group));
                break;
            case TemplatePart::Kind::named_group:
                // A named group keeps its name in part.text, the same field that holds the
                // characters of a text part.
                out += u"G{" + part.text + u"}";
                break;
            case TemplatePart::Kind::upper:
                out += u"U";
                break;
            case TemplatePart::Kind::lower:
                out += u"L";
                break;
            case TemplatePart::Kind::end_case:
                out += u"E";
                break;
            case TemplatePart::Kind::upper_next:
                out += u"u";
                break;
            case TemplatePart::Kind::lower_next:
                out += u"l";
                break;
            case TemplatePart::Kind::number:
                out += u"N";
                // Width 0 means no padding, so a bare {n} reads N0 and {n:3} reads N3.
                out += widened(std::to_string(part.width));
                break;
        }
        // Every part, text included, ends with its offset, so an offset that is off by one fails
        // the comparison even when the kinds and texts agree.
        out += u"@";
        out += widened(std::to_string(part.offset));
    }
    return out;
}

// This gives failure messages a readable kind and lets EXPECT_STREQ compare kinds by name. "?" is
// reached only for a value outside the seven listed enumerators.
const char* name_of(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::dollar:
            return "dollar";
        case ErrorKind::group_in_literal:
            return "group_in_literal";
        case ErrorKind::backslash:
            return "backslash";
        case ErrorKind::number:
            return "number";
        case ErrorKind::group_missing:
            return "group_missing";
        case ErrorKind::name_missing:
            return "name_missing";
        case ErrorKind::not_text:
            return "not_text";
    }
    return "?";
}

// Each case is a template, whether --regex is on, and the describe() form it must parse to.
// Together the cases cover these rules. $$ and {{ become one character that merges with the text
// around it. Braces that do not form {n} or {n:d} stay text. $0 and ${0} need no --regex. A group
// number above 65535 is kept as 65536. A surrogate pair moves later offsets on by two units.
TEST(ReplaceTemplate, TemplatesThatParse) {
    struct Case {
        const char* label;
        std::u16string_view text;
        bool regex;
        std::u16string_view expected;
    } cases[] = {
        {"plain text is one part", u"abc", false, uR"(T"abc"@0)"},
        {"the empty template has no parts", u"", false, u""},
        {"text, number, text and group", u"IMG_{n:3}_$1", true, uR"(T"IMG_"@0 N3@4 T"_"@9 G1@10)"},
        {"$$ is a dollar sign", u"$$", false, uR"(T"$"@0)"},
        {"$$ joins the text around it", u"a$$b", false, uR"(T"a$b"@0)"},
        {"two dollar signs", u"$$$$", false, uR"(T"$$"@0)"},
        {"a digit after $$ is text", u"$$1", false, uR"(T"$1"@0)"},
        {"$$ after a group begins a text part", u"$1$$", true, uR"(G1@0 T"$"@2)"},
        {"{{ is a brace", u"{{", false, uR"(T"{"@0)"},
        {"{{n} is text, not the number", u"{{n}", false, uR"(T"{n}"@0)"},
        {"{{n:0} is text, not a bad number", u"{{n:0}", false, uR"(T"{n:0}"@0)"},
        {"the number", u"{n}", false, u"N0@0"},
        {"width 1", u"{n:1}", false, u"N1@0"},
        {"width 9", u"{n:9}", false, u"N9@0"},
        {"numbers between text", u"a{n}b{n:2}", false, uR"(T"a"@0 N0@1 T"b"@4 N2@5)"},
        {"two numbers side by side", u"{n}{n:2}", false, u"N0@0 N2@3"},
        {"a brace before other text stands for itself", u"{x}", false, uR"(T"{x}"@0)"},
        {"{n and another letter", u"{nx}", false, uR"(T"{nx}"@0)"},
        {"{n at the end", u"a{n", false, uR"(T"a{n"@0)"},
        {"a lone { at the end", u"{", false, uR"(T"{"@0)"},
        {"a capital N is no number", u"{N}", false, uR"(T"{N}"@0)"},
        {"closing braces stand for themselves", u"}}}", false, uR"(T"}}}"@0)"},
        {"$0 without --regex", u"$0", false, u"G0@0"},
        {"${0} without --regex", u"x${0}y", false, uR"(T"x"@0 G0@1 T"y"@5)"},
        {"$00 is the whole match", u"$00", false, u"G0@0"},
        {"every digit after $", u"$12", true, u"G12@0"},
        {"a leading zero", u"$01", true, u"G1@0"},
        {"the digits end at a letter", u"$1a", true, uR"(G1@0 T"a"@2)"},
        {"the largest group there can be", u"$65535", true, u"G65535@0"},
        {"one more is kept as 65536", u"$65536", true, u"G65536@0"},
        {"a number past any integer is kept as 65536", u"$99999999999999999999", true, u"G65536@0"},
        {"a braced number", u"${12}3", true, uR"(G12@0 T"3"@5)"},
        {"a braced number with zeros", u"${007}", true, u"G7@0"},
        {"a long braced number is kept as 65536", u"${123456789012}", true, u"G65536@0"},
        {"a name", u"${name}", true, u"G{name}@0"},
        {"a name with a digit first is still a name", u"${1a}", true, u"G{1a}@0"},
        {"a name with a space, for check_groups to judge", u"${a b}", true, u"G{a b}@0"},
        {"a name ends at the first }", u"${a}}", true, uR"(G{a}@0 T"}"@4)"},
        {"a Chinese name", u"${名}", true, u"G{名}@0"},
        {"upper case up to \\E", u"\\U$1\\E", true, u"U@0 G1@2 E@4"},
        {"the next upper, then lower", u"\\u\\L$1", true, u"u@0 L@2 G1@4"},
        {"the next lower", u"\\lX", false, uR"(l@0 T"X"@2)"},
        {"case escapes without --regex", u"\\Uabc\\E", false, uR"(U@0 T"abc"@2 E@5)"},
        {"text after a case escape is a part of its own", u"a\\Eb", false, uR"(T"a"@0 E@1 T"b"@3)"},
        {"Chinese text", u"照片_{n:3}", false, uR"(T"照片_"@0 N3@3)"},
        {"Greek text", u"Ελλάδα $1", true, uR"(T"Ελλάδα "@0 G1@7)"},
        {"a surrogate pair is text of two units", u"😀$1", true, uR"(T"😀"@0 G1@2)"},
    };
    // SCOPED_TRACE adds the label to any failure inside the loop, so the failing case can be found
    // in the table.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ReplaceTemplate parsed;
        TemplateError error;
        // ASSERT ends the test at the first refused template, and prints the error's kind and
        // offset so the cause shows without a debugger.
        ASSERT_TRUE(parse_template(c.text, c.regex, parsed, error))
            << name_of(error.kind) << " at " << error.offset;
        // This compares the whole rendered string, so any difference in part count, order, kind,
        // text or offset fails the case.
        EXPECT_EQ(describe(parsed), c.expected);
    }
}

// The offset of a refusal is where the offending construct begins, not where parsing gave up. For
// example, "ab${1" is refused at 2, its $, and "{n:3" at 0, its brace. When a template has two
// faults, the earlier one in the text is reported. So "$x\xD800" gives dollar while "\xD800$x"
// gives not_text. Widths outside 1 to 9 are refused as number.
TEST(ReplaceTemplate, TemplatesRefused) {
    struct Case {
        const char* label;
        std::u16string_view text;
        bool regex;
        ErrorKind kind;
        std::size_t offset;
    } cases[] = {
        {"$ at the end", u"$", false, ErrorKind::dollar, 0},
        {"$ at the end after text", u"a$", false, ErrorKind::dollar, 1},
        {"$ before a letter", u"$x", true, ErrorKind::dollar, 0},
        {"$ before a space", u"$ 1", true, ErrorKind::dollar, 0},
        {"$ before a minus", u"$-1", true, ErrorKind::dollar, 0},
        {"an odd dollar after $$", u"$$$", false, ErrorKind::dollar, 2},
        {"${} is empty", u"${}", true, ErrorKind::dollar, 0},
        {"${ and a number without }", u"ab${1", true, ErrorKind::dollar, 2},
        {"${ and a name without }", u"${name", true, ErrorKind::dollar, 0},
        {"${ at the end", u"${", true, ErrorKind::dollar, 0},
        {"a lone $ after Chinese text", u"照片$", false, ErrorKind::dollar, 2},
        {"$1 without --regex", u"$1", false, ErrorKind::group_in_literal, 0},
        {"${1} without --regex", u"${1}", false, ErrorKind::group_in_literal, 0},
        {"$10 is not $0", u"$10", false, ErrorKind::group_in_literal, 0},
        {"a name without --regex", u"照片${name}", false, ErrorKind::group_in_literal, 2},
        {"a group after $0", u"x$0$2", false, ErrorKind::group_in_literal, 3},
        {"\\ at the end", u"\\", false, ErrorKind::backslash, 0},
        {"\\ at the end after text", u"a\\", false, ErrorKind::backslash, 1},
        {"two backslashes", u"\\\\", false, ErrorKind::backslash, 0},
        {"a backslash before $", u"\\$", true, ErrorKind::backslash, 0},
        {"\\n", u"\\n", false, ErrorKind::backslash, 0},
        {"\\1", u"\\1", true, ErrorKind::backslash, 0},
        {"\\e is not \\E", u"\\e", false, ErrorKind::backslash, 0},
        {"\\Q", u"\\Qa", true, ErrorKind::backslash, 0},
        {"\\ at the end after a case escape", u"\\U\\", true, ErrorKind::backslash, 2},
        {"a backslash between Greek letters", u"α\\β", false, ErrorKind::backslash, 1},
        {"width 0", u"{n:0}", false, ErrorKind::number, 0},
        {"width 10", u"{n:10}", false, ErrorKind::number, 0},
        {"width x", u"{n:x}", false, ErrorKind::number, 0},
        {"width without }", u"{n:3", false, ErrorKind::number, 0},
        {"width and another unit", u"{n:3x}", false, ErrorKind::number, 0},
        {"{n: at the end", u"ab{n:", false, ErrorKind::number, 2},
        {"a negative width", u"{n:-1}", false, ErrorKind::number, 0},
        {"a space before the width", u"{n: 3}", false, ErrorKind::number, 0},
        {"a lone high surrogate", u"\xD800", false, ErrorKind::not_text, 0},
        {"a lone low surrogate", u"ab\xDC00", false, ErrorKind::not_text, 2},
        {"a high surrogate at the end", u"a\xD83D", false, ErrorKind::not_text, 1},
        {"a pair the wrong way round", u"\xDE00\xD83D", false, ErrorKind::not_text, 0},
        {"a high surrogate before a letter",
         u"\xD83D"
         u"a",
         false, ErrorKind::not_text, 0},
        {"a lone surrogate after a number", u"{n:3}\xDC00", false, ErrorKind::not_text, 5},
        {"a lone surrogate in a name", u"${a\xD800}", true, ErrorKind::not_text, 3},
        {"a refusal before a lone surrogate comes first", u"$x\xD800", true, ErrorKind::dollar, 0},
        {"a lone surrogate before a refusal comes first", u"\xD800$x", true, ErrorKind::not_text,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ReplaceTemplate parsed;
        TemplateError error;
        // On a refusal, the message shows the parts left behind, to show how far the parse got.
        // The test expects nothing of those parts.
        ASSERT_FALSE(parse_template(c.text, c.regex, parsed, error))
            << testing::PrintToString(describe(parsed));
        // Kinds are compared by name so a mismatch prints both names rather than two bare enum
        // values.
        EXPECT_STREQ(name_of(error.kind), name_of(c.kind));
        EXPECT_EQ(error.offset, c.offset);
    }
}

// Reusing one ReplaceTemplate must leave only the last template's parts: after "a$1" and then
// "{n}", only N0@0 remains and nothing is appended to the earlier parts.
TEST(ReplaceTemplate, AParseReplacesThePartsOfTheLast) {
    ReplaceTemplate parsed;
    TemplateError error;
    ASSERT_TRUE(parse_template(u"a$1", true, parsed, error));
    ASSERT_TRUE(parse_template(u"{n}", true, parsed, error));
    EXPECT_EQ(describe(parsed), u"N0@0");
}

// has_number is true only when a {n} or {n:d} part was parsed. "{{n}" gives text, so it is false.
// Every case parses without --regex, which "a$0" allows because $0 is the whole match.
TEST(ReplaceTemplate, HasNumber) {
    struct Case {
        const char* label;
        std::u16string_view text;
        bool expected;
    } cases[] = {
        {"the number", u"{n}", true},
        {"a padded number after text", u"x{n:2}", true},
        {"a brace and n as text", u"{{n}", false},
        {"text and a group", u"a$0", false},
        {"the empty template", u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ReplaceTemplate parsed;
        TemplateError error;
        ASSERT_TRUE(parse_template(c.text, false, parsed, error));
        EXPECT_EQ(parsed.has_number(), c.expected);
    }
}

// check_groups runs after a successful parse. It checks the parts against the pattern's capture
// count and group names. Group k passes when k is at most capture_count, and $0 always passes. A
// name must equal one of names exactly, case included. Parts are checked in order and the first
// failure is reported at that part's offset. For example, "$1$2$3" with one capture fails at 2,
// the $2.
TEST(ReplaceTemplate, CheckGroups) {
    struct Case {
        const char* label;
        std::u16string_view text;
        int capture_count;
        std::vector<std::u16string> names;
        bool expected;
        ErrorKind kind;  // when refused
        std::size_t offset;
    } cases[] = {
        {"$0 needs no group", u"$0", 0, {}, true, {}, 0},
        {"${0} needs no group", u"${0}", 0, {}, true, {}, 0},
        {"a group the pattern lacks", u"$1", 0, {}, false, ErrorKind::group_missing, 0},
        {"the first group it lacks", u"$1$2$3", 1, {}, false, ErrorKind::group_missing, 2},
        {"every group there", u"$1${2}", 2, {}, true, {}, 0},
        {"a braced group it lacks, after text",
         u"ab${3}",
         2,
         {},
         false,
         ErrorKind::group_missing,
         2},
        {"a number kept as 65536 is beyond any pattern",
         u"$99999999999",
         65535,
         {},
         false,
         ErrorKind::group_missing,
         0},
        {"the last of 65535 groups", u"$65535", 65535, {}, true, {}, 0},
        {"a name the pattern has", u"${name}", 1, {u"name"}, true, {}, 0},
        {"names compare exactly", u"${name}", 1, {u"Name"}, false, ErrorKind::name_missing, 0},
        {"a pattern without names", u"x${name}", 0, {}, false, ErrorKind::name_missing, 1},
        {"one name among several", u"${b}", 2, {u"a", u"b"}, true, {}, 0},
        {"a name with a space", u"${a b}", 2, {u"a", u"b"}, false, ErrorKind::name_missing, 0},
        {"a missing name before a missing group",
         u"${x}$5",
         1,
         {},
         false,
         ErrorKind::name_missing,
         0},
        {"a missing group before a missing name",
         u"$5${x}",
         1,
         {},
         false,
         ErrorKind::group_missing,
         0},
        {"a Chinese name", u"照片${名}", 1, {u"名"}, true, {}, 0},
        {"text, case escapes and the number need no group", u"\\U{n:3}\\E$$", 0, {}, true, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ReplaceTemplate parsed;
        TemplateError error;
        // --regex is on so that every group form parses. check_groups reuses the same error
        // object, which the parse left untouched on success.
        ASSERT_TRUE(parse_template(c.text, true, parsed, error));
        // For a name check to fail, the name parsed from the template must differ from every entry
        // in names. That is why "${a b}" fails against {a, b} even though both letters are group
        // names.
        const bool checked = check_groups(parsed, c.capture_count, c.names, error);
        EXPECT_EQ(checked, c.expected);
        // Kind and offset are compared only for an expected refusal that happened. If a refusal
        // was expected and did not happen, or happened unexpectedly, EXPECT_EQ above has already
        // failed.
        if (checked || c.expected) continue;
        EXPECT_STREQ(name_of(error.kind), name_of(c.kind));
        EXPECT_EQ(error.offset, c.offset);
    }
}

// append_number writes the number in decimal, zero-padded on the left to width digits. A minus
// sign goes before the zeros and is not counted, so -5 with width 2 gives "-05". A width at or
// below the digit count, or negative, adds nothing. INT64_MIN has no positive int64 counterpart,
// yet it must come out whole. With width 20 it gains one zero, since it has 19 digits.
TEST(ReplaceTemplate, AppendNumber) {
    struct Case {
        const char* label;
        std::int64_t number;
        int width;
        std::u16string_view expected;
    } cases[] = {
        {"zero", 0, 0, u"0"},
        {"zero padded", 0, 3, u"000"},
        {"padded", 7, 3, u"007"},
        {"a width of its own length", 123, 3, u"123"},
        {"longer than the width", 12345, 3, u"12345"},
        {"the width counts digits, not the sign", -5, 2, u"-05"},
        {"negative, unpadded", -10, 0, u"-10"},
        {"the widest padding", -1, 9, u"-000000001"},
        {"the largest", INT64_MAX, 0, u"9223372036854775807"},
        {"the smallest", INT64_MIN, 0, u"-9223372036854775808"},
        {"the smallest padded", INT64_MIN, 20, u"-09223372036854775808"},
        {"a negative width pads nothing", 5, -1, u"5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::u16string out;
        append_number(out, c.number, c.width);
        EXPECT_EQ(out, c.expected);
    }
    // append_number appends to what out already held, unlike engine_replacement, which replaces
    // it.
    std::u16string out = u"照片_";
    append_number(out, 42, 4);
    EXPECT_EQ(out, u"照片_0042") << "the number goes after what out held";
}

// engine_replacement turns a parsed template into the text the regex engine takes, with the number
// already filled in. A $ in text is doubled. A numbered group is always written braced, so "${1}2"
// cannot turn into group 12, and leading zeros are lost because only the number was kept. Names
// are braced and case escapes are written unchanged. Braces come out as they were parsed, so
// "{{n}}" gives "{n}}".
TEST(ReplaceTemplate, EngineReplacement) {
    struct Case {
        const char* label;
        std::u16string_view text;
        bool regex;
        std::int64_t number;
        std::u16string_view expected;
    } cases[] = {
        {"a dollar sign is doubled", u"$$", false, 1, u"$$"},
        {"a dollar sign amid text", u"a$$b", false, 1, u"a$$b"},
        {"a negative number padded", u"{n:3}", false, -5, u"-005"},
        {"the number as it is", u"{n}", false, 42, u"42"},
        {"a number longer than its width", u"{n:2}", false, 12345, u"12345"},
        {"the number twice", u"{n}-{n:3}", false, 7, u"7-007"},
        {"a named group", u"${name}", true, 1, u"${name}"},
        {"case escapes as they are", u"\\u\\L$1", true, 1, u"\\u\\L${1}"},
        {"\\l and \\E", u"\\l$1\\E", true, 1, u"\\l${1}\\E"},
        {"a group is braced", u"$12", true, 1, u"${12}"},
        {"a digit after a group stays apart", u"${1}2", true, 1, u"${1}2"},
        {"leading zeros are dropped", u"$01", true, 1, u"${1}"},
        {"the whole match in upper case, and the number", u"\\U$0\\E_{n:2}", false, 7,
         u"\\U${0}\\E_07"},
        {"Chinese text", u"照片_{n:4}", false, 12, u"照片_0012"},
        {"Greek text and a dollar sign", u"Ελλάδα$$", false, 3, u"Ελλάδα$$"},
        {"a surrogate pair", u"😀{n}", false, 3, u"😀3"},
        {"braces as they are", u"{{n}}", false, 5, u"{n}}"},
        {"the empty template", u"", false, 5, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ReplaceTemplate parsed;
        TemplateError error;
        ASSERT_TRUE(parse_template(c.text, c.regex, parsed, error));
        std::u16string out;
        // The one number given here fills every number part, each with its own width. So
        // "{n}-{n:3}" with 7 gives "7-007".
        engine_replacement(parsed, c.number, out);
        EXPECT_EQ(out, c.expected);
    }
}

// out starts with a longer text to show that engine_replacement does not append. Only "x2" may
// remain.
TEST(ReplaceTemplate, EngineReplacementReplacesWhatOutHeld) {
    ReplaceTemplate parsed;
    TemplateError error;
    ASSERT_TRUE(parse_template(u"x{n}", false, parsed, error));
    std::u16string out = u"a longer text from the file before";
    engine_replacement(parsed, 2, out);
    EXPECT_EQ(out, u"x2");
}

TEST(ReplaceTemplate, EngineReplacementEscapesABackslashInText) {
    // No template parses to a backslash in text; parts made by hand can hold one.
    ReplaceTemplate parsed;
    // Only text is set, and the expected output shows this default part rendered as text. Its
    // backslash is doubled for the engine just as its $ is.
    TemplatePart part;
    part.text = u"a\\b$";
    parsed.parts.push_back(part);
    std::u16string out;
    engine_replacement(parsed, 0, out);
    EXPECT_EQ(out, u"a\\\\b$$");
}

}  // namespace
}  // namespace velmora
