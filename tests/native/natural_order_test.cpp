// The order of names in a folder, from a table of pairs worked out by hand,
// and over a list of awkward names: sorted as written out below, and a total
// order over every pair and triple of them (std::sort needs one).
#include "core/natural_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace velmora {
namespace {

std::string shown(std::u16string_view name) {
    return testing::PrintToString(std::u16string(name));
}

int sign(int value) {
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

TEST(NaturalOrder, Pairs) {
    struct Case {
        const char* label;
        std::u16string_view a, b;
        int expected;  // the sign of compare_natural(a, b)
    } cases[] = {
        {"numbers by value", u"img2", u"img10", -1},
        {"numbers by value, the other way", u"img10", u"img2", 1},
        {"the same name", u"img10", u"img10", 0},
        {"equal values: the zero before the one", u"a01", u"a1", -1},
        {"equal values: more zeros first", u"a001", u"a01", -1},
        {"equal values, later text decides before the zeros", u"x007z", u"x7y", 1},
        {"equal values and text: the zeros decide", u"x007y", u"x7y", -1},
        {"zero against zeros", u"a000", u"a0", 1},
        {"zeros equal to zero, then the text", u"a00b", u"a0c", -1},
        {"a run longer than any integer", u"20240101123456", u"9", 1},
        {"30 digits differing in the last", u"123456789012345678901234567890",
         u"123456789012345678901234567891", -1},
        {"30 digits against 29 nines", u"100000000000000000000000000000",
         u"99999999999999999999999999999", 1},
        {"a long run of leading zeros is still one", u"000000000000000000000000000000000001", u"2",
         -1},
        {"case: equal at first, then 'I' 0x49 before 'i' 0x69", u"Img", u"img", -1},
        {"case: all capitals first", u"IMG", u"Img", -1},
        {"case: small letters last", u"img", u"IMG", 1},
        {"case is folded before a later letter", u"Ab", u"aa", 1},
        {"a capital after a small letter", u"B", u"a", 1},
        {"'_' 0x5F before 'Z' taken as 'z'", u"a_b", u"aZb", -1},
        {"'[' 0x5B before 'A' taken as 'a'", u"[", u"A", -1},
        {"U+00C4 is not folded to U+00E4",
         u"\x00C4"
         u"b",
         u"\x00E4"
         u"a",
         -1},
        {"Greek is not folded", u"φ2", u"Φ10", 1},
        {"a digit before '_'", u"a1", u"a_", -1},
        {"a digit after '-'", u"a1", u"a-", 1},
        {"a digit after '.'", u"a1", u"a.", 1},
        {"a digit after ' '", u"a1", u"a ", 1},
        {"a digit before a letter", u"a9", u"aa", -1},
        {"a digit run before a letter, whatever its value", u"a99999", u"ab", -1},
        {"' ' 0x20 before '-' 0x2D", u"a b", u"a-b", -1},
        {"'-' 0x2D before '.' 0x2E", u"a-b", u"a.b", -1},
        {"'.' 0x2E before '_' 0x5F", u"a.b", u"a_b", -1},
        {"a space in front of a number", u"file2", u"file 10", 1},
        {"numbers before the extension", u"file 2.txt", u"file 10.txt", -1},
        {"Chinese with numbers", u"照片2", u"照片10", -1},
        {"Chinese chapter numbers", u"第2章", u"第10章", -1},
        {"a fullwidth digit is no digit", u"１", u"9", 1},
        {"fullwidth digits compare as units", u"a１０", u"a２", -1},
        {"a surrogate pair by its units, before U+FF21", u"😀", u"Ａ", -1},
        {"surrogate pairs differing in the low unit", u"a😀", u"a😁", -1},
        {"two empty names", u"", u"", 0},
        {"the empty name first", u"", u"a", -1},
        {"the empty name before zero", u"", u"0", -1},
        {"a prefix first", u"abc", u"abcd", -1},
        {"a digit run at the end before a longer name", u"a1", u"a1.txt", -1},
        {"a run at the end before the same run and more", u"img10", u"img10a", -1},
        {"ending first outweighs leading zeros", u"a12", u"a0012b", -1},
        {"a larger run at the end after a smaller one and more", u"a10", u"a9z", 1},
        {"a zero after the end", u"a0", u"a", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(sign(compare_natural(c.a, c.b)), c.expected);
        EXPECT_EQ(sign(compare_natural(c.b, c.a)), -c.expected);
    }
}

// Awkward names, in the order the rule gives them, worked out by hand.
const std::u16string_view kSorted[] = {
    u"",
    u" a",  // 0x20
    u"-a",  // 0x2D
    u".a",  // 0x2E, still before the digits
    u"0",
    u"00",  // equal to 0; the shorter units first
    u"1",      u"9",      u"10",        u"20240101123456",
    u"_a",  // 0x5F, after the digits
    u"a",      u"a001",   u"a01",       u"a1",
    u"a1b",    u"a2",     u"a10",
    u"B",  // as b
    u"IMG",    u"Img",    u"img",       u"img2",
    u"img010", u"img10",  u"img10.jpg", u"z",
    u"照片2",  u"照片10",
    u"😀",   // D83D DE00
    u"１",  // FF11
};

TEST(NaturalOrder, SortsTheAwkwardNamesAsWrittenOut) {
    const std::vector<std::u16string_view> expected(std::begin(kSorted), std::end(kSorted));
    std::vector<std::u16string_view> names(expected.rbegin(), expected.rend());
    auto less = [](std::u16string_view a, std::u16string_view b) {
        return compare_natural(a, b) < 0;
    };
    std::sort(names.begin(), names.end(), less);
    EXPECT_EQ(names, expected) << "from the reverse order";
    // A fixed seed: the same orders on every run, whatever the order.
    std::mt19937 random(20240101);
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        std::shuffle(names.begin(), names.end(), random);
        std::sort(names.begin(), names.end(), less);
        EXPECT_EQ(names, expected);
    }
}

TEST(NaturalOrder, EveryPairAgreesWithTheWrittenOrder) {
    const std::size_t count = std::size(kSorted);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = 0; j < count; ++j) {
            SCOPED_TRACE(shown(kSorted[i]) + " against " + shown(kSorted[j]));
            const int expected = i < j ? -1 : i > j ? 1 : 0;
            EXPECT_EQ(sign(compare_natural(kSorted[i], kSorted[j])), expected);
            EXPECT_EQ(sign(compare_natural(kSorted[i], kSorted[j])),
                      -sign(compare_natural(kSorted[j], kSorted[i])));
        }
    }
}

TEST(NaturalOrder, TransitiveOverEveryTriple) {
    int failures = 0;
    for (std::u16string_view a : kSorted) {
        for (std::u16string_view b : kSorted) {
            for (std::u16string_view c : kSorted) {
                const int ab = sign(compare_natural(a, b)), bc = sign(compare_natural(b, c));
                if (ab != bc || ab == 0) continue;
                // a < b < c gives a < c; a > b > c gives a > c.
                if (sign(compare_natural(a, c)) != ab && ++failures <= 10)
                    ADD_FAILURE() << "not transitive: " << shown(a) << ", " << shown(b) << ", "
                                  << shown(c);
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace velmora
