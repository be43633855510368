// The follower against real writer processes appending to one file: whole lines, lines in
// pieces with pauses, CR LF split over two writes, 50 MB/s bursts and Japanese text in UTF-8
// and CP932. Checked while the writers pause and at the end: the view holds exactly the file's
// lines, and every poll raised one alert per (line, phrase) for the lines it added.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "endurance_harness.h"

namespace quorv::endurance {
namespace {

struct TWritersCase {
  const char* Name;
  int Writers;
  TScript Script;
  std::uint64_t PhraseEvery;
  const char* Style;      // log_writer --style
  std::uint64_t PauseUs;  // between the pieces of a line
  std::uint64_t Rate;     // bytes per second per writer; 0: as fast as it can
  std::uint64_t Lines;    // per writer, before scaling; 0: run by bytes
  std::uint64_t Bytes;    // per writer, before scaling; 0: run by lines
  int CheckEveryMs;       // how often the writers pause for a check of the view
};

void PrintTo(const TWritersCase& c, std::ostream* out) { *out << c.Name; }

const char* ScriptName(TScript script) {
  switch (script) {
    case TScript::Ascii:
      return "ascii";
    case TScript::Japanese:
      return "japanese";
    case TScript::Mixed:
      return "mixed";
  }
  return "mixed";
}

// Lines that stand in the file before the follower opens it: loaded, never alerted.
constexpr TLineRecipe KInitial{999, TScript::Mixed, 2};
constexpr std::uint64_t KInitialLines = 40;

class WritersTest : public testing::TestWithParam<TWritersCase> {};

TEST_P(WritersTest, ViewEqualsFileAndEveryPhraseLineAlertsOnce) {
  const TWritersCase& c = GetParam();
  TTempDir folder;
  const std::string path = folder.File("app.log");
  std::string initial;
  for (std::uint64_t i = 0; i < KInitialLines; ++i) {
    initial += LineText(KInitial, i);
    initial += LineEnd(KInitial, i);
  }
  WriteWholeFile(path, initial);

  TCheckedFollower follower;
  follower.Open(path);
  ASSERT_TRUE(follower.ViewIsFile(path));

  std::vector<TLineRecipe> recipes;
  std::vector<std::unique_ptr<TWriterProcess>> writers;
  for (int w = 0; w < c.Writers; ++w) {
    recipes.push_back({static_cast<std::uint64_t>(w + 1), c.Script, c.PhraseEvery});
    writers.push_back(std::make_unique<TWriterProcess>(
        path,
        std::vector<std::string>{
            "--seed=" + std::to_string(w + 1), std::string("--script=") + ScriptName(c.Script),
            "--phrase-every=" + std::to_string(c.PhraseEvery), std::string("--style=") + c.Style,
            "--pause-us=" + std::to_string(c.PauseUs), "--rate=" + std::to_string(c.Rate)}));
  }

  // Run, pausing now and then for a check, until every writer has written its share.
  const std::uint64_t lines = c.Lines ? Scaled(c.Lines) : 0;
  const std::uint64_t bytes = c.Bytes ? Scaled(c.Bytes) : 0;
  int checks = 0;
  const auto start = std::chrono::steady_clock::now();
  for (bool done = false; !done;) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(c.CheckEveryMs);
    follower.PollWhile([&] { return std::chrono::steady_clock::now() < until; });
    done = true;
    for (auto& writer : writers) {
      const std::optional<TWriterCount> count = writer->Pause();
      ASSERT_TRUE(count);
      done = done && count->Lines >= lines && count->Bytes >= bytes;
    }
    follower.Poll();
    ASSERT_TRUE(follower.ViewIsFile(path)) << "at check " << checks;
    ++checks;
    for (auto& writer : writers) writer->Resume();
  }
  std::vector<TWriterCount> counts;
  for (auto& writer : writers) {
    const std::optional<TWriterCount> count = writer->Finish();
    ASSERT_TRUE(count);
    counts.push_back(*count);
  }
  follower.Poll();
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;

  const std::optional<std::string> file = ReadWholeFile(path);
  ASSERT_TRUE(file);
  const std::vector<std::string_view> fileLines = ModelLineViews(*file);
  EXPECT_TRUE(follower.ViewIs(fileLines));
  EXPECT_TRUE(follower.AlertsExact());
  EXPECT_EQ(follower.Window().FLoads, 1u);  // growth only: never reloaded
  EXPECT_EQ(follower.Window().FMessages, std::vector<std::string>{});

  // The file holds exactly what the writers wrote (each writer's lines whole, in its order),
  // so the view lost, doubled and split nothing.
  std::uint64_t linesWritten = 0;
  for (const TWriterCount& count : counts) linesWritten += count.Lines;
  ASSERT_EQ(fileLines.size(), KInitialLines + linesWritten);
  const std::span<const std::string_view> appended(fileLines.begin() + KInitialLines,
                                                   fileLines.end());
  if (writers.size() == 1) {
    std::uint64_t i = 0;
    while (i < appended.size() && appended[i] == LineText(recipes[0], i)) ++i;
    EXPECT_EQ(i, appended.size()) << "line " << i << " is not the line written";
  } else {
    std::vector<std::string> written;
    for (std::size_t w = 0; w < writers.size(); ++w) {
      for (std::uint64_t i = 0; i < counts[w].Lines; ++i)
        written.push_back(LineText(recipes[w], i));
    }
    std::vector<std::string> found(appended.begin(), appended.end());
    std::sort(written.begin(), written.end());
    std::sort(found.begin(), found.end());
    EXPECT_TRUE(found == written) << "the file does not hold the lines written";
  }

  // One alert per (line, phrase) for every line appended after the load, none for the rest.
  std::uint64_t due = 0;
  for (const std::string_view line : appended) due += PhrasesIn(line);
  EXPECT_EQ(follower.Figures().Alerts, due);
  EXPECT_GT(due, 0u);

  PrintFigures(c.Name, follower, linesWritten,
               "pause checks " + std::to_string(checks) + ", MB written " +
                   std::to_string(file->size() >> 20) + " in " + std::to_string(seconds.count()) +
                   " s");
}

INSTANTIATE_TEST_SUITE_P(
    Writers, WritersTest,
    testing::Values(TWritersCase{"WholeLinesFromThreeWriters", 3, TScript::Mixed, 7, "whole", 0,
                                 400'000, 6000, 0, 40},
                    TWritersCase{"LinesInPiecesWithPauses", 1, TScript::Mixed, 5, "pieces", 300, 0,
                                 3000, 0, 40},
                    TWritersCase{"CrLfSplitAcrossWrites", 1, TScript::Ascii, 4, "crlf-split", 200,
                                 0, 3000, 0, 40},
                    TWritersCase{"JapaneseUtf8AndCp932CutAnywhere", 1, TScript::Japanese, 3,
                                 "pieces", 100, 0, 4000, 0, 40},
                    TWritersCase{"BurstAt50MBPerSecond", 1, TScript::Ascii, 1000, "blocks", 0,
                                 50'000'000, 0, 100'000'000, 1000},
                    TWritersCase{"BurstsFromTwoWriters", 2, TScript::Mixed, 500, "whole", 0,
                                 25'000'000, 0, 12'500'000, 500}),
    [](const testing::TestParamInfo<TWritersCase>& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace quorv::endurance
