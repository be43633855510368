/*
 * Checks how TLineBuffer cuts bytes into lines and stores them. A table of texts goes through
 * Split and Join; other tests feed text in pieces through Continue, or through Reserve and Commit,
 * and compare the lines with expected ones or with those of one Split. The rest hold the storage
 * to limits: stored lines that stay in place, few moves of a growing line, a bounded allocation.
 */
#include "text/line_buffer.h"
#include "lines_of.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quorv {
namespace {

struct TSplitCase {
  const char* Name;
  std::string Bytes;
  TLines Lines;
  // What Join gives: CR LF after each line, whatever ended it in the input, and also after a last
  // line left unfinished.
  std::string Joined;
};

void PrintTo(const TSplitCase& c, std::ostream* out) { *out << c.Name; }

class SplitTest : public ::testing::TestWithParam<TSplitCase> {};

TEST_P(SplitTest, SplitsAndJoins) {
  const TSplitCase& c = GetParam();
  TLineBuffer buffer;
  buffer.Split(c.Bytes);
  EXPECT_EQ(LinesOf(buffer), c.Lines);
  EXPECT_EQ(buffer.Join(), c.Joined);
}

using namespace std::string_literals;

// The s suffix on the cases with a NUL keeps the bytes after it, which a plain literal would lose
// on conversion to std::string. In "a\n\rb" LF and CR each end a line, with an empty one between
// them. The first NUL ends the text: "a\0b\nc" gives only the line a.
INSTANTIATE_TEST_SUITE_P(
    Rules, SplitTest,
    ::testing::Values(TSplitCase{"Empty", "", {}, ""},
                      TSplitCase{"CrLf", "a\r\nb\r\n", {"a", "b"}, "a\r\nb\r\n"},
                      TSplitCase{"LoneLf", "a\nb", {"a", "b"}, "a\r\nb\r\n"},
                      TSplitCase{"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
                      TSplitCase{"CrCr", "a\r\rb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
                      TSplitCase{"CrCrLf", "a\r\r\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
                      TSplitCase{"NulEndsText", "a\0b\nc"s, {"a"}, "a\r\n"},
                      TSplitCase{"NulAfterLineEnd", "a\n\0b"s, {"a"}, "a\r\n"},
                      TSplitCase{"NulFirst", "\0a\n"s, {}, ""},
                      TSplitCase{"LeadingLf", "\nx", {"", "x"}, "\r\nx\r\n"},
                      TSplitCase{"OnlyCr", "\r", {""}, "\r\n"},
                      TSplitCase{"HighBytes",
                                 "\x82\xa0\x0a\xe3\x81\x82",
                                 {"\x82\xa0", "\xe3\x81\x82"},
                                 "\x82\xa0\r\n\xe3\x81\x82\r\n"},
                      TSplitCase{"TabsAndBlanksKept", " \ta \n", {" \ta "}, " \ta \r\n"}),
    [](const auto& row) { return row.param.Name; });

TEST(LineBufferTest, ContinuationExtendsTheUnfinishedLine) {
  TLineBuffer buffer;
  auto first = buffer.Continue("one\ntw");
  EXPECT_EQ(first.FirstChanged, 0u);
  EXPECT_TRUE(buffer.LastLineOpen());
  auto second = buffer.Continue("o\r");
  EXPECT_EQ(second.FirstChanged, 1u);
  EXPECT_FALSE(buffer.LastLineOpen());
  // The LF that completes a CR LF split across two reads is no second line end.
  auto third = buffer.Continue("\nthree\n");
  EXPECT_EQ(third.FirstChanged, 2u);
  EXPECT_EQ(LinesOf(buffer), (TLines{"one", "two", "three"}));
}

TEST(LineBufferTest, NulFinishesTheLineAndStopsTheRead) {
  TLineBuffer buffer;
  buffer.Continue("abc");
  auto cut = buffer.Continue("de\0ignored\n"s);
  EXPECT_TRUE(cut.StoppedAtNul);
  EXPECT_FALSE(buffer.LastLineOpen());
  // The NUL finished the line, so this read starts a line of its own instead of extending abcde.
  buffer.Continue("next\n");
  EXPECT_EQ(LinesOf(buffer), (TLines{"abcde", "next"}));
}

TEST(LineBufferTest, AnyPiecesGiveTheLinesOfOneSplit) {
  std::mt19937 random(12345);
  // No NUL here: Continue accepts more after a piece that held one, while Split drops all that
  // follows it, so the two would differ.
  const std::string alphabet = "ab\r\n\xe3";
  for (int round = 0; round < 300; ++round) {
    std::string text(random() % 200, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    TLineBuffer whole;
    whole.Split(text);
    TLineBuffer pieces;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t n = std::min<std::size_t>(text.size() - at, 1 + random() % 7);
      pieces.Continue(std::string_view(text).substr(at, n));
      at += n;
    }
    ASSERT_EQ(LinesOf(pieces), LinesOf(whole)) << "text: " << testing::PrintToString(text);
  }
}

TEST(LineBufferTest, AddAndAppendKeepOrderAndDuplicates) {
  TLineBuffer source;
  source.Add("x");
  source.Add("");
  source.Add("x");
  TLineBuffer target;
  target.Continue("open");
  // The last line of the target is still open here; the appended x must not join it.
  target.Append(source);
  EXPECT_EQ(LinesOf(target), (TLines{"open", "x", "", "x"}));
  EXPECT_EQ(LinesOf(source), (TLines{"x", "", "x"}));
  target.Clear();
  EXPECT_EQ(target.Count(), 0u);
  EXPECT_EQ(target.Join(), "");
}

TEST(LineBufferTest, GrowingNeverMovesStoredLines) {
  TLineBuffer buffer;
  buffer.Continue("first line\n");
  const char* stored = buffer.Line(0).data();
  const std::string line(100, 'x');
  // Adds 20 MB of text after the pointer was taken; a view kept from Line is usable only while its
  // bytes stay put.
  for (int i = 0; i < 200000; ++i) {
    buffer.Continue(line);
    buffer.Continue("\n");
  }
  EXPECT_EQ(buffer.Line(0).data(), stored);
  EXPECT_EQ(buffer.Count(), 200001u);
  EXPECT_EQ(buffer.Line(200000), line);
}

TEST(LineBufferTest, AnUnfinishedLineStaysWholeAcrossChunks) {
  TLineBuffer buffer;
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    // Neighbouring pieces differ in their letter, so one lost or out of place shows in the
    // comparison.
    const std::string piece(997, static_cast<char>('a' + i % 26));
    buffer.Continue(piece);
    expected += piece;
  }
  ASSERT_EQ(buffer.Count(), 1u);
  EXPECT_EQ(buffer.Line(0), expected);
}

TEST(LineBufferTest, AHugeGrowingLineMovesOnlyAFewTimes) {
  TLineBuffer buffer;
  const std::string piece(std::size_t{1} << 20, 'z');
  const char* at = nullptr;
  int moves = 0;
  for (int i = 0; i < 160; ++i) {
    buffer.Continue(piece);
    // The first placement counts too, since at starts null. Room that doubles from 1 MiB passes
    // 160 MiB after 8 doublings, which makes 9 moves, within the 12 allowed.
    if (buffer.Line(0).data() != at) ++moves;
    at = buffer.Line(0).data();
  }
  EXPECT_EQ(buffer.Line(0).size(), piece.size() * 160);
  EXPECT_LE(moves, 12);  // doubling room, not a copy of the whole line per piece
}

TEST(LineBufferTest, CostsItsBytesAndAFewBytesALine) {
  TLineBuffer buffer;
  const std::string line(60, 'y');
  std::uint64_t bytes = 0;
  constexpr std::size_t KLines = 1'000'000;
  for (std::size_t i = 0; i < KLines; ++i) {
    buffer.Continue(line);
    buffer.Continue("\n");
    // With its LF a line takes 61 bytes, 61,000,000 in all; the limit below adds 16 bytes a line
    // and 64 MiB.
    bytes += line.size() + 1;
  }
  // The chunks may hold one growth step beyond the bytes; lines cost their index entry.
  EXPECT_LE(buffer.AllocatedBytes(), bytes + 16 * KLines + (std::size_t{64} << 20));
}

TEST(LineBufferTest, ZeroCopyReadMatchesContinue) {
  TLineBuffer buffer;
  const std::string text = "alpha\r\nbeta\rgamma";
  std::size_t at = 0;
  while (at < text.size()) {
    auto room = buffer.Reserve(text.size() - at);
    ASSERT_FALSE(room.empty());
    // At most 3 bytes a commit: given that much room, the CR after alpha ends the second commit
    // and its LF begins the third.
    const std::size_t n = std::min<std::size_t>(room.size(), 3);
    std::copy_n(text.data() + at, n, room.data());
    buffer.Commit(n);
    at += n;
  }
  EXPECT_EQ(LinesOf(buffer), (TLines{"alpha", "beta", "gamma"}));
  EXPECT_TRUE(buffer.LastLineOpen());
}

}  // namespace
}  // namespace quorv
