#include "follower/file_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "temp_dir.h"
#include "text/line_buffer.h"
#include "workers.h"

namespace quorv {

bool operator==(const TFindResult& a, const TFindResult& b) {
  return a.Outcome == b.Outcome && a.Offset == b.Offset && a.Length == b.Length &&
         a.Wrapped == b.Wrapped;
}
void PrintTo(const TFindResult& r, std::ostream* out) {
  *out << "outcome " << static_cast<int>(r.Outcome) << " at " << r.Offset << " length " << r.Length
       << (r.Wrapped ? " wrapped" : "");
}

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using TOutcome = TFindResult::TOutcome;

constexpr auto KForward = TFindDirection::Forward;
constexpr auto KBackward = TFindDirection::Backward;

// CP932 and UTF-8 bytes of a few characters.
const std::string KCp932A = "\x82\xa0";             // あ
const std::string KCp932Show = "\x95\x5c\x8e\xa6";  // 表示: the first trail byte is '\'
const std::string KUtf8A = "\xe3\x81\x82";          // あ
const std::string KUtf8EAcute = "\xc3\xa9";         // é; in CP932 two half-width katakana

class FileSearchTest : public ::testing::Test {
protected:
  void Write(const std::string& bytes) {
    std::ofstream(FPath, std::ios::binary | std::ios::trunc) << bytes;
    FSize = bytes.size();
  }
  TFindRequest Request(std::uint64_t from, TFindDirection direction, std::vector<TNeedle> needles,
                       bool ignoreCase = false) const {
    TFindRequest request;
    request.File = TLocalFileSystem().Open(CorePathOf(FPath));
    request.End = FSize;
    request.From = from;
    request.Direction = direction;
    request.Needles = std::move(needles);
    request.IgnoreAsciiCase = ignoreCase;
    return request;
  }
  static TFindResult Run(TFindRequest request) {
    TFindJob job(std::move(request));
    job.Run([] {});
    return job.TakeResult().value();
  }
  TFindResult Find(std::uint64_t from, TFindDirection direction, const std::string& needle,
                   TNeedleForm form = TNeedleForm::Any) const {
    return Run(Request(from, direction, {{needle, form}}));
  }

