// The follower woken by its change watch: a change told looks at once, as a poll does.

#include "follower_fixture.h"

namespace quorv {
namespace {

TEST_F(FollowerTest, ChangeToldIsReadAtOnce) {
  Watch({"boom"});
  Write("a\n");
  FFollower.OpenFile(FPath);
  EXPECT_EQ(FChanges.Paths, std::vector<std::string>{FPath});
  EXPECT_TRUE(FFollower.Notified());
  AppendBytes("b boom\n");
  FChanges.Tell();
  EXPECT_EQ(FWindow.View(), (TLines{"a", "b boom"}));
  EXPECT_EQ(FWindow.Raised, (std::vector<TAlert>{{1, 0}}));
  // A rotation told by the folder: the name is gone, then a new file stands there.
  fs::rename(FPath, FPath + ".1");
  FChanges.Tell();
  EXPECT_EQ(FWindow.View(), (TLines{"a", "b boom"}));
  Write("c boom\n");
  FChanges.Tell();
  EXPECT_EQ(FWindow.View(), TLines{"c boom"});
  EXPECT_EQ(FWindow.Alerts, 2);
}

// Notifications are hints: lost ones leave the change to the next poll, and a path the system
// cannot watch is followed by polls alone, which the status tells.
TEST_F(FollowerTest, LostChangesAndAWatchThatFailsLeaveTheChangesToPolls) {
  FChanges.Works = false;
  Write("a\n");
  const int statuses = FWindow.Statuses;
  FFollower.OpenFile(FPath);
  EXPECT_FALSE(FFollower.Notified());
  AppendBytes("b\n");
  FFollower.PollTick();  // no change was told
  EXPECT_EQ(FWindow.View(), (TLines{"a", "b"}));
  FChanges.Works = true;
  FFollower.OpenFile(FPath);
  EXPECT_TRUE(FFollower.Notified());
  EXPECT_GT(FWindow.Statuses, statuses);
}

TEST_F(FollowerTest, DestroyedFollowerSilencesItsWatch) {
  Write("a\n");
  {
    TFollower follower(FWindow, FFiles, FWorker, &FChanges);
    follower.OpenFile(FPath);
    EXPECT_TRUE(FChanges.Armed());
  }
  EXPECT_FALSE(FChanges.Armed());
  EXPECT_EQ(FChanges.Paths.back(), "");
}

// Changes told while a read runs make one look after it ends, never a second read beside it.
TEST_F(FollowerTest, BurstOfChangesIsOneReadAfterTheRunningOne) {
  TManualWorker worker;
  TFakeChangeWatch changes;
  TFollower follower(FWindow, FFiles, worker, &changes);
  Write("a\n");
  follower.OpenFile(FPath);
  ASSERT_EQ(worker.Waiting(), 1u);  // the load
  for (const char* line : {"b\n", "c\n", "d\n"}) {
    AppendBytes(line);
    changes.Tell();
  }
  EXPECT_EQ(worker.Waiting(), 1u);
  ASSERT_TRUE(worker.RunNext());
  // The load read the file as it stood when it began; the look after it reads the rest.
  EXPECT_EQ(worker.Waiting(), 1u);
  for (int i = 0; i < 3; ++i) changes.Tell();
  ASSERT_TRUE(worker.RunNext());
  EXPECT_EQ(FWindow.View(), (TLines{"a", "b", "c", "d"}));
  // The changes told during the growth's read are one look, which finds nothing new.
  EXPECT_EQ(worker.Waiting(), 0u);
  changes.Tell();
  EXPECT_EQ(worker.Waiting(), 0u);
}

}  // namespace
}  // namespace quorv
