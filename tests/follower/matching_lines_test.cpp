#include "follower/matching_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "follower_fixture.h"
#include "temp_dir.h"
#include "workers.h"

namespace quorv {

void PrintTo(const TListedLine& listed, std::ostream* out) {
  *out << "line " << listed.Line() << " kind " << listed.Kind();
}

namespace {

using namespace std::string_literals;

constexpr std::size_t KPiece = std::size_t{1} << 20;  // the bytes a scan reads at a time
constexpr std::uint32_t KFindText = TListedLine::KFindText;

// CP932 and UTF-8 bytes of a few characters.
const std::string KCp932Show = "\x95\x5c\x8e\xa6";  // 表示: the first trail byte is '\'
const std::string KCp932Warn = "\x8c\x78\x8d\x90";  // 警告
const std::string KUtf8Error = "\xe3\x82\xa8\xe3\x83\xa9\xe3\x83\xbc";  // エラー

// What grep prints before a line (its 1-based number and ':' for a listed line, '-' for a
// context line) or "--" between runs.
using TMarks = std::vector<std::string>;

std::string Output(const std::string& command) {
  std::string out;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char piece[65536];
  while (const std::size_t got = std::fread(piece, 1, sizeof piece, pipe)) out.append(piece, got);
  pclose(pipe);
  return out;
}

// The marks of `grep -n` output, one record a line.
TMarks MarksOf(const std::string& out) {
  TMarks marks;
  for (std::size_t at = 0; at < out.size();) {
    std::size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    const std::string_view record(out.data() + at, end - at);
    if (record == "--") {
      marks.emplace_back("--");
    } else {
      const std::size_t digits = record.find_first_not_of("0123456789");
      marks.emplace_back(record.substr(0, digits + 1));
    }
    at = end + 1;
  }
  return marks;
}

TMarks MarksOf(const TListedRows& rows) {
  TMarks marks;
  for (std::size_t row = 0; row < rows.Count(); ++row) {
    const TListedLine listed = rows.At(row);
    if (listed.Kind() == TListedLine::KSeparator) {
      marks.emplace_back("--");
    } else {
      marks.push_back(std::to_string(listed.Line() + 1) +
                      (listed.Kind() == TListedLine::KContext ? "-" : ":"));
    }
  }
  return marks;
}

std::shared_ptr<const TRuleMatcher> Rules(const TWatchList& list) {
  return std::make_shared<const TRuleMatcher>(list);
}

TWatchRule Pattern(std::string match) {
  TWatchRule rule;
  rule.Name = "rule";
  rule.Match = std::move(match);
  rule.Regex = true;
  return rule;
}

TLineQuery FindText(std::vector<TNeedle> needles, bool inverse = false) {
  TLineQuery query;
  query.Needles = std::move(needles);
  query.Inverse = inverse;
  return query;
}

TLineQuery RuleQuery(const TWatchList& list) {
  TLineQuery query;
  query.Rules = Rules(list);
  return query;
}

// A list kept by scans on a worker that runs them when told, over real temporary files.
class MatchingLinesTest : public ::testing::Test {
protected:
  void Write(const std::string& bytes) { FFolder.Write("app.log", bytes); }
  void Append(const std::string& bytes) { FFolder.Append("app.log", bytes); }
  [[nodiscard]] std::uint64_t Size() const { return std::filesystem::file_size(FsPathOf(FPath)); }
  [[nodiscard]] std::shared_ptr<TOpenFile> Open() const { return FFiles.Open(FPath); }

  void Rebuild(TLineQuery query) { FList.Rebuild(Open(), Size(), std::move(query)); }
  // Runs the scans that wait, and those they start, to the end.
  void Fill() {
    while (FWorker.RunNext()) {
    }
    EXPECT_FALSE(FList.Filling());
    EXPECT_EQ(FList.Done(), FList.End());
  }
  [[nodiscard]] std::vector<TListedLine> Listed() const {
    std::vector<TListedLine> lines;
    for (std::size_t i = 0; i < FList.Count(); ++i) lines.push_back(FList.At(i));
    return lines;
  }

