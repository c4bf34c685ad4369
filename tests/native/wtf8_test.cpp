// WTF-8 and the rules on it: every string of UTF-16 units comes back exactly,
// only canonical bytes are taken, and the byte walk gives the rules' result
// by code points.
#include "core/wtf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/rename.h"
#include "core/text.h"
#include "platform/exact_parts.h"

namespace velmora {
namespace {

// append_utf16 appends to units and returns false for bytes that are not WTF-8. Output from
// wtf8_of must never be refused.
std::u16string back_to_utf16(const std::string& wtf8) {
    std::u16string units;
    EXPECT_TRUE(append_utf16(units, wtf8)) << "refused its own output";
    return units;
}

// Units where the encoding changes: the edges of each length, the surrogates
// and the noncharacters.
const std::vector<char16_t> kEdges = {0x0000, 0x0041, 0x007F, 0x0080, 0x07FF, 0x0800,
                                      0x4E2D, 0xD7FF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF,
                                      0xE000, 0xFEFF, 0xFFFD, 0xFFFF};

// All 65536 units, each surrogate included, must each give valid WTF-8 and come back unchanged.
TEST(Wtf8, EverySingleUnitComesBackExactly) {
    for (std::uint32_t u = 0; u <= 0xFFFF; ++u) {
        std::u16string units(1, static_cast<char16_t>(u));
        std::string wtf8 = wtf8_of(units);
        ASSERT_TRUE(is_wtf8(wtf8)) << std::hex << u;
        ASSERT_EQ(back_to_utf16(wtf8), units) << std::hex << u;
    }
}

// 16 edges give 4096 triples, so every ordered pair of edges is tested side by side. This covers a
// high surrogate before a low one, which joins into one character, and the reverse, which does
// not.
TEST(Wtf8, EverySequenceOfThreeEdgeUnitsComesBackExactly) {
    for (char16_t a : kEdges)
        for (char16_t b : kEdges)
            for (char16_t c : kEdges) {
                std::u16string units{a, b, c};
                std::string wtf8 = wtf8_of(units);
                ASSERT_TRUE(is_wtf8(wtf8));
                ASSERT_EQ(back_to_utf16(wtf8), units)
                    << std::hex << int(a) << ' ' << int(b) << ' ' << int(c);
            }
}

TEST(Wtf8, GivesTheKnownBytes) {
    struct Case {
        const char* label;
        std::u16string units;
        std::string bytes;
    } cases[] = {
        {"ASCII stays", u"a.txt", "a.txt"},
        {"a Chinese character", u"\u4E2D", "\xE4\xB8\xAD"},
        {"a pair is one four-byte character", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"a lone high surrogate", std::u16string(1, char16_t(0xD83D)), "\xED\xA0\xBD"},
        {"a lone low surrogate", std::u16string(1, char16_t(0xDE00)), "\xED\xB8\x80"},
        {"low before high is no pair", std::u16string{char16_t(0xDE00), char16_t(0xD83D)},
         "\xED\xB8\x80\xED\xA0\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(wtf8_of(c.units), c.bytes);
    }
}

// Each byte string must be refused by both is_wtf8 and append_utf16. Two surrogate forms that
// could form a pair are refused too, since wtf8_of always writes a pair as one four-byte
// character. Only the bytes wtf8_of could produce are accepted.
TEST(Wtf8, RefusesWhatNoUnitsGive) {
    struct Case {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"a pair as two surrogate forms", "\xED\xA0\xBD\xED\xB8\x80"},
        {"an overlong slash", "\xC0\xAF"},
        {"an overlong three-byte form", "\xE0\x80\xAF"},
        {"past U+10FFFF", "\xF4\x90\x80\x80"},
        {"a lead byte never used", "\xF8\x88\x80\x80\x80"},
        {"a character cut at the end", "a\xE4\xB8"},
        {"a continuation byte alone", "a\x80"},
        {"a lead byte before ASCII", "\xE4.txt"},
        {"code page 936 bytes", "\xD6\xD0\xCE\xC4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(is_wtf8(c.bytes));
        std::u16string units;
        EXPECT_FALSE(append_utf16(units, c.bytes));
    }
}

// make_canonical joins each high form followed by a low form into the single four-byte character,
// so the result passes is_wtf8. utf8_for_showing replaces each surrogate form that is left with
// the same three-byte sequence. is_utf8 holds exactly when no such replacement was needed.
TEST(Wtf8, CanonicalJoinAndShowing) {
    const std::string high = "\xED\xA0\xBD", low = "\xED\xB8\x80", emoji = "\xF0\x9F\x98\x80";
    struct Case {
        const char* label;
        std::string text, canonical, shown;
    } cases[] = {
        {"a high form before a low one becomes the pair", "a" + high + low + "b", "a" + emoji + "b",
         "a" + emoji + "b"},
        {"a low form before a high one stays", low + high, low + high, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a lone high form stays", high + ".txt", high + ".txt", "\xEF\xBF\xBD.txt"},
        {"two joins in one text", high + low + high + low, emoji + emoji, emoji + emoji},
        {"U+D7FF is no surrogate", "\xED\x9F\xBF", "\xED\x9F\xBF", "\xED\x9F\xBF"},
        {"UTF-8 stays", "\xE4\xB8\xAD.txt", "\xE4\xB8\xAD.txt", "\xE4\xB8\xAD.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string text = c.text;
        make_canonical(text);
        EXPECT_EQ(text, c.canonical);
        EXPECT_TRUE(is_wtf8(text));
        EXPECT_EQ(utf8_for_showing(text), c.shown);
        EXPECT_EQ(is_utf8(text), c.shown == text);
    }
}

// The same rules as in the code page; only the walk differs.
TEST(Wtf8Rules, ComputeNewPath) {
    const std::string zhong =
        "\xE4\xB8\xAD";  // 中: its last byte AD would take the dot in the code page walk
    const std::string emoji = "\xF0\x9F\x98\x80", high = "\xED\xA0\xBD", low = "\xED\xB8\x80";
    struct Case {
        const char* label;
        Text path;
        Rule rule;
        Text tag, filter, expected;
    } cases[] = {
        {"a full stop after a three-byte character", "D:\\d\\" + zhong + ".txt", Rule::suffix,
         "TAG", "", "D:\\d\\" + zhong + "TAG.txt"},
        {"an emoji tag in front of the name", "D:\\d\\a.txt", Rule::prefix, emoji, "",
         "D:\\d\\" + emoji + "a.txt"},
        {"the anchor is every occurrence, folders included", "D:\\a.b\\" + emoji + ".b",
         Rule::suffix, "X", "", "D:\\aX.b\\" + emoji + "X.b"},
        {"a filter of one character removes it everywhere", "D:\\" + emoji + "\\" + emoji + ".txt",
         Rule::suffix, "", emoji, "D:\\\\.txt"},
        {"a lone high surrogate filter never splits a pair", "D:\\" + emoji + ".txt", Rule::suffix,
         "", high, "D:\\" + emoji + ".txt"},
        {"a low surrogate tag after a lone high one joins them", "D:\\d\\a" + high + ".txt",
         Rule::suffix, low, "", "D:\\d\\a" + emoji + ".txt"},
        {"removing what stood between a high and a low form joins them",
         "D:\\d\\" + high + "y" + low + ".txt", Rule::suffix, "", "y", "D:\\d\\" + emoji + ".txt"},
    };
    // The WTF-8 walk moves by whole code points, so a lone high surrogate filter cannot cut a pair
    // apart. A high form and a low form that end up next to each other, whether through a tag or a
    // removal, come out joined into one character.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(compute_new_path<TextWalk::wtf8>(c.path, c.rule, c.tag, c.filter), c.expected);
    }
    // The code page walk would take 中's last byte and the dot for one
    // character: this is why the walk is the mode's.
    EXPECT_EQ(compute_new_path("D:\\" + zhong + ".txt", Rule::suffix, "TAG", ""),
              "D:\\" + zhong + ".txt");
}

// Parts that Win32 would resolve: refused where the rules made them, kept
// where the disk had them at the same place.
TEST(ExactParts, APartWin32WouldResolveCountsOnlyWhereTheRulesMadeIt) {
    // makes_resolvable_part is true when the new path has a part that Win32 would change, and the
    // old path did not have that same part at the same place. Such parts include a trailing dot or
    // space, ".", "..", an empty part, a trailing backslash and a slash. A share's root is not
    // counted, and a part found on disk counts only at its old place.
    struct Case {
        const char* label;
        const char* old_path;
        const char* new_path;
        bool made;
    } cases[] = {
        {"plain names", "D:\\d\\a.txt", "D:\\d\\aT.txt", false},
        {"a name ending in a dot", "D:\\d\\a.txt", "D:\\d\\a.", true},
        {"a name ending in a space", "D:\\d\\a", "D:\\d\\a ", true},
        {"the same name ending in a dot, found so", "D:\\d\\a.", "D:\\d\\a.", false},
        {"a folder ending in a dot, found so", "D:\\x.\\a", "D:\\x.\\Ta", false},
        {"a folder found so, but elsewhere", "D:\\x.\\a", "D:\\y\\x.\\a", true},
        {"..", "D:\\@..@\\f", "D:\\..\\f", true},
        {".", "D:\\d\\f", "D:\\.\\f", true},
        {"an empty part", "D:\\d\\f", "D:\\\\f", true},
        {"a trailing backslash", "D:\\d\\f", "D:\\d\\", true},
        {"a slash", "D:\\d\\f", "D:\\d\\a/f", true},
        {"a share's root is no part", "\\\\s\\h\\f", "\\\\s\\h\\g", false},
        {"a deeper new path", "D:\\a", "D:\\a\\b.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(makes_resolvable_part(c.old_path, c.new_path), c.made);
    }
}

}  // namespace
}  // namespace velmora
