// A load read in segments side by side: small segments here, so that small files take the path a
// large log takes, with line ends, CR LF pairs, NUL runs and long lines around every cut.
#include "follower/read_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <random>
#include <string>

#include "lines_of.h"
#include "split_model.h"
#include "temp_dir.h"

namespace quorv {
namespace {

using namespace std::string_literals;

// A file whose reads fail from an offset on.
class TFailingFrom final : public TOpenFile {
public:
  TFailingFrom(std::unique_ptr<TOpenFile> file, std::uint64_t failFrom)
      : FFile(std::move(file)), FFailFrom(failFrom) {}
  std::optional<TFileProbe> Probe() const override { return FFile->Probe(); }
  std::optional<std::size_t> ReadAt(std::uint64_t offset, std::span<char> into) override {
    if (offset + into.size() > FFailFrom) return std::nullopt;
    return FFile->ReadAt(offset, into);
  }

private:
  std::unique_ptr<TOpenFile> FFile;
  std::uint64_t FFailFrom;
};

// A file whose bytes change after its first read: a rewrite in place while a load runs.
class TRewrittenAfterOneRead final : public TOpenFile {
public:
  TRewrittenAfterOneRead(std::string before, std::string after)
      : FBefore(std::move(before)), FAfter(std::move(after)) {}
  std::optional<TFileProbe> Probe() const override { return TFileProbe{FAfter.size(), {}}; }
  std::optional<std::size_t> ReadAt(std::uint64_t offset, std::span<char> into) override {
    const std::string& text = FReads++ == 0 ? FBefore : FAfter;
    if (offset >= text.size()) return 0;
    return text.copy(into.data(), into.size(), static_cast<std::size_t>(offset));
  }

private:
  const std::string FBefore;
  const std::string FAfter;
  std::atomic<int> FReads{0};
};

class ReadJobTest : public ::testing::Test {
protected:
  struct TLoad {
    TReadJob::TResult Result;
    TLineIndex Shown;  // the lines shown while the load ran, then the rest
    int Wakes = 0;
  };

  std::shared_ptr<TOpenFile> Open(std::string_view text) {
    return TLocalFileSystem().Open(FDir.Write("log", text));
  }

  // Loads [0, to) of `file` on this thread as the follower would, the progress taken at each
  // wake, and the result spliced after it.
  static TLoad Load(std::shared_ptr<TOpenFile> file, std::uint64_t to, std::uint64_t minSegment,
                    std::shared_ptr<const TRuleMatcher> tally = nullptr) {
    TReadJob::TRequest request;
    request.File = std::move(file);
    request.To = to;
    request.ShowProgress = true;
    request.MinSegment = minSegment;
    request.Tally = std::move(tally);
    TReadJob job(std::move(request));
    TLoad load;
    job.Run([&] {
      ++load.Wakes;
      if (std::optional<TLineIndex> part = job.TakeProgress().Lines) {
        load.Shown.Splice(std::move(*part));
      }
    });
    std::optional<TReadJob::TResult> result = job.TakeResult();
    EXPECT_TRUE(result);
    if (!result) return load;
    if (std::optional<TLineIndex> part = job.TakeProgress().Lines) {
      load.Shown.Splice(std::move(*part));
    }
    load.Result = std::move(*result);
    if (load.Result.Outcome == TReadJob::TOutcome::Read) {
      load.Shown.Splice(std::move(load.Result.Lines));
    }
    return load;
  }

