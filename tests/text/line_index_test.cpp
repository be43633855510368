#include "text/line_index.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "lines_of.h"
#include "split_model.h"

namespace quorv {
namespace {

using namespace std::string_literals;

struct TIndexCase {
  const char* Name;
  std::string Bytes;
  TLines Lines;
  bool Open;
};

void PrintTo(const TIndexCase& c, std::ostream* out) { *out << c.Name; }

class LineIndexRules : public ::testing::TestWithParam<TIndexCase> {};

TEST_P(LineIndexRules, SplitsAsAWholeAndByteByByte) {
  const TIndexCase& c = GetParam();
  TLineIndex whole;
  whole.Continue(c.Bytes);
  EXPECT_EQ(LinesOf(whole, c.Bytes), c.Lines);
  EXPECT_EQ(whole.LastLineOpen(), c.Open);
  EXPECT_EQ(whole.End(), c.Bytes.size());
  EXPECT_EQ(ModelLines(c.Bytes), c.Lines);
  TLineIndex bytes;
  for (const char b : c.Bytes) bytes.Continue(std::string_view(&b, 1));
  EXPECT_EQ(LinesOf(bytes, c.Bytes), c.Lines);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, LineIndexRules,
    ::testing::Values(
        TIndexCase{"Empty", "", {}, false},
        TIndexCase{"CrLfLfCr", "a\r\nb\nc\rd", {"a", "b", "c", "d"}, true},
        TIndexCase{"LfCrIsTwoEnds", "a\n\rb\n", {"a", "", "b"}, false},
        TIndexCase{"EmptyLines", "\n\r\n\r", {"", "", ""}, false},
        TIndexCase{"NulInTheMiddleEndsTheLine", "a\0b\nc"s, {"a", "b", "c"}, true},
        TIndexCase{"NulRunAtTheStart", "\0\0\0x\n"s, {"x"}, false},
        TIndexCase{"OnlyNuls", "\0\0\0\0"s, {}, false},
        TIndexCase{"NulRunAtTheEndFinishesTheLine", "a\nb\0\0"s, {"a", "b"}, false},
        TIndexCase{"NulAfterALineEndAddsNoLine", "a\n\0\0b\n"s, {"a", "b"}, false},
        TIndexCase{"NulBetweenCrAndLfKeepsTwoEnds", "a\r\0\nb"s, {"a", "", "b"}, true},
        TIndexCase{"NulBeforeCr", "a\0\rb"s, {"a", "", "b"}, true},
        TIndexCase{"CrashHole",
                   "before crash\n"s + std::string(4096, '\0') + "after reboot ERROR\nmore\n",
                   {"before crash", "after reboot ERROR", "more"},
                   false},
        TIndexCase{"HighBytesKept", "\x82\xa0\n\xe3\x81\x82", {"\x82\xa0", "\xe3\x81\x82"}, true}),
    [](const auto& row) { return row.param.Name; });

// Continued in random pieces (runs of NULs sometimes as holes), handed over in random parts from a
// continuation, the lines are those of the text split at once.
TEST(LineIndexTest, PiecesAndSplicesGiveTheLinesOfOneSplit) {
  std::mt19937 random(2026);
  const std::string alphabet = "ab\r\n\0\0"s;
  for (int round = 0; round < 400; ++round) {
    std::string text(random() % 300, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    TLineIndex shown;
    TLineIndex building = shown.Continuation();
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t n = std::min<std::size_t>(text.size() - at, 1 + random() % 9);
      const std::string_view piece = std::string_view(text).substr(at, n);
      if (piece.find_first_not_of('\0') == std::string_view::npos && random() % 2 == 0) {
        building.ContinueWithNuls(n);  // a hole, whose bytes are not read
      } else {
        building.Continue(piece);
      }
      at += n;
      switch (random() % 4) {
        case 0:
          shown.Splice(building.TakeFinished());
          break;
        case 1:
          shown.Splice(std::move(building));
          building = shown.Continuation();
          break;
        default:
          break;
      }
    }
    shown.Splice(std::move(building));
    ASSERT_EQ(LinesOf(shown, text), ModelLines(text)) << testing::PrintToString(text);
    ASSERT_EQ(shown.End(), text.size());
  }
}

// Cut after line ends and NULs, indexed part by part from where each part begins and appended in
// order, a text gives the lines, the longest line and the line lookups of one split, also with
// many pieces a part and with parts that hold no line.
TEST(LineIndexTest, PartsIndexedApartAndAppendedGiveTheLinesOfOneSplit) {
  std::mt19937 random(2027);
  const std::string alphabet = "abc\r\n\0"s;
  for (int round = 0; round < 300; ++round) {
    const bool big = round % 50 == 0;
    std::string text(big ? 200000 + random() % 10000 : random() % 300, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    std::vector<std::size_t> cuts;  // where parts begin
    for (std::size_t i = 1; i < text.size(); ++i) {
      const char before = text[i - 1];
      if ((before == '\n' || before == '\0') && random() % 8 == 0) cuts.push_back(i);
    }
    cuts.push_back(text.size());
    TLineIndex whole;
    const std::size_t piece = big ? 4096 : 1 + random() % 7;
    std::size_t at = 0;
    for (const std::size_t cut : cuts) {
      TLineIndex part(at);
      for (; at < cut; at += std::min(piece, cut - at)) {
        part.Continue(std::string_view(text).substr(at, std::min(piece, cut - at)));
      }
      whole.Append(std::move(part));
    }
    ASSERT_EQ(LinesOf(whole, text), ModelLines(text)) << testing::PrintToString(text);
    ASSERT_EQ(whole.End(), text.size());
    TLineIndex once;
    once.Continue(text);
    ASSERT_EQ(whole.LastLineOpen(), once.LastLineOpen());
    ASSERT_EQ(whole.Longest(), once.Longest());
    for (std::uint64_t offset = 0; offset <= text.size(); offset += 1 + random() % 5) {
      ASSERT_EQ(whole.LineEndingAfter(offset), once.LineEndingAfter(offset)) << offset;
    }
  }
}

TEST(LineIndexTest, OpenLineGrowsAndIsFinishedByALaterPiece) {
  const std::string text =
      "one\ntw"
      "o\r"
      "\nthree";
  TLineIndex index;
  index.Continue("one\ntw");
  EXPECT_EQ(index.Count(), 2u);
  EXPECT_TRUE(index.LastLineOpen());
  TLineIndex next = index.Continuation();
  EXPECT_EQ(next.FirstLine(), 1u);
  next.Continue("o\r");
  EXPECT_EQ(index.Count(), 2u);  // the continuation leaves the index it continues as it was
  index.Splice(std::move(next));
  EXPECT_FALSE(index.LastLineOpen());
  index.Continue("\nthree");  // the LF completes the CR: no empty line
  EXPECT_EQ(LinesOf(index, text), (TLines{"one", "two", "three"}));
}

TEST(LineIndexTest, ManyLinesAndLongLinesKeepTheirRanges) {
  std::string text;
  std::mt19937 random(7);
  for (int i = 0; i < 150000; ++i) {
    text += std::string(random() % 100 == 0 ? random() % 70000 : random() % 120, 'x');
    text += random() % 2 ? "\r\n" : "\n";
  }
  TLineIndex index;
  for (std::size_t at = 0; at < text.size(); at += 65536) {
    index.Continue(std::string_view(text).substr(at, 65536));
  }
  EXPECT_EQ(LinesOf(index, text), ModelLines(text));
}

// The first line ending after an offset, by walking the ranges: what LineEndingAfter must give.
std::size_t WalkToLineEndingAfter(const TLineIndex& index, std::uint64_t offset) {
  std::size_t line = index.FirstLine();
  while (line < index.Count() && index.Range(line).End <= offset) ++line;
  return line;
}

// Offsets in lines, on their ends, in gaps and past the end: the line found is the one a walk
// finds, across pieces, syncs, empty lines, NUL gaps and an open last line.
TEST(LineIndexTest, LineEndingAfterAnOffset) {
  std::mt19937 random(12);
  std::string big;
  for (int i = 0; i < 140000; ++i) {
    big += std::string(random() % 500 == 0 ? random() % 5000 : random() % 40, 'x');
    big += random() % 7 == 0 ? std::string(1 + random() % 3, '\0') : "\n";
  }
  for (const std::string& text :
       {std::string(), "\n\n\n"s, "a\0\0\0b\r\n\r\nc"s, "one\ntwo"s, "\0\0x\n"s, big}) {
    TLineIndex index;
    for (std::size_t at = 0; at < text.size(); at += 4096) {
      index.Continue(std::string_view(text).substr(at, 4096));
    }
    std::size_t line = 0;
    const std::uint64_t most = text.size() > 1000 ? 13 : 1;  // offsets apart, at most
    for (std::uint64_t offset = 0; offset <= text.size() + 1; offset += 1 + random() % most) {
      while (line < index.Count() && index.Range(line).End <= offset) ++line;
      ASSERT_EQ(index.LineEndingAfter(offset), line) << "offset " << offset;
    }
  }
  // A continuation knows only its own lines.
  TLineIndex index;
  index.Continue("one\ntwo\nthr");
  TLineIndex next = index.Continuation();
  next.Continue("ee\nfour\n");
  for (std::uint64_t offset = 0; offset < 20; ++offset) {
    EXPECT_EQ(next.LineEndingAfter(offset), WalkToLineEndingAfter(next, offset)) << offset;
  }
}

TEST(LineIndexTest, FollowingForDaysKeepsFewBytesALine) {
  std::string text;
  TLineIndex shown;
  for (int poll = 0; poll < 20000; ++poll) {
    const std::string added = "2026-12-14 12:00:00 a line of about sixty bytes in the log\n";
    TLineIndex next = shown.Continuation();
    next.Continue(added);
    shown.Splice(std::move(next));
    text += added;
  }
  EXPECT_EQ(shown.Count(), 20000u);
  EXPECT_EQ(LinesOf(shown, text), ModelLines(text));
  // Each poll's line joins the last piece instead of adding a piece of its own.
  EXPECT_LT(shown.AllocatedBytes(), 20000u * 4 + (1u << 18));
}

}  // namespace
}  // namespace quorv
