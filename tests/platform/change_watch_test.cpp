/*
 * Checks that a watch on a path turns raw change events into calls posted to a queue, which run
 * when the test empties that queue. The first tests put a scripted source under the watch, so
 * bursts and quiet spells come in a fixed order without real time; the later ones use the system's
 * own notifications on files in a temporary folder. In both, an event reaches the test in two
 * steps: the watch posts a call, then RunPosted runs it and the counter goes up. A test must
 * therefore wait for the watch before it runs the queue and compares counts.
 */
#include "platform/change_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>

#include "posted_queue.h"
#include "temp_dir.h"

namespace quorv {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A change source that answers waits from a script, then blocks until stopped, saying so.
class TScriptedSource final : public TChangeSource {
public:
  // Accepts any path but an empty one and keeps it for the test to compare.
  bool Arm(const std::string& path) override {
    const std::lock_guard lock(FMutex);
    Armed = path;
    return !path.empty();
  }
  // The time limit is ignored: Quiet comes from the script alone, so the result does not depend on
  // how fast the machine is.
  TWait Wait(std::chrono::milliseconds) override {
    std::unique_lock lock(FMutex);
    if (!FScript.empty()) {
      const TWait next = FScript.front();
      FScript.pop_front();
      return next;
    }
    // Set under the lock, which is released when the wait below blocks, so AwaitIdle cannot see
    // the flag before this thread is really waiting.
    FIdle = true;
    FChanged.notify_all();
    FChanged.wait(lock, [this] { return FStopped || !FScript.empty(); });
    FIdle = false;
    if (FStopped) return TWait::Stopped;
    const TWait next = FScript.front();
    FScript.pop_front();
    return next;
  }
  void Stop() override {
    const std::lock_guard lock(FMutex);
    FStopped = true;
    FChanged.notify_all();
  }
  // Wait and AwaitIdle sleep on the same condition variable, so notify_all is needed: notify_one
  // could wake the wrong one.
  void Play(std::initializer_list<TWait> waits) {
    const std::lock_guard lock(FMutex);
    FScript.insert(FScript.end(), waits);
    FChanged.notify_all();
  }
  // Waits until the script is used up and the watch waits for more.
  void AwaitIdle() {
    std::unique_lock lock(FMutex);
    // Both conditions are needed. After Play, FIdle stays true until the waiting thread wakes, so
    // it alone would end the wait too early; an empty script alone could mean that the last answer
    // is still being handled.
    FChanged.wait(lock, [this] { return FIdle && FScript.empty(); });
  }

  std::string Armed;

private:
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::deque<TWait> FScript;
  bool FIdle = false;
  bool FStopped = false;
};

struct ScriptedWatch : ::testing::Test {
  TPostedQueue Posts;
  // Watch owns the source through the unique_ptr; this pointer just lets the test steer it and is
  // valid as long as Watch lives. Source and Posts stand before Watch because its initializer uses
  // them, and Posts is destroyed after it.
  TScriptedSource* Source = new TScriptedSource;
  TSystemChangeWatch Watch{[this](std::function<void()> call) { Posts.Post(std::move(call)); },
                           std::unique_ptr<TChangeSource>(Source)};
  int Told = 0;
};

TEST_F(ScriptedWatch, BurstOfChangesIsToldOnce) {
  EXPECT_TRUE(Watch.Watch("/var/log/app.log", [this] { ++Told; }));
  EXPECT_EQ(Source->Armed, "/var/log/app.log");
  using W = TChangeSource::TWait;
  Source->Play({W::Changed, W::Changed, W::Changed, W::Changed, W::Quiet});
  Source->AwaitIdle();
  EXPECT_EQ(Posts.RunPosted(), 1u);
  EXPECT_EQ(Told, 1);
  // While one call waits in the queue, later bursts join it.
  Source->Play({W::Changed, W::Quiet, W::Changed, W::Quiet});
  // Two bursts with no RunPosted between them share one posted call, so Told goes from 1 to 2, not
  // to 3.
  Source->AwaitIdle();
  EXPECT_EQ(Posts.RunPosted(), 1u);
  EXPECT_EQ(Told, 2);
}

TEST_F(ScriptedWatch, CallsPostedBeforeAnotherWatchOrAnEmptyOneDoNothing) {
  using W = TChangeSource::TWait;
  Watch.Watch("a.log", [this] { ++Told; });
  Source->Play({W::Changed, W::Quiet});
  Source->AwaitIdle();
  int other = 0;
  // The call for a.log is still in the queue when the watch moves on. Both calls run below, but
  // the older one must not reach its callback: Told stays 0 and other becomes 1.
  Watch.Watch("b.log", [&other] { ++other; });
  Source->Play({W::Changed, W::Quiet});
  Source->AwaitIdle();
  EXPECT_EQ(Posts.RunPosted(), 2u);
  EXPECT_EQ(Told, 0);
  EXPECT_EQ(other, 1);
  EXPECT_FALSE(Watch.Watch("", {}));
  Source->Play({W::Changed, W::Quiet});
  Source->AwaitIdle();
  EXPECT_EQ(Posts.RunPosted(), 0u);
}

// The real system's notifications, awaited with a generous bound; each case prints how long the
// change took to be told.
class SystemWatch : public ::testing::Test {
protected:
  // The file does not exist yet: the watch has to start before the log is created.
  void SetUp() override {
    ASSERT_TRUE(Watch.Watch(Path, [this] { ++Told; }));
  }

