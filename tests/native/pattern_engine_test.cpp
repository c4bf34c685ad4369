// The one engine behind replace's patterns: PCRE2's interpreter, with the
// limits the README states. Its JIT is not built, so the preview and the run
// can never be decided by two engines that count their limits differently.
#include <gtest/gtest.h>
#include <pcre2.h>

#include <string>

#include "core/pattern.h"

namespace velmora {
namespace {

TEST(PatternEngine, OnlyTheInterpreterIsBuilt) {
    uint32_t jit = 1;
    ASSERT_GE(pcre2_config_16(PCRE2_CONFIG_JIT, &jit), 0);
    EXPECT_EQ(jit, 0u) << "a JIT would count the limits its own way";
    uint32_t unicode = 0;
    pcre2_config_16(PCRE2_CONFIG_UNICODE, &unicode);
    EXPECT_EQ(unicode, 1u);
}

TEST(PatternEngine, TheLimitsAreTheStatedOnes) {
    PatternLimits limits = pattern_limits();
    EXPECT_EQ(limits.match_steps, 100000u);
    EXPECT_EQ(limits.depth, 10000u);
    EXPECT_EQ(limits.heap_kib, 4096u);
}

// The same name reaches the limits every time, and a name just short of
// them never does: steps, not time, decide.
TEST(PatternEngine, TheLimitsDecideTheSameEveryTime) {
    PatternError error;
    std::unique_ptr<Pattern> pattern = compile_pattern(u"(a+)+$", {true, false, false}, error);
    ASSERT_TRUE(pattern) << error.message;
    const std::u16string worst = std::u16string(40, u'a') + u"b";
    const std::u16string mild = std::u16string(8, u'a') + u"b";
    std::u16string out;
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(pattern->replace(worst, u"x", out), Pattern::Result::limit);
        EXPECT_EQ(pattern->replace(mild, u"x", out), Pattern::Result::no_match);
    }
}

// The depth of backtracking is bounded apart from the steps: a group
// repeated over 5,000 a's goes deeper than 10,000 in a few thousand steps
// (PCRE2's own default would let it match).
TEST(PatternEngine, TheDepthIsBoundedApartFromTheSteps) {
    PatternError error;
    std::unique_ptr<Pattern> pattern = compile_pattern(u"^(a)*$", {true, false, false}, error);
    ASSERT_TRUE(pattern) << error.message;
    std::u16string out;
    EXPECT_EQ(pattern->replace(std::u16string(5000, u'a'), u"x", out), Pattern::Result::limit);
    EXPECT_EQ(pattern->replace(std::u16string(255, u'a'), u"x", out), Pattern::Result::replaced);
    EXPECT_EQ(out, u"x");
}

}  // namespace
}  // namespace velmora
