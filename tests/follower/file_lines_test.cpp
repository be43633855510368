#include "follower/file_lines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "follower/worker.h"
#include "lines_of.h"
#include "temp_dir.h"
#include "workers.h"

namespace quorv {
namespace {

namespace fs = std::filesystem;

class FileLinesTest : public ::testing::Test {
protected:
  void Write(const std::string& bytes) {
    std::ofstream(FPath, std::ios::binary | std::ios::trunc) << bytes;
  }
  // The file's lines as indexed now, read through the cache.
  TFileLines Indexed(const std::string& bytes) {
    Write(bytes);
    TFileLines lines(TLocalFileSystem().Open(CorePathOf(FPath)));
    TLineIndex index = lines.Index().Continuation();
    index.Continue(bytes);
    lines.Splice(std::move(index));
    return lines;
  }

  // First, so that it is removed after the files in it are closed.
  TTempDir FFolder;
  fs::path FPath = FsPathOf(FFolder.File("app.log"));
};

TEST_F(FileLinesTest, ReadsPartsAndWholeLinesAcrossBlocks) {
  const std::string longLine(200000, 'x');
  const TFileLines lines = Indexed("first\r\n" + longLine + "y\nlast");
  EXPECT_EQ(LinesOf(lines), (TLines{"first", longLine + "y", "last"}));
  EXPECT_EQ(lines.LineLength(1), longLine.size() + 1);
  EXPECT_EQ(lines.LineBytes(1, 199990, 100), "xxxxxxxxxxy");
  EXPECT_EQ(lines.LineBytes(0, 2, 2), "rs");
  EXPECT_EQ(lines.LineBytes(0, 9, 2), "");
  EXPECT_TRUE(lines.LastLineOpen());
}

TEST_F(FileLinesTest, GrownFileIsReadBeyondWhatWasCached) {
  TFileLines lines = Indexed("start\nopen");
  EXPECT_EQ(lines.LineBytes(1), "open");  // caches the short last block
  std::ofstream(FPath, std::ios::binary | std::ios::app) << " line\n";
  TLineIndex more = lines.Index().Continuation();
  more.Continue(" line\n");
  lines.Splice(std::move(more));
  EXPECT_EQ(LinesOf(lines), (TLines{"start", "open line"}));
}

// Until the follower reloads a changed file, no line shows bytes of another text as its own.
TEST_F(FileLinesTest, LinesOfAFileChangedUnderThemReadEmpty) {
  const std::string longLine(100000, 'z');
  const TFileLines lines = Indexed("alpha\nbeta\n" + longLine + "\n");
  EXPECT_EQ(lines.LineBytes(0), "alpha");  // cached
  fs::resize_file(FPath, 3);
  EXPECT_EQ(lines.LineBytes(0), "alpha");  // still from the cache
  EXPECT_EQ(lines.LineBytes(2), "");       // gone with the cut
  const TFileLines fresh = Indexed("alpha\nbeta\n");
  Write("al\np\nbeta\n");  // rewritten in place: a line end now stands inside line 0
  EXPECT_EQ(fresh.LineBytes(0), "");
  EXPECT_EQ(fresh.LineLength(0), 5u);
}

TEST_F(FileLinesTest, NoFileMeansNoLines) {
  const TFileLines none;
  EXPECT_EQ(none.Count(), 0u);
  EXPECT_FALSE(none.LastLineOpen());
}

TEST(ThreadWorkerTest, RunsWorksInTurnAwayFromTheCallerAndWakesItAfterEach) {
  TPostedQueue queue;
  TThreadWorker worker([&queue](std::function<void()> f) { queue.Post(std::move(f)); });
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<int> order;
  std::mutex orderMutex;
  int woken = 0;
  for (int i = 0; i < 3; ++i) {
    worker.Run(
        [&, i](const TWorker::TWake& wake) {
          EXPECT_NE(std::this_thread::get_id(), caller);
          for (int k = 0; k < 100; ++k) wake();
          const std::lock_guard lock(orderMutex);
          order.push_back(i);
        },
        [&] {
          EXPECT_EQ(std::this_thread::get_id(), caller);
          ++woken;
        });
  }
  queue.DrainUntil([&] {
    const std::lock_guard lock(orderMutex);
    return order.size() == 3;
  });
  queue.DrainUntil([&] { return woken >= 3; });
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  // One wake or a few for each work's hundred, and one after each work.
  EXPECT_LE(woken, 3 * 101);
}

}  // namespace
}  // namespace quorv
