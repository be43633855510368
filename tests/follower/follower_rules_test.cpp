// The follower's alerts for rules: patterns and case-insensitive entries, matched in new lines
// as they arrive over several reads.
#include <string>
#include <vector>

#include "follower_fixture.h"

namespace quorv {
namespace {

using namespace std::string_literals;

TWatchRule Rule(std::string name, std::string match, bool regex, bool matchCase = true) {
  TWatchRule rule;
  rule.Name = std::move(name);
  rule.Match = std::move(match);
  rule.Regex = regex;
  rule.MatchCase = matchCase;
  return rule;
}

class FollowerRulesTest : public FollowerTest {
protected:
  void Follow(TWatchList list) {
    FFollower.SetWatchList(std::move(list));
    Write("");
    FFollower.OpenFile(FPath);
  }
  void Poll(const std::string& bytes) {
    AppendBytes(bytes);
    FFollower.PollTick();
  }
};

// A line completed over two reads: an entry the first part already matched raises nothing
// more; a pattern or a phrase that only the completed line holds raises at completion, once.
TEST_F(FollowerRulesTest, LineCompletedOverTwoReadsAlertsOncePerEntry) {
  Follow({Rule("start", "^disk", true), Rule("full", "disk .* full$", true), PhraseRule("ERROR"),
          Rule("every", "", false)});
  Poll("disk on /var ERR");
  EXPECT_EQ(FWindow.Raised, (std::vector<TAlert>{{0, 0}, {0, 3}}));
  Poll("OR is full");
  EXPECT_EQ(FWindow.Raised, (std::vector<TAlert>{{0, 0}, {0, 3}, {0, 1}, {0, 2}}));
  Poll("\n");
  EXPECT_EQ(FWindow.Alerts, 4);
  Poll("disk is full\n");
  EXPECT_EQ(FWindow.Raised.size(), 7u);
  EXPECT_EQ(FWindow.View(), (TLines{"disk on /var ERROR is full", "disk is full"}));
}

// A NUL gap splits a line: nothing matches across it.
TEST_F(FollowerRulesTest, NothingMatchesAcrossANulGap) {
  Follow({Rule("pattern", "disk.*full", true), PhraseRule("disk full"),
          Rule("folded", "DISK FULL", false, false)});
  Poll("disk\0\0\0full\n"s);
  Poll("disk \0 full\n"s);
  EXPECT_EQ(FWindow.Alerts, 0);
}

TEST_F(FollowerRulesTest, CaseInsensitiveRulesAlert) {
  Follow({Rule("error", "error", false, false), Rule("warning", "warn(ing)?:", true, false),
          PhraseRule("error")});
  Poll("ERROR: one\nWarning: two\n");
  EXPECT_EQ(FWindow.Raised, (std::vector<TAlert>{{0, 0}, {1, 1}}));
}

// A pattern that makes a backtracking engine run for ages against a long line: the poll ends.
TEST_F(FollowerRulesTest, NestedRepetitionAgainstALongLineEnds) {
  Follow({Rule("nested", "(a+)+$", true)});
  Poll(std::string(std::size_t{1} << 20, 'a') + "b\n");
  EXPECT_EQ(FWindow.Alerts, 0);
  Poll("aaa\n");
  EXPECT_EQ(FWindow.Raised, (std::vector<TAlert>{{1, 0}}));
}

}  // namespace
}  // namespace quorv
