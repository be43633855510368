/*
 * Checks the phrase scanner against a brute-force model. Both sides reduce a set of phrases and
 * lines to the same shape, a list of (line, phrase) index pairs, so a test passes only if the two
 * lists are equal element by element. The scanner side builds one matcher from the phrases and
 * reuses one scanner for all lines, starting each line, feeding it and then collecting its hits.
 * Hand-picked cases, small random sets and one very large set go through this comparison; the last
 * test drives the scanner directly, feeding a line in pieces.
 */
#include "follower/rule_matcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace quorv {
namespace {

using TPairs = std::vector<std::pair<std::size_t, std::uint32_t>>;  // (line, phrase)

TLineBuffer BufferOf(const std::vector<std::string>& lines) {
  TLineBuffer buffer;
  for (const auto& line : lines) buffer.Add(line);
  return buffer;
}

// The rule itself: every (line, phrase) pair where the non-empty phrase occurs in the line.
TPairs Pairwise(const std::vector<std::string>& lines, const std::vector<std::string>& phrases) {
  TPairs pairs;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    for (std::size_t p = 0; p < phrases.size(); ++p) {
      // std::string::find returns 0 for an empty phrase, so without the first check an empty
      // phrase would count as a hit in every line.
      if (!phrases[p].empty() && lines[l].find(phrases[p]) != std::string::npos) {
        pairs.emplace_back(l, static_cast<std::uint32_t>(p));
      }
    }
  }
  return pairs;
}

TPairs Scanned(const std::vector<std::string>& lines, const std::vector<std::string>& phrases) {
  const TRuleMatcher matcher(PhraseList(BufferOf(phrases)));
  TRuleScanner scanner(matcher);
  TPairs pairs;
  std::vector<std::uint32_t> found;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    found.clear();
    scanner.BeginLine();
    scanner.Feed(lines[l]);
    scanner.Report(found);
    // Pairwise lists the phrases of a line in ascending order and the vectors are compared in
    // order, so hits are sorted first. Duplicates are kept: a phrase reported twice for one line
    // fails the comparison.
    std::sort(found.begin(), found.end());
    for (const auto p : found) pairs.emplace_back(l, p);
  }
  return pairs;
}

struct TMatchCase {
  // Becomes part of the test's name, so it must be unique among the cases and hold only letters,
  // digits and underscores.
  const char* Name;
  std::vector<std::string> Phrases;
  std::vector<std::string> Lines;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of a dump
// of the struct's bytes.
void PrintTo(const TMatchCase& c, std::ostream* out) { *out << c.Name; }

class MatchRuleTest : public ::testing::TestWithParam<TMatchCase> {};

TEST_P(MatchRuleTest, RaisesExactlyThePairwiseAlerts) {
  const TMatchCase& c = GetParam();
  EXPECT_EQ(Scanned(c.Lines, c.Phrases), Pairwise(c.Lines, c.Phrases));
}

// In Overlapping, for example, "ababab" holds all three phrases, "xbabx" only "bab" and "ab" none,
// which gives (0,0), (0,1), (0,2), (1,1).
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchRuleTest,
    ::testing::Values(
        TMatchCase{"Overlapping", {"abab", "bab", "aba"}, {"ababab", "xbabx", "ab"}},
        TMatchCase{"PrefixOfAnother", {"ERR", "ERROR", "E"}, {"ERROR: x", "ERR", "e", "RRE"}},
        TMatchCase{"SuffixOfAnother", {"timeout", "out"}, {"timeout", "shout", "outtime"}},
        TMatchCase{"Repeated", {"x", "x", "y", "x"}, {"x", "xy", "zzz"}},
        TMatchCase{"EmptyNeverMatches", {"", "a", ""}, {"", "a", "b"}},
        TMatchCase{"CaseSensitive", {"Error"}, {"error", "ERROR", "Error"}},
        TMatchCase{"HighBytes",
                   {"\xe8\xad\xa6\xe5\x91\x8a", "\xff\x80"},
                   {"\xe8\xad\xa6\xe5\x91\x8a: disk", "\xff\x80\xff", "\xe8\xad"}},
        // CP932: 0x82 0xA0 and 0x82 0xA2 are two characters; 0xA0 0x82 spans their boundary.
        TMatchCase{"AcrossDoubleByteCharacter", {"\xa0\x82"}, {"\x82\xa0\x82\xa2", "\x82\xa2"}},
        TMatchCase{"WholeLinePhrase", {"  indented warn", "a=b"}, {"  indented warn!", "x a=b y"}}),
    [](const auto& row) { return std::string(row.param.Name); });

// Random phrase sets over a small alphabet hit every overlap shape; the large set with all
// byte values is past the dense table's size and exercises the sparse walk.
TEST(PhraseMatcherTest, AgreesWithPairwiseRuleOnRandomSets) {
  std::mt19937 random(7);
  auto text = [&](std::size_t maxLength, int alphabet) {
    std::string s(random() % (maxLength + 1), ' ');
    for (char& c : s)
      c = static_cast<char>('a' + static_cast<int>(random() % static_cast<unsigned>(alphabet)));
    return s;
  };
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> phrases(1 + random() % 12);
    // Lengths run from 0 to 5 over three letters, so empty and repeated phrases turn up as well.
    for (auto& p : phrases) p = text(5, 3);
    std::vector<std::string> lines(20);
    for (auto& l : lines) l = text(30, 3);
    ASSERT_EQ(Scanned(lines, phrases), Pairwise(lines, phrases)) << "round " << round;
  }
}

TEST(PhraseMatcherTest, LargeSetOfAllByteValuesAgreesWithPairwiseRule) {
  std::mt19937 random(11);
  // Every byte a line can hold: anything but the NUL and the line ends that split lines.
  const auto lineByte = [&random] {
    for (;;) {
      const char c = static_cast<char>(random() % 256);
      if (c != '\0' && c != '\r' && c != '\n') return c;
    }
  };
  // More than 65536 phrases, so an index cut to 16 bits would show: 69999 would come back as 4463.
  std::vector<std::string> phrases(70000);
  for (auto& p : phrases) {
    p.resize(4);
    for (char& c : p) c = lineByte();
  }
  phrases[12345] = "needle";
  std::vector<std::string> lines(200);
  for (auto& l : lines) {
    l.resize(300);
    for (char& c : l) c = lineByte();
  }
  lines[7] += "a needle here";
  // Random lines hit random four-byte phrases only about once in the whole run, so sure hits are
  // planted, here two phrases back to back.
  lines[9] = phrases[42] + phrases[69999];
  EXPECT_EQ(Scanned(lines, phrases), Pairwise(lines, phrases));
}

TEST(PhraseMatcherTest, LineFedInPiecesReportsEachPhraseOnce) {
  const TRuleMatcher matcher(PhraseList(BufferOf({"abc", "cd", "b"})));
  TRuleScanner scanner(matcher);
  std::vector<std::uint32_t> found;
  scanner.BeginLine();
  scanner.Feed("xab");
  scanner.Report(found);
  EXPECT_EQ(found, std::vector<std::uint32_t>{2});
  found.clear();
  // No BeginLine comes before this, so the scanner carries on with the same line, "xabcdab" in
  // total.
  scanner.Feed("cdab");  // abc and cd straddle the pieces; b is not new
  scanner.Report(found);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::uint32_t>{0, 1}));
}

}  // namespace
}  // namespace quorv