  TTempDir FFolder;
  fs::path FPath = FsPathOf(FFolder.File("app.log"));
  std::uint64_t FSize = 0;
};

TFindResult Found(std::uint64_t offset, std::size_t length, bool wrapped = false) {
  return {TOutcome::Found, offset, length, wrapped};
}
const TFindResult KNotFound{TOutcome::NotFound, 0, 0, false};

// Next and previous from different places, wrapping around once at either end.
TEST_F(FileSearchTest, NextAndPreviousWrapAround) {
  Write("ERROR one\nok\nan ERROR two\nok\n");  // hits at 0 and 16
  EXPECT_EQ(Find(0, KForward, "ERROR"), Found(0, 5));
  EXPECT_EQ(Find(1, KForward, "ERROR"), Found(16, 5));  // from inside the first hit
  EXPECT_EQ(Find(16, KForward, "ERROR"), Found(16, 5));
  EXPECT_EQ(Find(17, KForward, "ERROR"), Found(0, 5, true));
  EXPECT_EQ(Find(FSize, KBackward, "ERROR"), Found(16, 5));
  EXPECT_EQ(Find(16, KBackward, "ERROR"), Found(0, 5));
  EXPECT_EQ(Find(0, KBackward, "ERROR"), Found(16, 5, true));
  EXPECT_EQ(Find(5, KForward, "FATAL"), KNotFound);
  EXPECT_EQ(Find(5, KBackward, "FATAL"), KNotFound);
}

// A hit never spans a line end or a NUL, nor reaches past the text's end, and a needle that
// holds a line end is never found.
TEST_F(FileSearchTest, HitsStayInOneLineOfTheText) {
  Write("ERR\nOR ERR\r\nOR ERR\0\0OR ERR"s);
  EXPECT_EQ(Find(0, KForward, "ERROR"), KNotFound);
  EXPECT_EQ(Find(0, KForward, "ERR\nOR"), KNotFound);
  Write("line ERROR\nERR");
  TFindRequest request = Request(0, KForward, {{"ERROR", TNeedleForm::Any}});
  request.End = 8;  // the text shown so far ends inside the hit
  EXPECT_EQ(Run(std::move(request)), KNotFound);
}

TEST_F(FileSearchTest, CaseOfAsciiLettersIgnoredOnRequest) {
  Write("a line\nan Error: disk\n");
  EXPECT_EQ(Run(Request(0, KForward, {{"error: DISK", TNeedleForm::Any}}, true)), Found(10, 11));
  EXPECT_EQ(Run(Request(0, KForward, {{"error: DISK", TNeedleForm::Any}}, false)), KNotFound);
}

// A hit counts only where the line shows the needle's text: in the encoding the line is shown
// in, from the start of one of its characters.
TEST_F(FileSearchTest, HitsMatchWhatTheLinesShow) {
  // '\' is the trail byte of 表 in a CP932 line, and a character of its own in a UTF-8 line.
  Write("sjis " + KCp932Show + "\nutf8 C:\\temp\n");
  EXPECT_EQ(Find(0, KForward, "\\"), Found(15 + 2, 1));
  // é's UTF-8 bytes in a CP932 line are two katakana; in a UTF-8 line they are é.
  Write("sjis " + KCp932A + KUtf8EAcute + "\nutf8 caf" + KUtf8EAcute + "\n");
  EXPECT_EQ(Find(0, KForward, KUtf8EAcute, TNeedleForm::Utf8), Found(18, 2));
  // あ's CP932 bytes stand inside a UTF-8 character (₠ is E2 82 A0) and as あ in CP932.
  Write("utf8 \xe2\x82\xa0\nsjis " + KCp932A + "\n");
  EXPECT_EQ(Find(0, KForward, KCp932A, TNeedleForm::Cp932), Found(14, 2));
  EXPECT_EQ(Find(0, KForward, KUtf8A, TNeedleForm::Utf8), KNotFound);
}

// A needle in the encoding chosen for every line counts wherever the request's test says a
// character starts (here: pairs of bytes from 0xA1 up, as in EUC-JP), with no test anywhere;
// the test sees the whole line the hit stands in.
TEST_F(FileSearchTest, ChosenEncodingHitsStartCharacters) {
  Write("\xa1\xcb\xdc\xa1\nx\xcb\xdc\n");
  TFindRequest request = Request(0, KForward, {{"\xcb\xdc", TNeedleForm::Chosen}});
  std::vector<std::string> lines;
  request.StartsChar = [&lines](std::string_view line, std::size_t at) {
    lines.emplace_back(line);
    std::size_t i = 0;
    while (i < at) i += static_cast<unsigned char>(line[i]) >= 0xA1 ? 2u : 1u;
    return i == at;
  };
  EXPECT_EQ(Run(request), Found(6, 2));
  EXPECT_EQ(lines, (std::vector<std::string>{"\xa1\xcb\xdc\xa1", "x\xcb\xdc"}));
  EXPECT_EQ(Find(0, KForward, "\xcb\xdc", TNeedleForm::Chosen), Found(1, 2));
}

// The unfinished last line may end inside a UTF-8 character: it is still shown as UTF-8, until
// later bytes make it CP932.
TEST_F(FileSearchTest, UnfinishedLastLineEndingInsideACharacter) {
  Write("old\n" + KUtf8EAcute + " caf\xc3");
  EXPECT_EQ(Find(0, KForward, KUtf8EAcute, TNeedleForm::Utf8), Found(4, 2));
  Write("old\n" + KUtf8EAcute + " caf\xc3!\n");
  EXPECT_EQ(Find(0, KForward, KUtf8EAcute, TNeedleForm::Utf8), KNotFound);
}

// Hits where the pieces read meet, at the far end of long lines, and with both needles of a
// text: the nearest in the direction of the search wins.
TEST_F(FileSearchTest, LongTextsAndTwoNeedles) {
  const std::size_t piece = std::size_t{1} << 20;
  std::string text(piece - 3, 'x');
  text += "NEEDLE\n";                                // straddles the first piece's end
  text += std::string(10000, 'y') + KCp932A + "\n";  // a CP932 line of a few reads
  text += "z " + KUtf8A + "\n";
  Write(text);
  const TNeedle utf8{KUtf8A, TNeedleForm::Utf8};
  const TNeedle cp932{KCp932A, TNeedleForm::Cp932};
  EXPECT_EQ(Find(0, KForward, "NEEDLE"), Found(piece - 3, 6));
  EXPECT_EQ(Run(Request(0, KForward, {utf8, cp932})), Found(piece + 10004, 2));
  EXPECT_EQ(Run(Request(FSize, KBackward, {cp932, utf8})), Found(FSize - 4, 3));
  // Backward, the first piece read begins inside the hit.
  Write(std::string(10, 'x') + "NEEDLE" + std::string(piece - 3, 'y'));
  EXPECT_EQ(Find(FSize, KBackward, "NEEDLE"), Found(10, 6));
}

// Phrases are found as bytes, as alerts match them, whatever the line shows (a CP932 trail
// byte included): the first hit forward and the last backward, whichever phrase it is, across
// the pieces the file is read in, wrapping around once; never across a line end or a NUL gap.
TEST_F(FileSearchTest, PhrasesAsBytes) {
  TLineBuffer list;
  list.Split("disk full\nERROR\n\\\nfull");
  const auto phrases = std::make_shared<const TRuleMatcher>(PhraseList(list));
  const auto find = [&](std::uint64_t from, TFindDirection direction) {
    TFindRequest request = Request(from, direction, {});
    request.Rules = phrases;
    return Run(std::move(request));
  };
  const std::size_t piece = std::size_t{1} << 20;
  // "disk full" at 0 (and "full" at 5), '\' at 12 inside 表, "ERROR" straddling the first
  // piece's end, "ERR" and "OR" either side of a line end and of a NUL gap.
  std::string text = "disk full\n " + KCp932Show + "\n";
  text += std::string(piece - 2 - text.size(), 'x') + "ERROR\nERR\nOR ERR"s + "\0\0OR\n"s;
  Write(text);
  EXPECT_EQ(find(0, KForward), Found(0, 9));
  EXPECT_EQ(find(1, KForward), Found(5, 4));
  EXPECT_EQ(find(6, KForward), Found(12, 1));
  EXPECT_EQ(find(13, KForward), Found(piece - 2, 5));
  EXPECT_EQ(find(piece, KForward), Found(0, 9, true));
  EXPECT_EQ(find(FSize, KBackward), Found(piece - 2, 5));
  EXPECT_EQ(find(piece - 2, KBackward), Found(12, 1));
  EXPECT_EQ(find(5, KBackward), Found(0, 9));
  EXPECT_EQ(find(0, KBackward), Found(piece - 2, 5, true));
  TFindRequest none = Request(0, KForward, {});
  none.Rules = std::make_shared<const TRuleMatcher>(TWatchList{});
  EXPECT_EQ(Run(std::move(none)), KNotFound);
}

// F8 goes through every entry: a pattern's match and a case-insensitive phrase, forward and
// backward, a match in a line that straddles the pieces the file is read in, never across a
// NUL gap; an anchored pattern matches at its line's start only.
TEST_F(FileSearchTest, RulesByTheirOptions) {
  TWatchRule took;
  took.Name = "slow";
  took.Match = "^took [0-9]{4,} ms";
  took.Regex = true;
  TWatchRule fatal;
  fatal.Name = "fatal";
  fatal.Match = "fatal";
  fatal.MatchCase = false;
  const auto rules = std::make_shared<const TRuleMatcher>(TWatchList{took, fatal});
  const auto find = [&](std::uint64_t from, TFindDirection direction) {
    TFindRequest request = Request(from, direction, {});
    request.Rules = rules;
    return Run(std::move(request));
  };
  const std::size_t piece = std::size_t{1} << 20;
  std::string text = "took 99 ms\n x took 1234 ms\ntook 12\0\0"s + "2345 ms\n";
  text += std::string(piece - 8 - text.size(), 'y') + "\ntook 12345 ms\nA FATAL one\n";
  Write(text);
  const std::uint64_t slow = piece - 7;
  const std::uint64_t fatalAt = slow + 16;
  EXPECT_EQ(find(0, KForward), Found(slow, 13));
  EXPECT_EQ(find(slow + 1, KForward), Found(fatalAt, 5));
  EXPECT_EQ(find(fatalAt + 1, KForward), Found(slow, 13, true));
  EXPECT_EQ(find(FSize, KBackward), Found(fatalAt, 5));
  EXPECT_EQ(find(fatalAt, KBackward), Found(slow, 13));
  EXPECT_EQ(find(slow, KBackward), Found(fatalAt, 5, true));
}

class TFailingFile final : public TOpenFile {
public:
  std::optional<TFileProbe> Probe() const override { return std::nullopt; }
  std::optional<std::size_t> ReadAt(std::uint64_t, std::span<char>) override {
    return std::nullopt;
  }
};

TEST_F(FileSearchTest, FailedReadAndCancel) {
  Write("ERROR\n");
  TFindRequest failing = Request(0, KForward, {{"ERROR", TNeedleForm::Any}});
  failing.File = std::make_shared<TFailingFile>();
  EXPECT_EQ(Run(std::move(failing)).Outcome, TOutcome::Failed);
  TFindJob job(Request(0, KForward, {{"ERROR", TNeedleForm::Any}}));
  job.Cancel();
  job.Run([] {});
  EXPECT_EQ(job.TakeResult().value().Outcome, TOutcome::Cancelled);
}

// One search at a time: a new one cancels the one before, whose result never arrives.
TEST_F(FileSearchTest, FinderRunsTheLastSearchOnly) {
  Write("ERROR\nFATAL\n");
  TManualWorker worker;
  TFinder finder(worker);
  std::vector<std::string> done;
  finder.Find(Request(0, KForward, {{"ERROR", TNeedleForm::Any}}),
              [&](const TFindResult&) { done.push_back("first"); });
  finder.Find(Request(0, KForward, {{"FATAL", TNeedleForm::Any}}), [&](const TFindResult& r) {
    done.push_back("second at " + std::to_string(r.Offset));
  });
  EXPECT_TRUE(finder.Running());
  while (worker.RunNext()) {
  }
  EXPECT_EQ(done, (std::vector<std::string>{"second at 6"}));
  EXPECT_FALSE(finder.Running());
}

// The window's event loop may still hold a search's news when the finder is destroyed.
TEST_F(FileSearchTest, NewsThatOutlivesItsFinderIsDropped) {
  Write("ERROR\n");
  TManualWorker worker;
  bool done = false;
  {
    TFinder finder(worker);
    finder.Find(Request(0, KForward, {{"ERROR", TNeedleForm::Any}}),
                [&](const TFindResult&) { done = true; });
  }
  ASSERT_TRUE(worker.RunNext());
  EXPECT_FALSE(done);
}

struct TShownCase {
  const char* Name;
  std::string Line;
  std::size_t Start;
  TNeedleForm Form;
  bool Open;
  bool Shown;
};

void PrintTo(const TShownCase& c, std::ostream* out) { *out << c.Name; }

class HitShownWholeRules : public ::testing::TestWithParam<TShownCase> {};

TEST_P(HitShownWholeRules, AsTheLineIsShown) {
  const TShownCase& c = GetParam();
  EXPECT_EQ(HitShownWhole(c.Line, c.Start, c.Form, c.Open), c.Shown);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, HitShownWholeRules,
    ::testing::Values(
        TShownCase{"AsciiInUtf8", "a " + KUtf8A + "b", 5, TNeedleForm::Any, false, true},
        TShownCase{"AsciiOnACp932Trail", KCp932Show, 1, TNeedleForm::Any, false, false},
        TShownCase{"AsciiAfterCp932Pairs", KCp932Show + "x", 4, TNeedleForm::Any, false, true},
        TShownCase{"AsciiAfterABadLeadByte", "\x81 x", 2, TNeedleForm::Any, false, true},
        TShownCase{"Utf8InUtf8", "a" + KUtf8A, 1, TNeedleForm::Utf8, false, true},
        TShownCase{"Utf8InCp932", KCp932A + KUtf8EAcute, 2, TNeedleForm::Utf8, false, false},
        TShownCase{"Cp932InCp932", "x" + KCp932A, 1, TNeedleForm::Cp932, false, true},
        TShownCase{"Cp932OnATrail", "\x82\x82\xa0", 1, TNeedleForm::Cp932, false, false},
        TShownCase{"Cp932InUtf8", "\xe2\x82\xa0", 1, TNeedleForm::Cp932, false, false},
        TShownCase{"SurrogateIsNotUtf8", "\xed\xa0\x80 \x82\xa0", 4, TNeedleForm::Cp932, false,
                   true},
        TShownCase{"OverlongIsNotUtf8", "\xc0\xaf" + KUtf8A, 2, TNeedleForm::Utf8, false, false},
        TShownCase{"OpenLineEndingInACharacter", KUtf8A + "\xe3\x81", 0, TNeedleForm::Utf8, true,
                   true},
        TShownCase{"FinishedLineEndingInACharacter", KUtf8A + "\xe3\x81", 0, TNeedleForm::Utf8,
                   false, false}),
    [](const auto& row) { return row.param.Name; });

}  // namespace
}  // namespace quorv
