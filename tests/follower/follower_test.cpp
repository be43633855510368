#include <sys/stat.h>

#include "follower_fixture.h"

namespace quorv {
namespace {

TEST_F(FollowerTest, LoadsWholeFileAndStartsFollowing) {
  Write("one\r\ntwo\nthree");
  FFollower.OpenFile(FPath);
  EXPECT_EQ(FWindow.View(), (TLines{"one", "two", "three"}));
  EXPECT_EQ(FFollower.LastSize(), 14u);
  EXPECT_EQ(FFollower.State(), TFollowState::Following);
  EXPECT_TRUE(FWindow.Timer);
  EXPECT_EQ(FWindow.Scrolls, 1);
  EXPECT_EQ(FWindow.Captions, 1);
}

TEST_F(FollowerTest, EmptyFileLoadsAsNoLinesAndIsPolled) {
  Write("");
  FFollower.OpenFile(FPath);
  EXPECT_EQ(FWindow.View(), TLines{});
  EXPECT_EQ(FFollower.LastSize(), 0u);
  EXPECT_TRUE(FWindow.Timer);
  AppendBytes("first\n");
  FFollower.PollTick();
  EXPECT_EQ(FWindow.View(), TLines{"first"});
}

TEST_F(FollowerTest, GrowthAppendsOnlyTheNewLines) {
  Write("a\n");
  FFollower.OpenFile(FPath);
  AppendBytes("b\nc\n");
  FFollower.PollTick();
  EXPECT_EQ(FWindow.View(), (TLines{"a", "b", "c"}));
  EXPECT_EQ(FWindow.Changed, std::vector<std::size_t>{1});
  EXPECT_EQ(FWindow.SetLinesCalls, 1);
  EXPECT_EQ(FFollower.LastSize(), 6u);
  FFollower.PollTick();  // nothing new
  EXPECT_EQ(FWindow.Changed.size(), 1u);
  EXPECT_EQ(FWindow.Scrolls, 2);
}

TEST_F(FollowerTest, ShrunkFileIsReloadedWhole) {
  Write("a\nb\nc\n");
  FFollower.OpenFile(FPath);
  Write("x\n");
  FFollower.PollTick();
  EXPECT_EQ(FWindow.View(), TLines{"x"});
  EXPECT_EQ(FFollower.LastSize(), 2u);
  EXPECT_EQ(FWindow.SetLinesCalls, 2);
}

TEST_F(FollowerTest, MissingFileIsPendingUntilItExists) {
  Write("old\n", (FDir / "old.log").string());
  FFollower.OpenFile((FDir / "old.log").string());
  FFollower.OpenFile(FPath);
  EXPECT_EQ(FFollower.State(), TFollowState::Pending);
  EXPECT_EQ(FWindow.View(), TLines{"old"});  // the earlier text stays on display
  EXPECT_EQ(FWindow.Captions, 2);
  FFollower.PollTick();
  EXPECT_EQ(FFollower.State(), TFollowState::Pending);
  Write("new\n");
  FFollower.PollTick();
  EXPECT_EQ(FFollower.State(), TFollowState::Following);
  EXPECT_EQ(FWindow.View(), TLines{"new"});
}

TEST_F(FollowerTest, FolderCountsAsMissing) {
  FFollower.OpenFile(FDir.string());
  EXPECT_EQ(FFollower.State(), TFollowState::Pending);
  EXPECT_TRUE(FWindow.Messages.empty());
}

TEST_F(FollowerTest, DeletedFileIsWaitedForAndRecreatedOneLoadedWhole) {
  Write("a\nb\n");
  FFollower.OpenFile(FPath);
  fs::remove(FPath);
  FFollower.PollTick();
  EXPECT_EQ(FWindow.View(), (TLines{"a", "b"}));
  EXPECT_EQ(FFollower.State(), TFollowState::Following);
  // Larger than before: a size-only follower would show only its bytes past the old size.
  Write("fresh 1\nfresh 2\n");
  FFollower.PollTick();
  EXPECT_EQ(FWindow.View(), (TLines{"fresh 1", "fresh 2"}));
}

TEST_F(FollowerTest, RotationByRenameLoadsTheNewFileWhole) {
  Write("old 1\n");
  FFollower.OpenFile(FPath);
  fs::rename(FPath, FPath + ".1");
  Write("new 1\nnew 2 is longer\n");
  FFollower.PollTick();
  EXPECT_EQ(FWindow.View(), (TLines{"new 1", "new 2 is longer"}));
}

TEST_F(FollowerTest, FileCutAndRegrownPastTheOldSizeIsReloaded) {
  Write("line 1\nline 2\n");
  FFollower.OpenFile(FPath);
  // Cut to nothing and written again in place, longer than before, between two polls.
  Write("other 1\nother 2\nother 3\n");
  FFollower.PollTick();
  EXPECT_EQ(FWindow.View(), (TLines{"other 1", "other 2", "other 3"}));
}

// copytruncate while a poll reads: the file is cut after the poll checked the bytes before
// the last size, and a busy writer has written past that size before the read gets there.
TEST_F(FollowerTest, FileCutAndRegrownDuringTheReadIsReloaded) {
  Watch({"new"});
  Write("old line 1\nold line 2\n");
  FFollower.OpenFile(FPath);
  AppendBytes("old line 3 is long enough to fill the sixty-four bytes kept of a tail\n");
  bool cut = false;
  FFiles.BeforeRead = [&](std::uint64_t offset) {
    if (cut || offset < FFollower.LastSize()) return;  // the check of the bytes before
    cut = true;
    Write(
        "new 1\nnew 2 of the text written since the cut, longer than the old one was\n"
        "new 3\nnew 4\n");
  };
  FFollower.PollTick();
  EXPECT_TRUE(cut);
  EXPECT_EQ(FWindow.View(),
            (TLines{"new 1", "new 2 of the text written since the cut, longer than the old one was",
                    "new 3", "new 4"}));
  EXPECT_EQ(FWindow.Alerts, 4);  // the new text, matched once, and nothing of the mixed read
  FFiles.BeforeRead = nullptr;
  AppendBytes("new 5\n");
  FFollower.PollTick();
  EXPECT_EQ(FWindow.View().back(), "new 5");
  EXPECT_EQ(FWindow.View().size(), 5u);
}

// logrotate's create renames the log and then creates a new one; a poll can fall in between.
TEST_F(FollowerTest, FileGoneBetweenProbeAndOpenIsMissingNotAFailure) {
  Write("a\n");
  FFollower.OpenFile(FPath);
  AppendBytes("b\n");
  FFiles.AfterProbe = [&] {
    FFiles.AfterProbe = nullptr;
    fs::rename(FPath, FPath + ".1");
  };
  FFollower.PollTick();  // the grown file is gone once measured: it is read through its handle
  EXPECT_EQ(FWindow.Messages, std::vector<std::string>{});
  EXPECT_EQ(FWindow.View(), (TLines{"a", "b"}));
  Write("fresh\n");
  bool renamed = false;
  FFiles.BeforeOpen = [&] {
    if (renamed) return;
    renamed = true;
    // Not over app.log.1, which the view still reads: Windows refuses to replace an open file.
    fs::rename(FPath, FPath + ".2");
  };
  FFollower.PollTick();  // the new file is gone when the reload opens it
  EXPECT_TRUE(renamed);
  EXPECT_EQ(FWindow.Messages, std::vector<std::string>{});
  EXPECT_EQ(FWindow.View(), (TLines{"a", "b"}));
  EXPECT_EQ(FFollower.State(), TFollowState::Pending);
  Write("fresh\n");
  FFollower.PollTick();
  EXPECT_EQ(FWindow.View(), TLines{"fresh"});
  EXPECT_EQ(FFollower.State(), TFollowState::Following);
}

TEST_F(FollowerTest, BytesAddedAfterTheProbeAreReadByTheNextPoll) {
  Write("a\n");
  FFollower.OpenFile(FPath);
  AppendBytes("b\n");
  FFiles.AfterProbe = [&] {
    AppendBytes("c\n");
    FFiles.AfterProbe = nullptr;
  };
  FFollower.PollTick();
  EXPECT_EQ(FWindow.View(), (TLines{"a", "b"}));
  FFollower.PollTick();
  EXPECT_EQ(FWindow.View(), (TLines{"a", "b", "c"}));
}

TEST_F(FollowerTest, LineWrittenInPiecesIsOneLine) {
  Watch({"ERROR", "disk"});
  Write("start\nER");
  FFollower.OpenFile(FPath);
  EXPECT_EQ(FWindow.View(), (TLines{"start", "ER"}));
  AppendBytes("ROR on disk\r");
  FFollower.PollTick();
  EXPECT_EQ(FWindow.View(), (TLines{"start", "ERROR on disk"}));
  EXPECT_EQ(FWindow.Changed, std::vector<std::size_t>{1});
  EXPECT_EQ(FWindow.Alerts, 2);  // the phrase that straddles the two pieces is found
  AppendBytes("\nnext\n");
  FFollower.PollTick();
  EXPECT_EQ(FWindow.View(), (TLines{"start", "ERROR on disk", "next"}));
  EXPECT_EQ(FWindow.Alerts, 2);
}

TEST_F(FollowerTest, CompletedLineAlertsOnlyForPhrasesNewToIt) {
  Watch({"alpha", "beta"});
  Write("");
  FFollower.OpenFile(FPath);
  AppendBytes("alpha ");
  FFollower.PollTick();
  EXPECT_EQ(FWindow.Alerts, 1);
  AppendBytes("alpha beta");
  FFollower.PollTick();
  EXPECT_EQ(FWindow.Alerts, 2);  // alpha already occurred in the piece matched before
  AppendBytes(" beta\n");
  FFollower.PollTick();
  EXPECT_EQ(FWindow.Alerts, 2);
  EXPECT_EQ(FWindow.View(), TLines{"alpha alpha beta beta"});
}

TEST_F(FollowerTest, AlertsOncePerLineAndPhrase) {
  Watch({"ERR", "disk", "ERR", ""});
  Write("");
  FFollower.OpenFile(FPath);
  AppendBytes("ERR ERR\nok\ndisk ERR\nERR\n");
  FFollower.PollTick();
  // Line 1: ERR listed twice -> 2; line 3: disk + ERR twice -> 3; line 4: 2. Empty never matches.
  EXPECT_EQ(FWindow.Alerts, 7);
}

TEST_F(FollowerTest, EmptyWatchListRaisesNothing) {
  Write("");
  FFollower.OpenFile(FPath);
  AppendBytes("ERROR\n");
  FFollower.PollTick();
  EXPECT_EQ(FWindow.Alerts, 0);
  Watch({"ERROR"});
  FFollower.ClearWatchList();
  AppendBytes("ERROR\n");
  FFollower.PollTick();
  EXPECT_EQ(FWindow.Alerts, 0);
}

// The matcher the follower lends out (the view marks lines with it) is the one its reads match
// with: null while no phrase can match, one object while the list stands.
TEST_F(FollowerTest, ActiveMatcherIsTheWatchListsOwn) {
  EXPECT_EQ(FFollower.ActiveMatcher(), nullptr);
  Watch({"", ""});
  EXPECT_EQ(FFollower.ActiveMatcher(), nullptr);
  Watch({"ERROR"});
  const std::shared_ptr<const TRuleMatcher> matcher = FFollower.ActiveMatcher();
  ASSERT_NE(matcher, nullptr);
  Write("");
  FFollower.OpenFile(FPath);
  AppendBytes("ERROR\n");
  FFollower.PollTick();
  EXPECT_EQ(FWindow.Alerts, 1);
  EXPECT_EQ(FFollower.ActiveMatcher(), matcher);
  Watch({"disk"});
  EXPECT_NE(FFollower.ActiveMatcher(), matcher);
  FFollower.ClearWatchList();
  EXPECT_EQ(FFollower.ActiveMatcher(), nullptr);
}

// A poll that loads a file whole brings text nobody has seen: a rotated log's new lines, a file
// that came into existence. It is matched like appended lines; the unfinished last line goes on
// from what was matched.
TEST_F(FollowerTest, LinesAPollLoadsWholeAreMatched) {
  Watch({"ERROR"});
  FFollower.OpenFile(FPath);  // pending
  Write("ERROR 1\nok\n");
  FFollower.PollTick();
  EXPECT_EQ(FWindow.Alerts, 1);
  fs::rename(FPath, FPath + ".1");
  Write("ERROR 2\nERROR 3 ERR");
  FFollower.PollTick();
  EXPECT_EQ(FWindow.Alerts, 3);
  AppendBytes("OR\n");
  FFollower.PollTick();
  EXPECT_EQ(FWindow.Alerts, 3);
  Write("ERROR 4\n");  // cut shorter
  FFollower.PollTick();
  EXPECT_EQ(FWindow.Alerts, 4);
  EXPECT_EQ(FWindow.View(), TLines{"ERROR 4"});
}

TEST_F(FollowerTest, FileOpenedWhileAnotherIsPendingIsLoadedOnce) {
  Watch({"ERROR"});
  FFollower.OpenFile((FDir / "missing.log").string());
  EXPECT_EQ(FFollower.State(), TFollowState::Pending);
  Write("ERROR before\n");
  FFollower.OpenFile(FPath);
  EXPECT_EQ(FFollower.State(), TFollowState::Following);
  FFollower.PollTick();
  EXPECT_EQ(FWindow.SetLinesCalls, 1);
  EXPECT_EQ(FWindow.Alerts, 0);
}

TEST_F(FollowerTest, LoadedTextIsNotMatched) {
  Watch({"ERROR"});
  Write("ERROR at start\n");
  FFollower.OpenFile(FPath);
  EXPECT_EQ(FWindow.Alerts, 0);
}

TEST_F(FollowerTest, OpenCancelledStopsFollowingAndKeepsTheView) {
  Write("a\n");
  FFollower.OpenFile(FPath);
  FFollower.BeginOpen();
  EXPECT_EQ(FFollower.State(), TFollowState::Stopped);
  EXPECT_FALSE(FWindow.Timer);
  EXPECT_EQ(FFollower.Lines().Count(), 0u);
  EXPECT_EQ(FWindow.View(), TLines{"a"});
}

#ifndef _WIN32  // FIFOs are POSIX; file_access_test refuses a Windows pipe and device
TEST_F(FollowerTest, NonRegularFileGetsTheMessageAndNeverBlocks) {
  Write("a\n");
  FFollower.OpenFile(FPath);
  const std::string fifo = (FDir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  FFollower.OpenFile(fifo);
  EXPECT_EQ(FWindow.Messages, std::vector<std::string>{std::string(KUnknownFileMessage)});
  EXPECT_EQ(FFollower.Lines().Count(), 0u);  // dropped, while the view keeps the old text
  EXPECT_EQ(FWindow.View(), TLines{"a"});
  EXPECT_EQ(FFollower.LastSize(), 2u);  // still the previous file's size
  EXPECT_EQ(FWindow.Captions, 1);       // caption and timer left as they were
  FFollower.PollTick();                 // a FIFO cannot be measured: nothing happens
  EXPECT_EQ(FWindow.Messages.size(), 1u);
}
#endif

TEST_F(FollowerTest, FailedLoadLeavesTimerCaptionAndNoLines) {
  Write("a\nb\n");
  FFollower.OpenFile(FPath);
  EXPECT_EQ(FWindow.View(), (TLines{"a", "b"}));  // shown: the view keeps what it read
  FFiles.FailReads = true;
  FFollower.BeginOpen();
  FFollower.OpenFile(FPath);
  EXPECT_EQ(FWindow.Messages.size(), 1u);
  EXPECT_EQ(FFollower.State(), TFollowState::Stopped);
  EXPECT_EQ(FWindow.Captions, 1);
  EXPECT_EQ(FWindow.View(), (TLines{"a", "b"}));
  EXPECT_EQ(FFollower.Lines().Count(), 0u);
}

TEST_F(FollowerTest, FailedGrowthReadChangesNothingAndIsRetried) {
  Write("a\n");
  FFollower.OpenFile(FPath);
  EXPECT_EQ(FWindow.View(), TLines{"a"});  // shown: the view keeps what it read
  AppendBytes("b\n");
  FFiles.FailReads = true;
  FFollower.PollTick();
  EXPECT_EQ(FWindow.Messages.size(), 1u);
  EXPECT_EQ(FFollower.LastSize(), 2u);
  EXPECT_EQ(FWindow.View(), TLines{"a"});
  FFiles.FailReads = false;
  FFollower.PollTick();
  EXPECT_EQ(FWindow.View(), (TLines{"a", "b"}));
}

TEST_F(FollowerTest, GrowthAfterAFailedLoadReloadsWhole) {
  Write("a\n");
  FFollower.OpenFile(FPath);
  FFiles.FailReads = true;
  FFollower.LoadFile(FPath);  // fails: no lines held, the view keeps "a"
  FFiles.FailReads = false;
  AppendBytes("b\n");
  FFollower.PollTick();
  // What stood before the last size was never read, so the file is read whole.
  EXPECT_EQ(FWindow.View(), (TLines{"a", "b"}));
}

TEST_F(FollowerTest, HugeSparseFileIsFollowedWithSixtyFourBitSizes) {
  constexpr std::uint64_t KSize = std::uint64_t{5} << 30;
  { std::ofstream(FPath, std::ios::binary) << "head\n"; }
  fs::resize_file(FPath, KSize);
  FFollower.OpenFile(FPath);
  EXPECT_EQ(FFollower.LastSize(), KSize);
  EXPECT_EQ(FWindow.View(), TLines{"head"});  // the NULs after it end the text
  Watch({"tail"});
  AppendBytes("tail line\n");
  FFollower.PollTick();
  EXPECT_EQ(FFollower.LastSize(), KSize + 10);
  EXPECT_EQ(FWindow.View(), (TLines{"head", "tail line"}));
  EXPECT_EQ(FWindow.Alerts, 1);
}

}  // namespace
}  // namespace quorv
