// The follower's reads as they run on a worker: a poll during a load, a load cancelled by
// another Open, progress while a long load runs, a failure that lasts; and the followed file's
// own faults: NUL holes, a file cut short while it is indexed, renamed or deleted while shown.

#include "follower_fixture.h"
#include "split_model.h"

namespace quorv {
namespace {

class FollowerReadsTest : public FollowerTest {
protected:
  TManualWorker FManual;
  TFollower FQueued{FWindow, FFiles, FManual};
};

TEST_F(FollowerReadsTest, PollDuringALoadWaitsAndNothingIsReadTwice) {
  TLineBuffer words;
  words.Add("ERROR");
  FQueued.SetWatchList(PhraseList(words));
  Write("one\n");
  FQueued.OpenFile(FPath);
  EXPECT_EQ(FQueued.State(), TFollowState::Loading);
  AppendBytes("two ERROR\n");
  FQueued.PollTick();  // the load still runs: this poll does nothing
  EXPECT_EQ(FManual.Waiting(), 1u);
  ASSERT_TRUE(FManual.RunNext());
  EXPECT_EQ(FQueued.State(), TFollowState::Following);
  EXPECT_EQ(FWindow.View(), TLines{"one"});  // the load read up to the size it began with
  FQueued.PollTick();                        // the next poll reads what came after, once
  ASSERT_TRUE(FManual.RunNext());
  EXPECT_EQ(FWindow.View(), (TLines{"one", "two ERROR"}));
  FQueued.PollTick();
  EXPECT_FALSE(FManual.RunNext());
  EXPECT_EQ(FWindow.Raised, (std::vector<TAlert>{{1, 0}}));
}

// The program's own arrangement: reads on a thread, their news posted to the follower's thread.
TEST_F(FollowerReadsTest, ReadsOnAThreadOfTheirOwn) {
  TPostedQueue queue;
  TThreadWorker worker([&queue](std::function<void()> f) { queue.Post(std::move(f)); });
  TFollower follower(FWindow, FFiles, worker);
  std::string text;
  for (int i = 0; text.size() < (std::size_t{12} << 20); ++i) {
    text += "line " + std::to_string(i) + " ERROR of a log read in more than one piece\n";
  }
  Write(text);
  follower.OpenFile(FPath);
  queue.DrainUntil([&] { return follower.State() == TFollowState::Following; });
  TLineBuffer words;
  words.Add("ERROR");
  follower.SetWatchList(PhraseList(words));
  AppendBytes(text);
  follower.PollTick();
  queue.DrainUntil([&] { return follower.LastSize() == 2 * text.size(); });
  EXPECT_EQ(FWindow.View(), ModelLines(text + text));
  EXPECT_EQ(FWindow.Raised.size(), ModelLines(text).size());
}

// The window's event loop may still hold a read's news when the follower is destroyed.
TEST_F(FollowerReadsTest, NewsThatOutlivesItsFollowerIsDropped) {
  Write("one\n");
  {
    TFollower follower(FWindow, FFiles, FManual);
    follower.OpenFile(FPath);
  }
  ASSERT_TRUE(FManual.RunNext());
  EXPECT_EQ(FWindow.SetLinesCalls, 0);
}

TEST_F(FollowerReadsTest, AnotherOpenCancelsTheRunningLoad) {
  Write("first file\n");
  const std::string second = (FDir / "second.log").string();
  Write("second file\n", second);
  FQueued.OpenFile(FPath);
  FQueued.BeginOpen();  // File > Open: the load stops at once
  EXPECT_EQ(FQueued.State(), TFollowState::Stopped);
  FQueued.OpenFile(second);
  while (FManual.RunNext()) {
  }
  EXPECT_EQ(FQueued.FilePath(), second);
  EXPECT_EQ(FWindow.View(), TLines{"second file"});
  EXPECT_EQ(FWindow.SetLinesCalls, 1);  // the cancelled load never showed its lines
  EXPECT_EQ(FQueued.State(), TFollowState::Following);
}

TEST_F(FollowerReadsTest, LongLoadShowsItsLinesAndProgressWhileItRuns) {
  std::string text;
  for (int i = 0; text.size() < (std::size_t{20} << 20); ++i) {
    text += "line " + std::to_string(i) + " of a log that takes more than one read\n";
  }
  Write(text);
  std::vector<std::uint64_t> seen;
  std::vector<std::size_t> shownWhileLoading;
  FWindow.OnStatus = [&] {
    if (FQueued.State() != TFollowState::Loading) return;
    seen.push_back(FQueued.Progress().Done);
    EXPECT_EQ(FQueued.Progress().Size, text.size());
    if (FWindow.Shown) shownWhileLoading.push_back(FWindow.Shown->Count());
  };
  FQueued.OpenFile(FPath);
  ASSERT_TRUE(FManual.RunNext());
  ASSERT_GE(seen.size(), 2u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  ASSERT_FALSE(shownWhileLoading.empty());
  EXPECT_GT(shownWhileLoading.front(), 0u);
  EXPECT_EQ(FWindow.View(), ModelLines(text));
  EXPECT_EQ(FQueued.State(), TFollowState::Following);
}

// A failure that lasts is one message, not one a second; success resumes with every line, and a
// later failure is news again.
TEST_F(FollowerReadsTest, LastingFailureIsReportedOnce) {
  Write("a\n");
  FFollower.OpenFile(FPath);
  EXPECT_EQ(FWindow.View(), TLines{"a"});
  FFiles.FailReads = true;
  for (int i = 0; i < 5; ++i) {
    AppendBytes("more\n");
    FFollower.PollTick();
  }
  EXPECT_EQ(FWindow.Messages.size(), 1u);
  EXPECT_TRUE(FFollower.Failing());
  FFiles.FailReads = false;
  FFollower.PollTick();
  EXPECT_FALSE(FFollower.Failing());
  EXPECT_EQ(FWindow.View(), (TLines{"a", "more", "more", "more", "more", "more"}));
  FFiles.FailReads = true;
  AppendBytes("again\n");
  FFollower.PollTick();
  FFollower.PollTick();
  EXPECT_EQ(FWindow.Messages.size(), 2u);
}

TEST_F(FollowerReadsTest, LastingLoadFailureIsRetriedQuietly) {
  Write("a\n");
  FFiles.FailReads = true;
  FFollower.OpenFile(FPath);
  FFollower.PollTick();  // a failed load while the timer was off: nothing polls
  EXPECT_EQ(FFollower.State(), TFollowState::Stopped);
  FFiles.FailReads = false;
  FFollower.OpenFile(FPath);
  EXPECT_EQ(FWindow.View(), TLines{"a"});
  FFiles.FailReads = true;
  FFollower.LoadFile(FPath);  // fails with the timer on
  EXPECT_EQ(FFollower.State(), TFollowState::Failed);
  for (int i = 0; i < 3; ++i) FFollower.PollTick();
  EXPECT_EQ(FWindow.Messages.size(), 2u);  // the first Open's and this load's, no more
  FFiles.FailReads = false;
  AppendBytes("b\n");
  FFollower.PollTick();
  EXPECT_EQ(FFollower.State(), TFollowState::Following);
  EXPECT_EQ(FWindow.View(), (TLines{"a", "b"}));
}

// copytruncate with a writer that keeps its own offset (started as `server > app.log`): the
// cut file becomes a hole of NULs followed by the writer's next lines.
TEST_F(FollowerReadsTest, HoleLeftByATruncationHidesNoLineOrAlert) {
  Watch({"ERROR"});
  std::string before;
  for (int i = 0; i < 100; ++i) before += "line " + std::to_string(i) + "\n";
  Write(before);
  FFollower.OpenFile(FPath);
  fs::resize_file(FPath, 0);
  {
    std::fstream out(FPath, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(before.size()));
    out << "new line ERROR after rotation\nsecond new line\n";
  }
  FFollower.PollTick();
  EXPECT_EQ(FWindow.View(), (TLines{"new line ERROR after rotation", "second new line"}));
  EXPECT_EQ(FWindow.Raised, (std::vector<TAlert>{{0, 0}}));
}

TEST_F(FollowerReadsTest, BlockZeroedByACrashHidesNoLine) {
  Write("before crash\n" + std::string(4096, '\0') + "after reboot ERROR\nmore\n");
  FFollower.OpenFile(FPath);
  EXPECT_EQ(FWindow.View(), (TLines{"before crash", "after reboot ERROR", "more"}));
  Watch({"ERROR"});
  AppendBytes("tail ERR");
  FFollower.PollTick();
  AppendBytes(std::string(3, '\0') + "OR\n");  // the NULs end the line: no phrase across them
  FFollower.PollTick();
  EXPECT_EQ(FWindow.View(),
            (TLines{"before crash", "after reboot ERROR", "more", "tail ERR", "OR"}));
  EXPECT_EQ(FWindow.Alerts, 0);
}

// A file cut short while it is being indexed: the lines read so far stand, and the next poll
// reads the file whole (what stands before the last size is unknown).
TEST_F(FollowerReadsTest, FileCutShortWhileIndexedIsReadWholeByTheNextPoll) {
  std::string text;
  while (text.size() < (std::size_t{10} << 20)) text += "an old line of the log\n";
  Write(text);
  bool cut = false;
  FFiles.BeforeRead = [&](std::uint64_t offset) {
    if (cut || offset == 0) return;
    cut = true;
    Write("short\n");
  };
  FFollower.OpenFile(FPath);
  EXPECT_TRUE(cut);
  EXPECT_TRUE(FWindow.Messages.empty());
  FFiles.BeforeRead = nullptr;
  AppendBytes("next\n");
  FFollower.PollTick();
  EXPECT_EQ(FWindow.View(), (TLines{"short", "next"}));
}

TEST_F(FollowerReadsTest, RenamedOrDeletedFileStillShowsItsLines) {
  Write("kept 1\nkept 2\n");
  FFollower.OpenFile(FPath);
  fs::rename(FPath, FPath + ".1");
  EXPECT_EQ(FWindow.View(), (TLines{"kept 1", "kept 2"}));
  fs::remove(FPath + ".1");
  EXPECT_EQ(FWindow.View(), (TLines{"kept 1", "kept 2"}));
  FFollower.PollTick();  // gone: the view stays
  EXPECT_EQ(FWindow.View(), (TLines{"kept 1", "kept 2"}));
  Write("fresh\n");
  FFollower.PollTick();
  EXPECT_EQ(FWindow.View(), TLines{"fresh"});
}

}  // namespace
}  // namespace quorv
