// A reload that finds the file still beginning with the same first line is a rewrite of the
// text followed (an editor's save, sed -i): only matching lines that text did not hold alert.
// Any other reload is a new log, whose matching lines all alert.

#include <algorithm>
#include <cctype>
#include <ostream>

#include "follower_fixture.h"

namespace quorv {
namespace {

// How the new text comes to stand at the followed path.
enum class TReplace {
  Rename,    // written to a file beside it and renamed over it (sed -i, most editors' saves)
  InPlace,   // the same file cut and written again (an editor that writes in place)
  Rotate,    // the log renamed away and a new one created (logrotate's create)
  Truncate,  // the log copied away and cut to nothing, then written again (copytruncate)
};

struct TRewriteCase {
  const char* Name;
  TReplace How;
  const char* Text;
  std::vector<TAlert> Alerts;
};

std::ostream& operator<<(std::ostream& out, const TRewriteCase& c) { return out << c.Name; }

TLines SplitLines(std::string_view text) {
  TLines lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

class RewriteFixture : public FollowerTest {
protected:
  void Replace(TReplace how, const std::string& text) {
    switch (how) {
      case TReplace::Rename:
        Write(text, FPath + ".tmp");
#ifdef _WIN32
        // Windows replaces no file that is open, even for deletion: the save moves it away.
        fs::rename(FPath, FPath + ".saved" + std::to_string(++FSaves));
#endif
        fs::rename(FPath + ".tmp", FPath);
        break;
      case TReplace::InPlace:
        Write(text);
        break;
      case TReplace::Rotate:
        fs::rename(FPath, FPath + ".1");
        Write(text);
        break;
      case TReplace::Truncate:
        fs::copy_file(FPath, FPath + ".1");
        fs::resize_file(FPath, 0);
        AppendBytes(text);
        break;
    }
  }

  int FSaves = 0;
};

class RewriteTest : public RewriteFixture, public ::testing::WithParamInterface<TRewriteCase> {};

constexpr char KBefore[] =
    "log begun 10:00\n"
    "a ERR one\n"
    "b ok\n"
    "c ERR two disk\n"
    "c ERR two disk\n"
    "d ERR three\n";

TEST_P(RewriteTest, AlertsOnlyForMatchingLinesTheTextBeforeDidNotHold) {
  const TRewriteCase& c = GetParam();
  Watch({"ERR", "disk"});
  Write(KBefore);
  FFollower.OpenFile(FPath);
  Replace(c.How, c.Text);
  FFollower.PollTick();
  EXPECT_EQ(FWindow.View(), SplitLines(c.Text));
  EXPECT_EQ(FWindow.Raised, c.Alerts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RewriteTest,
    ::testing::Values(
        TRewriteCase{"sed changes a plain line into a matching one",
                     TReplace::Rename,
                     "log begun 10:00\na ERR one\nb ERR now\nc ERR two disk\nc ERR two disk\n"
                     "d ERR three\n",
                     {{2, 0}}},
        TRewriteCase{"sed changes a matching line",
                     TReplace::Rename,
                     "log begun 10:00\na ERR uno\nb ok\nc ERR two disk\nc ERR two disk\n"
                     "d ERR three\n",
                     {{1, 0}}},
        TRewriteCase{"sed adds a matching line",
                     TReplace::Rename,
                     "log begun 10:00\na ERR one\nnew ERR disk\nb ok\nc ERR two disk\n"
                     "c ERR two disk\nd ERR three\n",
                     {{2, 0}, {2, 1}}},
        TRewriteCase{"sed removes a matching line",
                     TReplace::Rename,
                     "log begun 10:00\nb ok\nc ERR two disk\nc ERR two disk\nd ERR three\n",
                     {}},
        TRewriteCase{"a line held twice now stands three times",
                     TReplace::Rename,
                     "log begun 10:00\na ERR one\nc ERR two disk\nb ok\nc ERR two disk\n"
                     "c ERR two disk\nd ERR three\n",
                     {{5, 0}, {5, 1}}},
        TRewriteCase{"an editor's save in place",
                     TReplace::InPlace,
                     "log begun 10:00\na ERR one\nb ok\nd ERR three\ne ERR four\n",
                     {{4, 0}}},
        TRewriteCase{"an unfinished last line",
                     TReplace::InPlace,
                     "log begun 10:00\na ERR one\nd ERR three\ne ERR",
                     {{3, 0}}},
        TRewriteCase{"rotation to a log begun later",
                     TReplace::Rotate,
                     "log begun 11:00\na ERR one\nb ok\n",
                     {{1, 0}}},
        TRewriteCase{
            "copytruncate", TReplace::Truncate, "a ERR one\nd ERR three\n", {{0, 0}, {1, 0}}},
        TRewriteCase{"rotation to an empty log", TReplace::Rotate, "", {}}),
    [](const ::testing::TestParamInfo<TRewriteCase>& row) {
      std::string name;
      for (const char* p = row.param.Name; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      }
      return name;
    });

// The text before is what the last read left: lines appended since the load count, an
// unfinished last line with them, and a text whose first line was unfinished is no rewrite.
TEST_F(RewriteFixture, RewriteComparesWithTheTextAsTheLastReadLeftIt) {
  Watch({"ERR"});
  Write("log begun 10:00\na ERR\n");
  FFollower.OpenFile(FPath);
  AppendBytes("b ERR\nc ERR half");
  FFollower.PollTick();
  ASSERT_EQ(FWindow.Alerts, 2);
  Replace(TReplace::Rename, "log begun 10:00\na ERR\nb ERR\nc ERR half\nnew ERR\n");
  FFollower.PollTick();
  EXPECT_EQ(FWindow.Raised.back(), (TAlert{4, 0}));
  EXPECT_EQ(FWindow.Alerts, 3);

  Replace(TReplace::Rename, "log beg");  // the first line still unfinished
  FFollower.PollTick();
  Replace(TReplace::Rename, "log begun 10:00\na ERR\n");
  FFollower.PollTick();
  EXPECT_EQ(FWindow.Alerts, 4);
}

// Lines the first load brought were tallied although they did not alert.
TEST_F(RewriteFixture, RewriteOfTheTextFirstLoadedAlertsNothingItHeld) {
  Watch({"ERR"});
  Write("head\nERR a\nERR b\n");
  FFollower.OpenFile(FPath);
  Replace(TReplace::Rename, "head\nERR b\nERR a\n");  // lines swapped
  FFollower.PollTick();
  EXPECT_EQ(FWindow.Alerts, 0);
  EXPECT_EQ(FWindow.View(), (TLines{"head", "ERR b", "ERR a"}));
}

// A text tallied by other phrases cannot tell which lines it held: its reload is a new log.
TEST_F(RewriteFixture, RewriteAfterTheWatchWordsChangedAlertsAsANewLog) {
  Watch({"ERR", "disk"});
  Write("head\nERR a\nWARN b\n");
  FFollower.OpenFile(FPath);
  Watch({"ERR", "WARN"});
  Replace(TReplace::Rename, "head\nERR a\nWARN b\nERR c\n");
  FFollower.PollTick();
  EXPECT_EQ(FWindow.Alerts, 3);
}

}  // namespace
}  // namespace quorv
