// The follower while a writer process appends and the file is rotated by the real logrotate
// (copytruncate, create), replaced by an editor-style save, deleted and re-created, replaced by
// a folder, or grown past 4 GiB. After each change, once the writer pauses, one poll makes the
// view equal the file; every poll raised exactly the alerts its appended lines called for
// (text that a poll loads whole is shown, not matched); no message is shown.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "endurance_harness.h"

namespace quorv::endurance {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class RotationTest : public testing::Test {
protected:
  void StartWriter(const std::string& rate = "2000000", const std::string& offset = "append") {
    FWriter = std::make_unique<TWriterProcess>(
        FPath,
        std::vector<std::string>{"--seed=7", "--script=mixed", "--phrase-every=3", "--style=pieces",
                                 "--pause-us=50", "--rate=" + rate, "--offset=" + offset});
  }

  // Lets the writer run while the follower polls.
  void RunFor(std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    FFollower.PollWhile([&] { return std::chrono::steady_clock::now() < until; });
  }

  // Pauses the writer (maybe inside a line), polls once and compares the view with the file.
  testing::AssertionResult PausedViewIsFile() {
    if (!FWriter->Pause()) return testing::AssertionFailure() << "the writer did not pause";
    FFollower.Poll();
    testing::AssertionResult same = FFollower.ViewIsFile(FPath);
    FWriter->Resume();
    return same;
  }

  std::vector<std::string> ViewLines() const {
    std::vector<std::string> lines;
    const TLineSource* shown = FFollower.Window().Shown();
    for (std::size_t i = 0; shown && i < shown->Count(); ++i)
      lines.emplace_back(shown->LineBytes(i));
    return lines;
  }

  // Ends the writer and checks what holds at the end of every test.
  void FinishAndCheck(std::string_view name, std::string_view extra) {
    const std::optional<TWriterCount> count = FWriter->Finish();
    ASSERT_TRUE(count);
    FFollower.Poll();
    EXPECT_TRUE(FFollower.ViewIsFile(FPath));
    EXPECT_TRUE(FFollower.AlertsExact());
    EXPECT_EQ(FFollower.Window().FMessages, std::vector<std::string>{});
    EXPECT_GT(FFollower.Figures().Alerts, 0u);
    PrintFigures(name, FFollower, count->Lines, extra);
  }