  void Write(const std::string& path, const std::string& bytes, std::ios::openmode mode) {
    std::ofstream(FsPathOf(path), std::ios::binary | mode) << bytes;
  }
  // Whether a change is told within the bound after `change`; prints how long it took.
  testing::AssertionResult Told_(const char* what, const std::function<void()>& change) {
    // Calls left from an earlier step are run first, so that they are not taken for the effect of
    // this change.
    Posts.RunPosted();
    const int before = Told;
    const auto start = std::chrono::steady_clock::now();
    change();
    while (Told == before) {
      // The bound holds for each wait, not for the whole loop; a posted call that leaves Told as
      // it was leads to another wait.
      if (!Posts.AwaitPost(5s)) return testing::AssertionFailure() << what << ": nothing told";
      Posts.RunPosted();
    }
    const auto took =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
    std::printf("[ latency ] %s: %.2f ms\n", what, took.count());
    return testing::AssertionSuccess();
  }

  // The order matters: Path is made from Folder, and Watch is destroyed before the queue it posts
  // to and the folder it watches.
  TTempDir Folder;
  std::string Path = Folder.File("app.log");
  TPostedQueue Posts;
  TSystemChangeWatch Watch{[this](std::function<void()> call) { Posts.Post(std::move(call)); }};
  int Told = 0;
};

// The steps build on each other: each starts from the file that the one before left at the path,
// so they cannot be reordered freely.
TEST_F(SystemWatch, TellsEveryWayALogChanges) {
  const auto app = std::ios::app;
  const auto trunc = std::ios::trunc;
  EXPECT_TRUE(Told_("created", [&] { Write(Path, "a\n", trunc); }));
  EXPECT_TRUE(Told_("appended", [&] { Write(Path, "b\n", app); }));
  EXPECT_TRUE(
      Told_("rotated by rename", [&] { fs::rename(FsPathOf(Path), FsPathOf(Path + ".1")); }));
  // The file renamed away is no longer the followed one: the new one at the path is.
  EXPECT_TRUE(Told_("created after rotation", [&] { Write(Path, "c\n", trunc); }));
  EXPECT_TRUE(Told_("appended after rotation", [&] { Write(Path, "d\n", app); }));
  // Empties the file in place, so the same file stays at the path, unlike in the rename above.
  EXPECT_TRUE(Told_("copytruncate", [&] { fs::resize_file(FsPathOf(Path), 0); }));
  EXPECT_TRUE(Told_("deleted", [&] { fs::remove(FsPathOf(Path)); }));
  EXPECT_TRUE(Told_("re-created", [&] { Write(Path, "e\n", trunc); }));
  // The new content is written under another name and renamed over the log, so the path then leads
  // to a different file; the append that follows checks that the watch goes along.
  EXPECT_TRUE(Told_("editor's save", [&] {
    Write(Path + ".tmp", "e\nf\n", trunc);
    fs::rename(FsPathOf(Path + ".tmp"), FsPathOf(Path));
  }));
  EXPECT_TRUE(Told_("appended after the save", [&] { Write(Path, "g\n", app); }));
}

TEST_F(SystemWatch, OtherFilesInTheFolderAreNoNews) {
  ASSERT_TRUE(Told_("created", [&] { Write(Path, "a\n", std::ios::trunc); }));
  // Takes out what creating the log may still have posted, so that AwaitPost sees calls that come
  // later.
  Posts.RunPosted();
  Write(Folder.File("other.log"), "x\n", std::ios::trunc);
  // Can only pass wrongly, never fail wrongly: a call that came later would go unseen.
  EXPECT_FALSE(Posts.AwaitPost(100ms));
}

TEST(SystemWatchFolder, FolderThatCannotBeWatchedIsTold) {
  TTempDir folder;
  TPostedQueue posts;
  TSystemChangeWatch watch([&posts](std::function<void()> call) { posts.Post(std::move(call)); });
  // Here the folder itself is missing. In the next check just the file is, which is no obstacle.
  EXPECT_FALSE(watch.Watch(folder.File("missing/app.log"), [] {}));
  EXPECT_TRUE(watch.Watch(folder.File("app.log"), [] {}));
}

}  // namespace
}  // namespace quorv