  TTempDir FDir;
};

TEST_F(ReadJobTest, SegmentsGiveTheLinesOfOneSplit) {
  std::mt19937 random(2028);
  const std::string alphabet = "abcdefgh\r\n\n\0"s;
  for (int round = 0; round < 150; ++round) {
    std::string text(random() % 2000, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    const std::uint64_t minSegment = 1 + random() % 300;
    const TLoad load = Load(Open(text), text.size(), minSegment);
    ASSERT_EQ(load.Result.Outcome, TReadJob::TOutcome::Read);
    ASSERT_EQ(LinesOf(load.Shown, text), ModelLines(text)) << testing::PrintToString(text);
    EXPECT_EQ(load.Shown.End(), text.size());
    EXPECT_EQ(load.Result.Arrived, text.size());
    EXPECT_EQ(load.Result.Tail, text.substr(text.size() - std::min(text.size(), KTailSize)));
  }
}

// The lines that hold an entry (a phrase, or a pattern judged on the whole line), tallied by
// each segment and joined, are those of one split; equal lines have equal hashes, and the first
// line's hash is known once it is finished.
TEST_F(ReadJobTest, SegmentsTallyTheLinesOfOneSplit) {
  TWatchList list{PhraseRule("ab"), PhraseRule("ch")};
  list[1].Name = "ch";
  list[1].Match = "c[ad]?h";
  list[1].Regex = true;
  const auto matcher = std::make_shared<const TRuleMatcher>(list);
  std::mt19937 random(2029);
  const std::string alphabet = "abcdh\r\n\n\0"s;
  for (int round = 0; round < 150; ++round) {
    std::string text(random() % 2000, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    const TLoad whole = Load(Open(text), text.size(), text.size() + 1, matcher);
    const TLoad parts = Load(Open(text), text.size(), 1 + random() % 300, matcher);
    ASSERT_EQ(parts.Result.Outcome, TReadJob::TOutcome::Read);
    const TTally& tally = parts.Result.Tally;
    EXPECT_EQ(tally.Lines, whole.Result.Tally.Lines) << testing::PrintToString(text);
    EXPECT_EQ(tally.FirstLine, whole.Result.Tally.FirstLine);
    EXPECT_EQ(tally.OpenLine, whole.Result.Tally.OpenLine);
    const TLines lines = ModelLines(text);
    std::vector<std::size_t> holding;
    std::map<std::string, TLineHash> hashes;
    for (const TTalliedLine& line : tally.Lines) {
      holding.push_back(line.Line);
      const auto [at, fresh] = hashes.emplace(lines[line.Line], line.Hash);
      EXPECT_EQ(at->second, line.Hash);
    }
    std::vector<std::size_t> expected;
    const bool open = parts.Shown.LastLineOpen();
    for (std::size_t i = 0; i + (open ? 1 : 0) < lines.size(); ++i) {
      const auto holds = [&](const char* part) { return lines[i].find(part) != std::string::npos; };
      if (holds("ab") || holds("ch") || holds("cah") || holds("cdh")) {
        expected.push_back(i);
      }
    }
    EXPECT_EQ(holding, expected) << testing::PrintToString(text);
    EXPECT_EQ(tally.FirstLine.has_value(), lines.size() > (open ? 1u : 0u));
  }
}

// Lines far longer than the search for a cut, and a file that ends inside a line.
TEST_F(ReadJobTest, LongLinesAroundTheCutsAndAnOpenLastLine) {
  const std::string text = "first\r\n" + std::string(300000, 'x') + "\r\nshort\n" +
                           std::string(200000, 'y') + "\0\0\0"s + std::string(100000, 'z');
  const TLoad load = Load(Open(text), text.size(), 1000);
  ASSERT_EQ(load.Result.Outcome, TReadJob::TOutcome::Read);
  EXPECT_EQ(LinesOf(load.Shown, text), ModelLines(text));
  EXPECT_TRUE(load.Shown.LastLineOpen());
  EXPECT_EQ(load.Shown.Longest(), 300000u);
}

// The file ends before the size the load was asked for (it was cut meanwhile): what is there is
// shown, and no tail is kept, so that the next poll reads the file whole.
TEST_F(ReadJobTest, FileEndingBeforeTheSizeAskedFor) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + "\n";
  const TLoad load = Load(Open(text), text.size() * 3, text.size() / 2);
  ASSERT_EQ(load.Result.Outcome, TReadJob::TOutcome::Read);
  EXPECT_EQ(LinesOf(load.Shown, text), ModelLines(text));
  EXPECT_EQ(load.Result.Arrived, text.size());
  EXPECT_FALSE(load.Result.Tail);
}

// The line end a cut was chosen after is gone by the time the segments are read: the lines are
// those of the bytes read, not of a cut that no longer stands.
TEST_F(ReadJobTest, CutWhoseLineEndWasRewrittenMeanwhile) {
  std::string before;
  for (int i = 0; i < 1000; ++i) before += "line " + std::to_string(i) + "\r\n";
  for (const char replacement : {'x', '\r'}) {
    std::string after = before;
    const std::size_t cut = after.find('\n', after.size() / 2);  // where the one cut is chosen
    after[cut] = replacement;
    const TLoad load = Load(std::make_shared<TRewrittenAfterOneRead>(before, after), after.size(),
                            after.size() / 2);
    ASSERT_EQ(load.Result.Outcome, TReadJob::TOutcome::Read);
    EXPECT_EQ(LinesOf(load.Shown, after), ModelLines(after)) << replacement;
  }
}

TEST_F(ReadJobTest, ReadFailingInALaterSegmentFailsTheLoad) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + "\n";
  for (const std::uint64_t failFrom : {text.size() / 3, text.size() - 10}) {
    auto file =
        std::make_shared<TFailingFrom>(TLocalFileSystem().Open(FDir.Write("log", text)), failFrom);
    EXPECT_EQ(Load(file, text.size(), 1000).Result.Outcome, TReadJob::TOutcome::Failed) << failFrom;
  }
}

TEST_F(ReadJobTest, CancelledLoadEndsCancelled) {
  const std::string text(100000, '\n');
  TReadJob::TRequest request;
  request.File = Open(text);
  request.To = text.size();
  request.MinSegment = 1000;
  TReadJob job(std::move(request));
  job.Cancel();
  job.Run([] {});
  const std::optional<TReadJob::TResult> result = job.TakeResult();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->Outcome, TReadJob::TOutcome::Cancelled);
}

}  // namespace
}  // namespace quorv
