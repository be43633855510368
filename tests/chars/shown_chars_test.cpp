// Which bytes of a line make one shown character: the encoding a line is shown in, how many of
// its bytes show, and where its characters start, for Automatic and chosen encodings, whole
// lines and the unfinished last line.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "chars/shown_chars.h"

namespace quorv {
namespace {

struct TShownCase {
  const char* Name;
  std::string Line;
  bool Open = false;
  TEncodingChoice Choice;
  TEncoding Encoding = TEncoding::Utf8;
  std::size_t Shown = 0;
  std::vector<std::size_t> Starts;  // of the shown characters, over the whole line
};

std::ostream& operator<<(std::ostream& out, const TShownCase& c) { return out << c.Name; }

std::vector<std::size_t> StartsOf(const std::vector<bool>& starts) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    if (starts[i]) at.push_back(i);
  }
  return at;
}

class ShownChars : public ::testing::TestWithParam<TShownCase> {};

TEST_P(ShownChars, FormAndCharacterStarts) {
  const TShownCase& c = GetParam();
  const TLineForm form = FormOf(c.Line, c.Open, c.Choice);
  EXPECT_EQ(form.Encoding, c.Encoding);
  EXPECT_EQ(form.Shown, c.Shown);
  const std::vector<bool> starts = ShownCharStarts(form.Encoding, c.Line);
  EXPECT_EQ(StartsOf(starts), c.Starts);
  // The test for one place agrees with the starts of the whole line, and the line's end is a
  // boundary.
  for (std::size_t at = 0; at < c.Line.size(); ++at) {
    EXPECT_EQ(StartsShownChar(form.Encoding, c.Line, at), starts[at]) << "at " << at;
  }
  EXPECT_TRUE(StartsShownChar(form.Encoding, c.Line, c.Line.size()));
  if (form.Shown < c.Line.size()) {
    EXPECT_TRUE(starts[form.Shown]);
  }
}

using enum TEncoding;

INSTANTIATE_TEST_SUITE_P(
    Rules, ShownChars,
    ::testing::Values(
        TShownCase{"Empty", "", false, std::nullopt, Utf8, 0, {}},
        TShownCase{"Ascii", "abc", false, std::nullopt, Utf8, 3, {0, 1, 2}},
        TShownCase{"Utf8Line", "\xe8\xad\xa6x", false, std::nullopt, Utf8, 4, {0, 3}},
        // An open line holds an incomplete last character back and stays UTF-8...
        TShownCase{"Utf8CutOpen", "a\xe8\xad", true, std::nullopt, Utf8, 1, {0, 1, 2}},
        // ...a whole line ending inside a character is not UTF-8: CP932 reads E8 AD as a pair.
        TShownCase{"Utf8CutClosed", "a\xe8\xad", false, std::nullopt, Cp932, 3, {0, 1}},
        // A surrogate's bytes are no UTF-8; in CP932 ED A0 is a pair and 80 a byte of its own.
        TShownCase{"Surrogate", "\xed\xa0\x80", false, std::nullopt, Cp932, 3, {0, 2}},
        // 0x78 ('x') is the trail byte of the pair 8C 78: no character starts at it.
        TShownCase{"Cp932TrailIsAscii", "\x8c\x78x", false, std::nullopt, Cp932, 3, {0, 2}},
        TShownCase{"Cp932Katakana", "\xb1\xb2", false, std::nullopt, Cp932, 2, {0, 1}},
        TShownCase{"Cp932BadTrail", "\x81\x7f", false, std::nullopt, Cp932, 2, {0, 1}},
        TShownCase{"Cp932LeadEndsOpen", "ab\x8c", true, std::nullopt, Cp932, 2, {0, 1, 2}},
        TShownCase{"Cp932LeadEndsClosed", "ab\x8c", false, std::nullopt, Cp932, 3, {0, 1, 2}},
        TShownCase{"ChosenCp932", "\xe8\xad\xa6", false, Cp932, Cp932, 3, {0, 2}},
        TShownCase{"ChosenUtf8Invalid", "\x8c\x78", false, Utf8, Utf8, 2, {0, 1}},
        TShownCase{"ChosenUtf8CutOpen", "\xe8\xad\xa6\xe5\x91", true, Utf8, Utf8, 3, {0, 3, 4}},
        TShownCase{"EucJpTriple", "\x8f\xa1\xa1x", false, EucJp, EucJp, 4, {0, 3}},
        TShownCase{"EucJpKatakana", "\x8e\xb1\x8e", false, EucJp, EucJp, 3, {0, 2}},
        TShownCase{"EucJpCutOpen", "a\x8f\xa1", true, EucJp, EucJp, 1, {0, 1, 2}},
        TShownCase{"EucKrCutOpen", "\xb0\xa1\xb0", true, EucKr, EucKr, 2, {0, 2}},
        TShownCase{"Gb18030Quad", "\x81\x30\x81\x30z", false, Gb18030, Gb18030, 5, {0, 4}},
        TShownCase{"Gb18030Pair", "\x81\x40\x81", false, Gb18030, Gb18030, 3, {0, 2}},
        TShownCase{"Big5Stray", "\xa4\x40\xff", false, Big5, Big5, 3, {0, 2}},
        TShownCase{"SingleByte", "\xe9t\xe9", true, Windows1252, Windows1252, 3, {0, 1, 2}}),
    [](const ::testing::TestParamInfo<TShownCase>& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace quorv