  // grep's output over the file for `patterns`, one a line; `options` as grep takes them.
  std::string Grep(const std::string& options, const std::string& patterns) const {
    const std::string patternFile = FFolder.Write("patterns", patterns);
    return Output("LC_ALL=C grep -a " + options + " -f '" + patternFile + "' '" + FPath + "'");
  }

  // The file's lines as the follower indexes them.
  [[nodiscard]] TFileLines Indexed() const {
    TFileLines lines(Open());
    TLineIndex index = lines.Index().Continuation();
    index.Continue(FFolder.Read("app.log"));
    lines.Splice(std::move(index));
    return lines;
  }
  // The bytes ExportRows writes of the list's rows with `context` lines around each.
  [[nodiscard]] std::string Exported(unsigned context) const {
    const TFileLines lines = Indexed();
    TListedRows rows;
    rows.Build(FList, context, lines.Count());
    std::string out;
    EXPECT_TRUE(ExportRows(rows, lines, [&out](std::string_view bytes) {
      out += bytes;
      return true;
    }));
    return out;
  }

  // First, so that it is removed after the list has let go of its files.
  TTempDir FFolder;
  std::string FPath = FFolder.File("app.log");
  THookedFileSystem FFiles;
  TManualWorker FWorker;
  int FChanges = 0;
  // Whenever it changes, the list holds each line once, in line order.
  TMatchingLines FList{FWorker, [this] {
                         ++FChanges;
                         for (std::size_t i = 1; i < FList.Count(); ++i) {
                           ASSERT_LT(FList.At(i - 1).Line(), FList.At(i).Line()) << "index " << i;
                         }
                       }};
};

// A text, what is looked for in it, and how grep is asked the same.
struct TGrepCase {
  std::string Name;
  std::string Text;
  std::vector<TNeedle> Needles;       // asked of grep -F
  std::vector<std::string> Patterns;  // regex rules, asked of grep -E
  bool Inverse = false;
  // grep's 1-based lines whose bytes hold a needle that the line does not show as its text:
  // grep lists them, the list does not (only the lines are compared then).
  std::vector<std::string> NotShown;
  bool IgnoreCase = false;  // of ASCII letters; asked of grep -i
  // Makes a text too big to build while the tests are listed; it then stands for Text.
  std::string (*MakeText)() = nullptr;
};

void PrintTo(const TGrepCase& c, std::ostream* out) { *out << c.Name; }

// A CP932 line of 表示 as long as find checks lines, whose every '\' is a trail byte.
std::string NearlyLongCp932() {
  std::string line = "sjis ";
  while (line.size() + KCp932Show.size() <= TFindJob::KLongestCheckedLine) line += KCp932Show;
  return line;
}

std::string TrailBytesOnlyText() { return NearlyLongCp932() + "\nutf8 C:\\temp\n"; }

// A line of 50 MB whose hit stands across two of a scan's reads.
std::string LongLineText() {
  std::string text = "before\n" + std::string(48 * KPiece - 2 - 7, 'x');
  text += "ERROR" + std::string(2 * KPiece, 'y') + "\nafter\nok ERROR\nok\n";
  return text;
}

std::vector<TGrepCase> GrepCases() {
  // Listed lines in runs that touch, overlap and stand apart under -C2, an empty line, and an
  // unterminated last line that holds a hit.
  const std::string runs =
      "ERROR one\nok\n\nok\nERROR two\nok\nok\nok\nok\nok\nERROR three\nERROR four\nok\nok\n"
      "ok\nok\nok\nok\nlast ERROR";
  return {
      {"Plain", runs, {{"ERROR", TNeedleForm::Any}}, {}},
      {"Inverse", runs, {{"ERROR", TNeedleForm::Any}}, {}, true},
      {"IgnoreCase",
       "Error one\nok\nok\nok\nok\nok\nerror\nok\nok\nok\nok\nok\nno\nlast eRRoR",
       {{"erROR", TNeedleForm::Any}},
       {},
       false,
       {},
       true},
      {"CrLf",
       "x\r\nERROR a\r\nok\r\nok\r\nok\r\nok\r\nERROR b\r\nok\r\nlast",
       {{"ERROR", TNeedleForm::Any}},
       {}},
      {"Utf8",
       "ジョブ 1 完了\n" + KUtf8Error + ": ディスク\nok\nok\nok\nok\n再試行 " + KUtf8Error + "\n",
       {{KUtf8Error, TNeedleForm::Utf8}},
       {}},
      {"Cp932",
       "sjis " + KCp932Warn + " " + KCp932Show + "\nok\nok\nok\nok\nok\n" + KCp932Show + "\n",
       {{KCp932Show, TNeedleForm::Cp932}},
       {}},
      // '\' is the trail byte of 表 in a CP932 line, and a character of its own in a UTF-8 line.
      {"TrailByte",
       "sjis " + KCp932Show + "\nutf8 C:\\temp\n",
       {{"\\", TNeedleForm::Any}},
       {},
       false,
       {"1:"}},
      // A line just short enough for find to check, whose every '\' is a trail byte: judged at
      // a cost of the line, not of the line for each of its hits.
      {"TrailBytesOnly",
       {},
       {{"\\", TNeedleForm::Any}},
       {},
       false,
       {"1:"},
       false,
       TrailBytesOnlyText},
      {"Regex",
       "db: took 12000 ms\nok took 12 ms\nx\nx\nx\nx\ndisk full on /var\nx\ndisk quota exceeded\n",
       {},
       {"took [0-9]{4,} ms", "disk (full|quota exceeded)"}},
      {"LongLine", {}, {{"ERROR", TNeedleForm::Any}}, {}, false, {}, false, LongLineText},
  };
}

class MatchingLinesGrepTest : public MatchingLinesTest,
                              public ::testing::WithParamInterface<TGrepCase> {};

// The lines listed, the rows with two lines of context around them and the bytes exported agree
// with grep's on the same file.
TEST_P(MatchingLinesGrepTest, AgreesWithGrep) {
  const TGrepCase& c = GetParam();
  const std::string text = c.MakeText ? c.MakeText() : c.Text;
  Write(text);
  TLineQuery query = FindText(c.Needles, c.Inverse);
  query.IgnoreAsciiCase = c.IgnoreCase;
  std::string patterns;
  std::string options = std::string(c.Inverse ? "-v " : "") + (c.IgnoreCase ? "-i " : "");
  if (c.Patterns.empty()) {
    for (const TNeedle& needle : c.Needles) patterns += needle.Bytes + "\n";
    options += "-F";
  } else {
    TWatchList list;
    for (const std::string& pattern : c.Patterns) {
      list.push_back(Pattern(pattern));
      patterns += pattern + "\n";
    }
    query.Rules = Rules(list);
    options += "-E";
  }
  Rebuild(std::move(query));
  Fill();

  TListedRows rows;
  rows.Build(FList, 0, Indexed().Count());
  TMarks grepped = MarksOf(Grep("-n " + options, patterns));
  std::erase_if(grepped, [&c](const std::string& mark) {
    return std::find(c.NotShown.begin(), c.NotShown.end(), mark) != c.NotShown.end();
  });
  EXPECT_EQ(MarksOf(rows), grepped);
  if (!c.NotShown.empty()) return;

  rows.Build(FList, 2, Indexed().Count());
  EXPECT_EQ(MarksOf(rows), MarksOf(Grep("-n -C2 " + options, patterns)));
  // grep ends an unterminated last line it prints with a line end; the export keeps the bytes.
  std::string expected = Grep("-C2 " + options, patterns);
  if (!text.ends_with('\n') && rows.Count() > 0 &&
      rows.At(rows.Count() - 1).Line() + 1 == Indexed().Count()) {
    expected.pop_back();
  }
  EXPECT_EQ(Exported(2), expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, MatchingLinesGrepTest, ::testing::ValuesIn(GrepCases()),
                         [](const auto& row) { return row.param.Name; });

// NUL runs are gaps that end a line and start none, as in the follower's line index; a line
// cut by a gap is exported with no line end.
TEST_F(MatchingLinesTest, NulGapsSplitLinesAsTheLineIndexDoes) {
  Write("ERROR a\0\0ERROR b\nx\0y ERROR\n\0\0\0\nok\0ERR\0OR\nlast ERROR"s);
  Rebuild(FindText({{"ERROR", TNeedleForm::Any}}));
  Fill();
  const TFileLines lines = Indexed();
  std::vector<TListedLine> expected;
  for (std::size_t line = 0; line < lines.Count(); ++line) {
    if (lines.LineBytes(line).find("ERROR") != std::string_view::npos) {
      expected.emplace_back(line, KFindText);
    }
  }
  EXPECT_EQ(Listed(), expected);
  EXPECT_EQ(expected.size(), 4u);
  EXPECT_EQ(Exported(0), "ERROR aERROR b\ny ERROR\nlast ERROR");
}

// The last line is judged as it stands while it is open, and again, once, with its whole text
// when later bytes complete it: what its first part held is neither kept nor counted twice.
TEST_F(MatchingLinesTest, LineCompletedByLaterBytesIsJudgedWhole) {
  Write("head\nthe disk fu");
  TWatchRule disk;
  disk.Match = "disk";
  Rebuild(RuleQuery({disk, Pattern("fu$"), Pattern("disk full")}));
  Fill();
  EXPECT_EQ(Listed(), (std::vector<TListedLine>{{1, 0}}));
  EXPECT_EQ(FList.Counts(), (std::vector<std::uint64_t>{1, 1, 0, 0}));

  Append("ll");
  FList.Grow(Size());
  Fill();
  EXPECT_EQ(Listed(), (std::vector<TListedLine>{{1, 0}}));
  EXPECT_EQ(FList.Counts(), (std::vector<std::uint64_t>{1, 0, 1, 0}));

  Append("\nnext fu\n");
  FList.Grow(Size());
  Fill();
  EXPECT_EQ(Listed(), (std::vector<TListedLine>{{1, 0}, {2, 1}}));
  EXPECT_EQ(FList.Counts(), (std::vector<std::uint64_t>{1, 1, 1, 0}));

  // A CR ends a line; the LF that follows it later completes that line end and adds no line.
  Write("ERROR a\r");
  Rebuild(FindText({{"ERROR", TNeedleForm::Any}}));
  Fill();
  Append("\nok\nERROR b\n");
  FList.Grow(Size());
  Fill();
  EXPECT_EQ(Listed(), (std::vector<TListedLine>{{0, KFindText}, {2, KFindText}}));
  EXPECT_EQ(FList.Counts(), (std::vector<std::uint64_t>{2}));
}

// Appended lines are listed and counted as grep lists them, whether the text grows after a
// scan ended or while one waits to run; each change is told.
TEST_F(MatchingLinesTest, GrowthListsTheNewLines) {
  Write("ERROR 1\nok\n");
  Rebuild(FindText({{"ERROR", TNeedleForm::Any}}));
  Append("ok\nERROR 2\n");  // before the rebuild's scan runs
  FList.Grow(Size());
  Fill();
  EXPECT_EQ(MarksOf(Grep("-n -F", "ERROR\n")), (TMarks{"1:", "4:"}));
  EXPECT_EQ(Listed(), (std::vector<TListedLine>{{0, KFindText}, {3, KFindText}}));

  std::string more;
  for (int i = 0; i < 20000; ++i) more += i % 7 == 0 ? "an ERROR line\n" : "an ok line\n";
  for (int round = 0; round < 3; ++round) {
    const int before = FChanges;
    Append(more);
    FList.Grow(Size());
    Fill();
    EXPECT_GT(FChanges, before);
    TListedRows rows;
    rows.Build(FList, 0, Indexed().Count());
    EXPECT_EQ(MarksOf(rows), MarksOf(Grep("-n -F", "ERROR\n")));
    EXPECT_EQ(FList.Counts(), (std::vector<std::uint64_t>{FList.Count()}));
  }
  EXPECT_EQ(FList.Count(), 2u + 3u * 2858u);
}

// A rebuild on the file that replaced the one listed (a rotation) lists only the new file's
// lines, and its growth goes on from the new file's last line.
TEST_F(MatchingLinesTest, RebuildOnAReplacedFileListsItsLines) {
  Write("ERROR old 1\nok\nok\nok\nERROR old 2\nERROR old 3 unfinished");
  const TLineQuery query = FindText({{"ERROR", TNeedleForm::Any}});
  Rebuild(query);
  Fill();
  ASSERT_EQ(FList.Count(), 3u);
  std::filesystem::rename(FsPathOf(FPath), FsPathOf(FFolder.File("app.log.1")));
  Write("ok\nERROR new");
  Rebuild(query);
  Fill();
  EXPECT_EQ(Listed(), (std::vector<TListedLine>{{1, KFindText}}));
  Append(" 1\nERROR new 2\n");
  FList.Grow(Size());
  Fill();
  EXPECT_EQ(Listed(), (std::vector<TListedLine>{{1, KFindText}, {2, KFindText}}));
  EXPECT_EQ(FList.Counts(), (std::vector<std::uint64_t>{2}));
  EXPECT_EQ(MarksOf(Grep("-n -F", "ERROR\n")), (TMarks{"2:", "3:"}));
}

// Another query given while a scan runs (between the reads of its pieces) or waits to run:
// only the last query's lines and counts are listed.
TEST_F(MatchingLinesTest, QueryChangedWhileAFillRuns) {
  std::string text;
  while (text.size() < 3 * KPiece) text += "ERROR alpha\nok\nWARN beta\nok\nok\n";
  Write(text);
  TWatchRule warn;
  warn.Match = "WARN";
  bool changed = false;
  FFiles.BeforeRead = [&](std::uint64_t offset) {
    if (offset >= KPiece && !changed) {
      changed = true;
      Rebuild(RuleQuery({warn}));
    }
  };
  Rebuild(FindText({{"ERROR", TNeedleForm::Any}}));
  Fill();
  EXPECT_TRUE(changed);
  const TMarks warns = MarksOf(Grep("-n -F", "WARN\n"));
  TListedRows rows;
  rows.Build(FList, 0, Indexed().Count());
  EXPECT_EQ(MarksOf(rows), warns);
  EXPECT_EQ(FList.Counts(), (std::vector<std::uint64_t>{warns.size(), 0}));
  for (std::size_t i = 0; i < FList.Count(); ++i) ASSERT_EQ(FList.At(i).Kind(), 0u);

  FFiles.BeforeRead = nullptr;
  Rebuild(RuleQuery({warn}));
  Rebuild(FindText({{"alpha", TNeedleForm::Any}}, true));  // before the first scan runs
  Fill();
  rows.Build(FList, 0, Indexed().Count());
  EXPECT_EQ(MarksOf(rows), MarksOf(Grep("-n -v -F", "alpha\n")));
  EXPECT_EQ(FList.At(0).Kind(), TListedLine::KNone);
}

// A line's kind is the first entry it holds, or the find text when it holds none; each entry's
// count and the find text's count are of the listed lines that hold it, whatever their kind.
TEST_F(MatchingLinesTest, KindsAndCountsPerEntry) {
  Write("disk full\nquota\nERROR only\nok\ndisk ERROR\nquota ERROR");
  TWatchRule disk;
  disk.Match = "disk";
  Rebuild([&] {
    TLineQuery query = RuleQuery({disk, Pattern("full|quota")});
    query.Needles = {{"ERROR", TNeedleForm::Any}};
    return query;
  }());
  Fill();
  EXPECT_EQ(Listed(), (std::vector<TListedLine>{{0, 0}, {1, 1}, {2, KFindText}, {4, 0}, {5, 1}}));
  EXPECT_EQ(FList.Counts(), (std::vector<std::uint64_t>{2, 3, 3}));
  EXPECT_EQ(FList.AtOrBefore(0), 0u);
  EXPECT_EQ(FList.AtOrBefore(3), 2u);
  EXPECT_EQ(FList.AtOrBefore(9), 4u);

  // Inverse lists the lines that hold nothing, which hold no entry to count.
  TLineQuery inverse = RuleQuery({disk});
  inverse.Needles = {{"ERROR", TNeedleForm::Any}};
  inverse.Inverse = true;
  Rebuild(inverse);
  Fill();
  EXPECT_EQ(Listed(), (std::vector<TListedLine>{{1, TListedLine::KNone}, {3, TListedLine::KNone}}));
  EXPECT_EQ(FList.Counts(), (std::vector<std::uint64_t>{0, 0}));
  EXPECT_EQ(FList.AtOrBefore(0), std::nullopt);
}

// A watch list none of whose entries can match (a pattern that does not compile) still has its
// entries' counts: the find text's lines are counted in the find text's place, after them.
TEST_F(MatchingLinesTest, FindTextCountedAfterEntriesThatCannotMatch) {
  Write("ERROR a\nok\nERROR b\nERROR c");
  TLineQuery query = RuleQuery({Pattern("(unclosed")});
  query.Needles = {{"ERROR", TNeedleForm::Any}};
  Rebuild(query);
  Fill();
  EXPECT_EQ(Listed(), (std::vector<TListedLine>{{0, KFindText}, {2, KFindText}, {3, KFindText}}));
  EXPECT_EQ(FList.Counts(), (std::vector<std::uint64_t>{0, 3}));
}

// The list holds the lines that find stops in, skipping alike the hits a line does not show
// (a '\' that is the trail byte of a CP932 character), and taking every hit in a line too long
// for find to check.
TEST_F(MatchingLinesTest, ListsTheLinesFindStopsIn) {
  std::string longCp932 = "sjis ";
  while (longCp932.size() <= TFindJob::KLongestCheckedLine) longCp932 += KCp932Show;
  Write("sjis " + KCp932Show + "\nutf8 C:\\temp\n" + longCp932 + "\nok\n");
  const std::vector<TNeedle> needles = {{"\\", TNeedleForm::Any}};
  Rebuild(FindText(needles));
  Fill();
  const TFileLines lines = Indexed();
  std::vector<TListedLine> stops;
  for (std::uint64_t from = 0; from < Size();) {
    TFindRequest request;
    request.File = Open();
    request.End = Size();
    request.From = from;
    request.Needles = needles;
    TFindJob job(std::move(request));
    job.Run([] {});
    const TFindResult found = job.TakeResult().value();
    if (found.Outcome != TFindResult::TOutcome::Found || found.Wrapped) break;
    const std::size_t line = lines.Index().LineEndingAfter(found.Offset);
    stops.emplace_back(line, KFindText);
    from = line + 1 < lines.Count() ? lines.Index().Range(line + 1).Start : Size();
  }
  EXPECT_EQ(stops, (std::vector<TListedLine>{{1, KFindText}, {2, KFindText}}));
  EXPECT_EQ(Listed(), stops);
}

// A needle in the encoding chosen for every line counts where the query's test says a character
// starts (here: pairs of bytes from 0xA1 up, as in EUC-JP), and anywhere without a test.
TEST_F(MatchingLinesTest, ChosenEncodingHitsStartCharacters) {
  Write("\xa1\xcb\xdc\xa1\nx\xcb\xdc\nok\n");
  TLineQuery query = FindText({{"\xcb\xdc", TNeedleForm::Chosen}});
  Rebuild(query);
  Fill();
  EXPECT_EQ(Listed(), (std::vector<TListedLine>{{0, KFindText}, {1, KFindText}}));
  query.StartsChar = [](std::string_view line, std::size_t at) {
    std::size_t i = 0;
    while (i < at) i += static_cast<unsigned char>(line[i]) >= 0xA1 ? 2u : 1u;
    return i == at;
  };
  Rebuild(query);
  Fill();
  EXPECT_EQ(Listed(), (std::vector<TListedLine>{{1, KFindText}}));
}

}  // namespace
}  // namespace quorv
