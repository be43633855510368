#include "watch/rule_pattern.h"

#include <gtest/gtest.h>

namespace quorv {
namespace {

TWatchRule RegexRule(std::string pattern) {
  TWatchRule rule;
  rule.Name = "r";
  rule.Match = std::move(pattern);
  rule.Regex = true;
  return rule;
}

struct TFaultCase {
  const char* Pattern;
  std::size_t Position;
};

class PatternFaultTest : public testing::TestWithParam<TFaultCase> {};

// The position points where a user must look: the end for a group left open, the stray ')',
// the start of a bad escape or range.
TEST_P(PatternFaultTest, PointsAtTheFault) {
  const std::optional<TPatternError> error = CheckRulePattern(RegexRule(GetParam().Pattern));
  ASSERT_TRUE(error.has_value());
  EXPECT_FALSE(error->Message.empty());
  EXPECT_EQ(error->Position, GetParam().Position);
}

INSTANTIATE_TEST_SUITE_P(Faults, PatternFaultTest,
                         testing::Values(TFaultCase{"disk (full|quota", 16}, TFaultCase{"ab)c", 2},
                                         TFaultCase{"(a)[)]b)", 7}, TFaultCase{"x\\qy", 1},
                                         TFaultCase{"a[z-a]", 2}, TFaultCase{"ab**", 2}));

TEST(RulePatternTest, SoundPatternsAndPlainTextPass) {
  EXPECT_EQ(CheckRulePattern(RegexRule("took [0-9]{4,} ms")), std::nullopt);
  EXPECT_EQ(CheckRulePattern(RegexRule("(a+)+$")), std::nullopt);
  TWatchRule plain = PhraseRule("disk (full");
  EXPECT_EQ(CheckRulePattern(plain), std::nullopt);
  // A pattern in CP932 bytes compiles as bytes rather than failing as bad UTF-8.
  EXPECT_EQ(CheckRulePattern(RegexRule("\x83\x47\x83\x89.*")), std::nullopt);
}

}  // namespace
}  // namespace quorv