  TTempDir FFolder;
  std::string FPath = FFolder.File("app.log");
  TCheckedFollower FFollower;
  std::unique_ptr<TWriterProcess> FWriter;
};

struct TRotationCase {
  const char* Name;
  const char* Directives;  // "%PID%" stands for the writer's process id
  // Poll all along while logrotate runs; otherwise poll only once the writer has written
  // past the size the follower last saw, so that a cut file has regrown past it.
  bool PollDuringRotation;
  std::uint64_t Rotations;  // before scaling
  // "keep": the writer keeps its own offset (`program > FILE`), so a cut file gets a hole.
  const char* WriterOffset = "append";
};

void PrintTo(const TRotationCase& c, std::ostream* out) { *out << c.Name; }

class LogrotateTest : public RotationTest, public testing::WithParamInterface<TRotationCase> {};

TEST_P(LogrotateTest, ViewFollowsEveryRotation) {
  WriteWholeFile(FPath, "before the writer\n");
  FFollower.Open(FPath);
  StartWriter("2000000", GetParam().WriterOffset);
  std::string directives = GetParam().Directives;
  if (const std::size_t at = directives.find("%PID%"); at != std::string::npos) {
    directives.replace(at, 5, std::to_string(FWriter->Pid()));
  }
  TLogrotate logrotate(FFolder, FPath, directives);

  const std::uint64_t rotations = Scaled(GetParam().Rotations);
  for (std::uint64_t r = 0; r < rotations; ++r) {
    const std::uint64_t due = std::max<std::uint64_t>(16 * 1024, FileSize(FPath) + 4 * 1024);
    ASSERT_TRUE(FFollower.PollWhile([&] { return FileSize(FPath) < due; }));
    if (GetParam().PollDuringRotation) {
      ASSERT_TRUE(logrotate.Rotate([&] { FFollower.Poll(); })) << "rotation " << r;
    } else {
      ASSERT_TRUE(logrotate.Rotate([] { std::this_thread::sleep_for(100us); })) << "rotation " << r;
      const auto limit = std::chrono::steady_clock::now() + 60s;
      while (FileSize(FPath) <= FFollower.Follower().LastSize()) {
        ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the writer stopped";
        std::this_thread::sleep_for(1ms);
      }
    }
    ASSERT_TRUE(PausedViewIsFile()) << "after rotation " << r;
  }
  EXPECT_TRUE(fs::exists(FPath + ".1"));
  EXPECT_TRUE(fs::exists(FPath + ".3"));
  FinishAndCheck(GetParam().Name, "rotations " + std::to_string(rotations));
}

INSTANTIATE_TEST_SUITE_P(
    Logrotate, LogrotateTest,
    testing::Values(
        TRotationCase{"CopyTruncate", "    copytruncate", true, 50},
        // Each regrowth passes the size before, so the file grows: fewer rounds.
        TRotationCase{"CopyTruncateRegrownBeforeThePoll", "    copytruncate", false, 20},
        // Every cut leaves a hole of NULs before the writer's next lines.
        TRotationCase{"CopyTruncateWriterKeepsItsOffset", "    copytruncate", true, 30, "keep"},
        TRotationCase{"CreateAndSignal",
                      "    create\n    postrotate\n        /bin/kill -HUP %PID%\n"
                      "    endscript",
                      true, 50}),
    [](const testing::TestParamInfo<TRotationCase>& row) { return std::string(row.param.Name); });

TEST_F(RotationTest, EditorStyleSavesAreReloaded) {
  WriteWholeFile(FPath, "");
  FFollower.Open(FPath);
  StartWriter();
  const std::uint64_t saves = Scaled(30);
  for (std::uint64_t k = 0; k < saves; ++k) {
    RunFor(10ms);
    // Read, change, write a temporary file beside it and rename it over the log: the same text
    // with a line added, the text cut to its second half, or one byte changed (same size).
    std::string text = ReadWholeFile(FPath).value_or("");
    switch (k % 3) {
      case 0:
        text += "edited " + std::to_string(k) + " ERROR by hand\n";
        break;
      case 1:
        text.erase(0, text.size() / 2);
        break;
      default:
        if (!text.empty()) text[0] = text[0] == '#' ? '%' : '#';
        break;
    }
    const std::string temporary = FPath + ".swp";
    WriteWholeFile(temporary, text);
    ASSERT_EQ(::rename(temporary.c_str(), FPath.c_str()), 0);
    FWriter->HangUp();
    RunFor(5ms);
    ASSERT_TRUE(PausedViewIsFile()) << "after save " << k;
  }
  FinishAndCheck("EditorStyleSaves", "saves " + std::to_string(saves));
}

TEST_F(RotationTest, DeletedFileKeepsTheViewUntilRecreated) {
  WriteWholeFile(FPath, "");
  FFollower.Open(FPath);
  StartWriter();
  const std::uint64_t rounds = Scaled(20);
  for (std::uint64_t k = 0; k < rounds; ++k) {
    RunFor(10ms);
    // Deleted while the writer pauses (the view must stay exactly), or while it keeps writing
    // to the deleted file.
    const bool paused = k % 2 == 0;
    std::vector<std::string> before;
    if (paused) {
      ASSERT_TRUE(FWriter->Pause());
      FFollower.Poll();
      before = ViewLines();
    }
    ASSERT_EQ(::unlink(FPath.c_str()), 0);
    for (int i = 0; i < 3; ++i) FFollower.Poll();
    if (paused) {
      EXPECT_EQ(ViewLines(), before) << "round " << k;
      FWriter->Resume();
    }
    EXPECT_EQ(FFollower.Follower().State(), TFollowState::Following);
    FWriter->HangUp();  // the writer re-creates the file at its next line
    ASSERT_TRUE(FFollower.PollWhile([&] { return FileSize(FPath) == 0; }));
    RunFor(5ms);
    ASSERT_TRUE(PausedViewIsFile()) << "after round " << k;
  }
  FinishAndCheck("DeleteAndRecreate", "deletions " + std::to_string(rounds));
}

TEST_F(RotationTest, FolderAtThePathCountsAsMissing) {
  WriteWholeFile(FPath, "");
  FFollower.Open(FPath);
  StartWriter();
  const std::uint64_t rounds = Scaled(10);
  for (std::uint64_t k = 0; k < rounds; ++k) {
    RunFor(10ms);
    ASSERT_TRUE(FWriter->Pause());
    FFollower.Poll();
    const std::vector<std::string> before = ViewLines();
    ASSERT_EQ(::unlink(FPath.c_str()), 0);
    ASSERT_EQ(::mkdir(FPath.c_str(), 0700), 0);
    for (int i = 0; i < 3; ++i) FFollower.Poll();
    EXPECT_EQ(ViewLines(), before) << "round " << k;
    ASSERT_EQ(::rmdir(FPath.c_str()), 0);
    FWriter->HangUp();
    FWriter->Resume();
    ASSERT_TRUE(FFollower.PollWhile([&] { return FileSize(FPath) == 0; }));
    RunFor(5ms);
    ASSERT_TRUE(PausedViewIsFile()) << "after round " << k;
  }
  FinishAndCheck("FolderAndBack", "folders " + std::to_string(rounds));
}

TEST_F(RotationTest, SparseFileGrowsPastFourGiB) {
  constexpr std::uint64_t KGiB = std::uint64_t{1} << 30;
  constexpr std::uint64_t KLoaded = 4 * KGiB - 256 * 1024;
  WriteWholeFile(FPath, "head\n");
  ASSERT_EQ(::truncate(FPath.c_str(), static_cast<off_t>(KLoaded)), 0);
  FFollower.Open(FPath);
  ASSERT_EQ(FFollower.Follower().LastSize(), KLoaded);
  StartWriter("8000000");
  ASSERT_TRUE(FFollower.PollWhile([&] { return FileSize(FPath) < 4 * KGiB + 512 * 1024; }));
  // The load stopped at the hole's first NUL; what the writer appended follows the head line.
  const auto viewIsHeadAndGrowth = [&] {
    const std::optional<std::string> file = ReadWholeFile(FPath, KLoaded);
    if (!file) return testing::AssertionFailure() << "cannot read " << FPath;
    std::vector<std::string_view> lines = {"head"};
    for (const std::string_view line : ModelLineViews(*file)) lines.push_back(line);
    return FFollower.ViewIs(lines);
  };
  ASSERT_TRUE(FWriter->Pause());
  FFollower.Poll();
  EXPECT_TRUE(viewIsHeadAndGrowth());
  FWriter->Resume();
  const std::optional<TWriterCount> count = FWriter->Finish();
  ASSERT_TRUE(count);
  FFollower.Poll();
  EXPECT_TRUE(viewIsHeadAndGrowth());
  EXPECT_GT(FFollower.Follower().LastSize(), 4 * KGiB);
  EXPECT_EQ(FFollower.Window().FLoads, 1u);
  EXPECT_TRUE(FFollower.AlertsExact());
  EXPECT_EQ(FFollower.Window().FMessages, std::vector<std::string>{});
  PrintFigures("SparsePastFourGiB", FFollower, count->Lines,
               "last size " + std::to_string(FFollower.Follower().LastSize()));
}

}  // namespace
}  // namespace quorv::endurance
