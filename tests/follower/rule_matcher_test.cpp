#include "follower/rule_matcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace quorv {
namespace {

TWatchRule Rule(std::string match, bool regex, bool matchCase = true) {
  TWatchRule rule;
  rule.Name = "rule";
  rule.Match = std::move(match);
  rule.Regex = regex;
  rule.MatchCase = matchCase;
  return rule;
}

TWatchRule Pattern(std::string match, bool matchCase = true) {
  return Rule(std::move(match), true, matchCase);
}
TWatchRule Plain(std::string match, bool matchCase = true) {
  return Rule(std::move(match), false, matchCase);
}

// Whether `rule`, alone in a list, matches `line`: as a scanner fed the line in two pieces
// reports it, and as Occurrences finds it (unless the rule matches every line, which has no
// occurrence); the two must agree.
bool Matches(const TWatchRule& rule, const std::string& line) {
  const TRuleMatcher matcher(TWatchList{rule});
  TRuleScanner scanner(matcher);
  scanner.BeginLine();
  scanner.Feed(std::string_view(line).substr(0, line.size() / 2));
  scanner.Feed(std::string_view(line).substr(line.size() / 2));
  std::vector<std::uint32_t> found;
  scanner.Report(found);
  bool occurs = false;
  matcher.Occurrences(line, [&](std::uint32_t, std::size_t, std::size_t) { occurs = true; });
  if (!rule.Match.empty()) {
    EXPECT_EQ(occurs, !found.empty()) << "occurrences disagree";
  }
  EXPECT_EQ(scanner.Holds(), !found.empty());
  return !found.empty();
}

struct TRuleCase {
  const char* Name;
  TWatchRule Rule;
  std::string Line;
  bool Matched;
};

void PrintTo(const TRuleCase& c, std::ostream* out) { *out << c.Name; }

class RuleTableTest : public ::testing::TestWithParam<TRuleCase> {};

TEST_P(RuleTableTest, MatchesAsItsOptionsSay) {
  const TRuleCase& c = GetParam();
  EXPECT_EQ(Matches(c.Rule, c.Line), c.Matched);
}

// CP932 bytes: 表示 (its first trail byte is '\'), and ｴﾗｰ in half-width katakana.
const std::string KCp932Show = "\x95\x5c\x8e\xa6";
const std::string KCp932Error = "\xb4\xd7\xb0";

INSTANTIATE_TEST_SUITE_P(
    Rules, RuleTableTest,
    ::testing::Values(
        TRuleCase{"PlainIsCaseSensitive", Plain("ERROR"), "an error here", false},
        TRuleCase{"PlainFoundInside", Plain("ERROR"), "xERRORx", true},
        TRuleCase{"PlainIgnoringAsciiCase", Plain("ErRoR", false), "an error here", true},
        TRuleCase{"PlainIgnoringCaseKeepsOtherBytes", Plain("err!", false), "ERR?", false},
        TRuleCase{"PlainTakesRegexBytesLiterally", Plain("a.c"), "abc", false},
        TRuleCase{"PlainWithRegexBytesFound", Plain("a.c[1]"), "xa.c[1]", true},
        TRuleCase{"PlainUtf8IgnoringCase", Plain("\xc3\x89t\xc3\xa9", false),
                  "un \xc3\xa9t\xc3\xa9", true},
        TRuleCase{"RegexAlternation", Pattern("disk (full|quota exceeded)"), "disk quota exceeded",
                  true},
        TRuleCase{"RegexRepetition", Pattern("took [0-9]{4,} ms"), "took 999 ms", false},
        TRuleCase{"RegexRepetitionFound", Pattern("took [0-9]{4,} ms"), "took 12345 ms", true},
        TRuleCase{"RegexIsCaseSensitive", Pattern("status 5[0-9]{2}"), "STATUS 503", false},
        TRuleCase{"RegexIgnoringCase", Pattern("status 5[0-9]{2}", false), "STATUS 503", true},
        TRuleCase{"RegexUtf8IgnoringCase", Pattern("\xc3\x89t\xc3\xa9", false),
                  "\xc3\xa9t\xc3\xa9 chaud", true},
        TRuleCase{"RegexUtf8Dot", Pattern("^.$"), "\xc3\xa9", true},
        TRuleCase{"RegexStartAnchor", Pattern("^ERROR"), "x ERROR", false},
        TRuleCase{"RegexStartAnchorFound", Pattern("^ERROR"), "ERROR x", true},
        TRuleCase{"RegexEndAnchor", Pattern("done$"), "done now", false},
        TRuleCase{"RegexEndAnchorFound", Pattern("done$"), "all done", true},
        TRuleCase{"Cp932PhraseMatchesItsBytes", Plain(KCp932Error), "x" + KCp932Error + "x", true},
        TRuleCase{"Cp932TrailBackslash", Plain("\\"), KCp932Show, true},
        TRuleCase{"Latin1PatternOverCp932Bytes", Pattern(KCp932Error + "[0-9]+"),
                  "x" + KCp932Error + "42", true},
        TRuleCase{"Latin1PatternDotIsOneByte", Pattern("^\x95..\xa6$"), KCp932Show, true},
        TRuleCase{"EmptyRuleMatchesEveryLine", Plain(""), "anything", true},
        TRuleCase{"EmptyRuleMatchesAnEmptyLine", Plain(""), "", true},
        TRuleCase{"EmptyPhraseNeverMatches", PhraseRule(""), "anything", false},
        TRuleCase{"BadPatternNeverMatches", Pattern("(unclosed"), "(unclosed", false},
        TRuleCase{"PatternWithoutLiteralsRuns", Pattern("[0-9]+"), "a 7 b", true}));

// Occurrences give each entry's place: a plain entry every occurrence, overlapping ones too; a
// pattern its leftmost non-overlapping non-empty matches.
TEST(RuleMatcherTest, OccurrencesByEntry) {
  const TWatchList list{PhraseRule("aa"), Pattern("b+"), Plain("AB", false), Pattern("x*"),
                        Plain("")};
  const TRuleMatcher matcher(list);
  std::vector<std::tuple<std::uint32_t, std::size_t, std::size_t>> found;
  matcher.Occurrences("aaab bb", [&](std::uint32_t rule, std::size_t begin, std::size_t end) {
    found.emplace_back(rule, begin, end);
  });
  std::sort(found.begin(), found.end());
  using T = std::tuple<std::uint32_t, std::size_t, std::size_t>;
  EXPECT_EQ(found, (std::vector<T>{{0, 0, 2}, {0, 1, 3}, {1, 3, 4}, {1, 5, 7}, {2, 2, 4}}));
  EXPECT_EQ(matcher.Count(), 5u);
  EXPECT_FALSE(matcher.Empty());
  EXPECT_TRUE(TRuleMatcher(TWatchList{PhraseRule(""), Pattern("(")}).Empty());
}

// A pattern is judged on the line's bytes so far when Report is called: a match that needs the
// later piece is reported then, once; an entry reported for the part is not reported again.
TEST(RuleMatcherTest, ScannerJudgesPatternsOnTheLineSoFar) {
  const TWatchList list{Pattern("disk .*full"), PhraseRule("disk"), Pattern("^[a-z ]+$")};
  const TRuleMatcher matcher(list);
  TRuleScanner scanner(matcher);
  std::vector<std::uint32_t> found;
  scanner.BeginLine();
  scanner.Feed("disk is");
  scanner.Report(found);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::uint32_t>{1, 2}));
  found.clear();
  scanner.Feed(" now full: 9");
  scanner.Report(found);
  EXPECT_EQ(found, std::vector<std::uint32_t>{0});
  found.clear();
  scanner.BeginLine();
  scanner.Feed("full disk");
  scanner.Report(found);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::uint32_t>{1, 2}));
}

// Many patterns share one prefilter: each line is found by exactly the patterns it matches,
// those with required literals and those without.
TEST(RuleMatcherTest, ManyPatternsEachFoundByItsOwnLines) {
  TWatchList list;
  for (int i = 0; i < 100; ++i) {
    list.push_back(Pattern("code" + std::to_string(i) + "x[0-9]+", i % 2 != 0));
  }
  list.push_back(Pattern("^[0-9]+$"));
  const TRuleMatcher matcher(list);
  TRuleScanner scanner(matcher);
  for (std::uint32_t i = 0; i < 100; ++i) {
    std::vector<std::uint32_t> found;
    scanner.BeginLine();
    scanner.Feed((i % 2 == 0 ? "CODE" : "code") + std::to_string(i) + "x7");
    scanner.Report(found);
    EXPECT_EQ(found, std::vector<std::uint32_t>{i});
  }
  std::vector<std::uint32_t> found;
  scanner.BeginLine();
  scanner.Feed("12345");
  scanner.Report(found);
  EXPECT_EQ(found, std::vector<std::uint32_t>{100});
}

}  // namespace
}  // namespace quorv
