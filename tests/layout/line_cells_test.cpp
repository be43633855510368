/*
 * Checks how a line is measured into a profile of its encoding, shown bytes, cells and sparse
 * marks, and how places in it are then found from those marks. Measuring in one pass is compared
 * with adding up the characters one by one, extending a grown line with measuring it afresh, and
 * selected text with the join written out by hand. Where the cost matters, TCountingSource stands
 * before the buffer and counts the bytes read. A line without its newline counts as unfinished,
 * and a character cut at its end is held back.
 */
#include "layout/line_cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "counting_source.h"
#include "layout/display_text.h"
#include "layout/encoding_names.h"
#include "layout/selection_text.h"
#include "qt_print.h"
#include "text/line_buffer.h"

namespace quorv {

// Stands outside the unnamed namespace because GoogleTest finds it by argument-dependent lookup,
// which looks in TCellMark's own namespace and not in an unnamed one nested there.
void PrintTo(const TCellMark& mark, std::ostream* out) {
  *out << "{byte " << mark.Byte << ", cell " << mark.Cell << '}';
}

namespace {

constexpr std::uint64_t KAll = std::numeric_limits<std::uint64_t>::max();
const TCellWidths KWidths;  // by East Asian Width

std::string Repeat(std::string_view unit, std::size_t bytes) {
  // Adds whole units only, so no character is cut and the result can pass `bytes` by less than one
  // unit: ten-byte units up to 1 << 20 give 1048580 bytes. An empty unit would never end the loop.
  std::string text;
  while (text.size() < bytes) text.append(unit);
  return text;
}

// One line, unfinished when `open`.
std::shared_ptr<TLineBuffer> OneLine(std::string_view line, bool open) {
  // Continue adds to the last line, so without the newline the line stays unfinished; `line` must
  // hold no newline of its own.
  auto buffer = std::make_shared<TLineBuffer>();
  buffer->Continue(line);
  if (!open) buffer->Continue("\n");
  return buffer;
}

QString TextOf(const std::vector<TPlacedChar>& chars) {
  QString text;
  for (const TPlacedChar& c : chars) text += QString::fromUcs4(&c.Code, 1);
  return text;
}

void CompareProfiles(const TLineProfile& got, const TLineProfile& want) {
  EXPECT_EQ(got.Encoding, want.Encoding);
  EXPECT_EQ(got.Shown, want.Shown);
  EXPECT_EQ(got.Cells, want.Cells);
  ASSERT_EQ(got.Marks.size(), want.Marks.size());
  for (std::size_t i = 0; i < want.Marks.size(); ++i) EXPECT_EQ(got.Marks[i], want.Marks[i]);
}

struct TProfileCase {
  std::string Name;
  std::string Line;
  bool Open = false;
  std::string Encoding{};  // the stored name of the choice; empty: Automatic
};

void PrintTo(const TProfileCase& c, std::ostream* out) { *out << c.Name; }

std::vector<TProfileCase> ProfileCases() {
  // Ten bytes and eight cells: あ and 日 take two each, the space, o and k one each, and the tab
  // goes from cell 7 to 8. The x added in a case below makes the unit eleven bytes, so that
  // characters fall differently around the marks.
  const std::string japanese = "\xe3\x81\x82\xe6\x97\xa5 ok\t";  // あ日 ok, a tab
  return {
      {"ASCII with tabs and controls", "a\tbc\t\tdef\x1b[31mghijkl\tm\x7f"},
      {"long ASCII, tabs and controls",
       Repeat("0123456789abcdefghijklmnopqrstuvwxyz\t\x1b[0m", 300000)},
      {"long UTF-8, characters across marks", Repeat(japanese + "x", 70000)},
      {"long CP932, pairs across marks", "x" + Repeat("\x82\xa0\x8c\x78 \xb1", 70000)},
      {"UTF-8 until a late bad byte: CP932", Repeat(japanese, 50000) + "\xff"},
      {"marks, format characters, wide and outside the BMP",
       "e\xcc\x81\xe2\x80\x8b\xef\xbc\xa1\xf0\x9f\x98\x80z"},
      {"unfinished, cut inside a character", Repeat(japanese, 40000) + "\xe6\x97", true},
      {"unfinished CP932, a lead byte at the end", Repeat("\x82\xa0", 30000) + "\x82", true},
      {"across read pieces (3 MiB)", "ab" + Repeat("\xe6\x97\xa5", 1 << 20)},
      {"long EUC-JP, three-byte characters across marks",
       Repeat("\xc6\xfc \x8e\xb1\x8f\xb0\xa1\t", 70000), false, "EUC-JP"},
      {"unfinished EUC-JP, cut inside a three-byte character",
       Repeat("\xc6\xfc\x8f\xb0\xa1", 20000) + "\x8f\xb0", true, "EUC-JP"},
      {"long GB18030, four-byte characters across marks",
       Repeat("\xc4\xe3\x81\x30\x86\x38\x95\x32\x82\x36x", 60000), false, "GB18030"},
      {"GB18030 stray bytes and a cut character, finished", "\x80\xff\xc4\xe3\x81\x30\x86", false,
       "GB18030"},
      {"Windows-1252, every byte", Repeat(std::string("caf\xe9 \x80\x81\xff "), 5000), false,
       "windows-1252"},
      {"UTF-8 chosen, invalid bytes shown", Repeat("\xe6\x97\xa5\xe9x\xe3\x81", 9000), false,
       "UTF-8"},
  };
}

class ProfileAgreesWithTheCharacters : public ::testing::TestWithParam<TProfileCase> {};

// A line measured in one pass agrees with its characters read one by one from the start:
// encoding and shown bytes as the line decoding decides, cells summed, every mark at the
// start of a character, marks never far apart.
TEST_P(ProfileAgreesWithTheCharacters, InOnePass) {
  const TProfileCase& c = GetParam();
  const std::string_view line = c.Line;
  const TEncodingChoice choice = ChoiceNamed(c.Encoding);
  if (!c.Encoding.empty() && !choice) GTEST_SKIP() << "Qt has no converter for it here";
  const auto buffer = OneLine(line, c.Open);
  const TLineProfile profile = MeasureLine(*buffer, 0, KWidths, choice);
  const TLineForm form = FormOf(line, c.Open, choice);
  EXPECT_EQ(profile.Encoding, form.Encoding);
  EXPECT_EQ(profile.Shown, std::uint64_t{form.Shown});
  EXPECT_EQ(profile.Length, std::uint64_t(line.size()));

  const TLineCells cells(*buffer, 0, std::make_shared<TLineProfile>(profile), KWidths);
  const std::vector<TPlacedChar> chars = cells.Chars({}, KAll, KAll);
  EXPECT_EQ(TextOf(chars), DecodeForDisplay(line, c.Open, choice));
  std::uint64_t byte = 0;
  std::uint64_t cell = 0;
  // Index of the next mark not yet met. A mark inside a character equals no placed byte, so the
  // index would stay on it and the count after the loop would fall short.
  std::size_t mark = 0;
  for (const TPlacedChar& placed : chars) {
    ASSERT_EQ(placed.Byte, byte);
    ASSERT_EQ(placed.Cell, cell);
    if (mark < profile.Marks.size() && profile.Marks[mark].Byte == byte) {
      ASSERT_EQ(profile.Marks[mark].Cell, cell);
      ++mark;
    }
    byte += placed.Length;
    // Added up from the running cell, not from a width alone, since a tab's width depends on where
    // it starts: at cell 3 it takes five cells, at cell 8 eight.
    cell = KWidths.After(cell, placed.Code);
    ASSERT_EQ(placed.Cells, static_cast<std::uint8_t>(cell - placed.Cell));
  }
  EXPECT_EQ(byte, profile.Shown);
  EXPECT_EQ(cell, profile.Cells);
  EXPECT_EQ(mark, profile.Marks.size());
  for (std::size_t i = 1; i < profile.Marks.size(); ++i) {
    // A mark due inside a character has to move to a character's start; with four bytes at most to
    // a character, that is up to 3 bytes further.
    EXPECT_LE(profile.Marks[i].Byte - profile.Marks[i - 1].Byte, KMarkBytes + 3);
  }
  // The last stretch has no mark after it, so it is checked apart. Marks.back() needs a list that
  // isn't empty, so even the shortest line here must have a mark.
  EXPECT_LE(profile.Shown - profile.Marks.back().Byte, KMarkBytes + 3);
}

INSTANTIATE_TEST_SUITE_P(Lines, ProfileAgreesWithTheCharacters,
                         ::testing::ValuesIn(ProfileCases()));

// Widths follow the glyphs of the font when it is given: what the font draws in two cells
// takes two, marks and format characters none, printable ASCII always one.
TEST(LineCells, CellWidthsFollowTheFont) {
  // The function gives a glyph's width in cells: 1.9 has to come out as two and 0.6 as one. The
  // combining accent and the zero-width space also get 0.6 here but must take none.
  const TCellWidths widths([](char32_t code) { return code == U'\u0416' ? 1.9 : 0.6; });
  EXPECT_EQ(widths.Of(U'\u0416'), 2u);  // Cyrillic Zhe, drawn full-width
  EXPECT_EQ(widths.Of(U'\u00e9'), 1u);
  EXPECT_EQ(widths.Of(U'\u0301'), 0u);
  EXPECT_EQ(widths.Of(U'\u200b'), 0u);
  EXPECT_EQ(widths.Of(U'a'), 1u);
  // A tab goes to the next multiple of 8, and from a multiple to the one after it, so it never
  // takes zero cells.
  EXPECT_EQ(widths.After(3, U'\t'), std::uint64_t{8});
  EXPECT_EQ(widths.After(8, U'\t'), std::uint64_t{16});
  EXPECT_EQ(KWidths.Of(U'\u65e5'), 2u);  // without a font: East Asian Width
  EXPECT_EQ(KWidths.Of(U'\u0416'), 1u);
}

// A growing unfinished line, extended after each read, ends where measuring it afresh does,
// reading only what was added while it stays UTF-8; a late bad byte measures it anew as CP932.
TEST(LineCells, ExtendingEqualsMeasuring) {
  const std::string text =
      Repeat("\xe3\x81\x82\xe6\x97\xa5 ok\t", 420000) + "\xf0\x9f\x98\x80 tail";
  auto buffer = std::make_shared<TLineBuffer>();
  const TCountingSource source(buffer);
  TLineProfile profile;
  std::size_t fed = 0;
  bool first = true;
  // The cuts fall on different places of the ten-byte unit: 7919 just before a tab, 57920 between
  // two units, 57922 two bytes into あ. The third piece thus adds only a cut character, which is
  // held back until the fourth completes it.
  for (const std::string_view piece :
       {std::string_view(text).substr(0, 7919), std::string_view(text).substr(7919, 50001),
        std::string_view(text).substr(57920, 2), std::string_view(text).substr(57922)}) {
    buffer->Continue(piece);
    fed += piece.size();
    const std::uint64_t before = source.Read();
    if (first) {
      profile = MeasureLine(source, 0, KWidths);
      first = false;
    } else {
      ExtendLine(profile, source, 0, KWidths);
      // The 3 bytes more allow for reading again a cut character held back by the last call.
      EXPECT_LE(source.Read() - before, piece.size() + 3);
    }
    CompareProfiles(profile, MeasureLine(*buffer, 0, KWidths));
  }
  EXPECT_EQ(fed, text.size());
  // One byte that isn't UTF-8 changes the reading of the whole line, so the marks and cells so far
  // no longer hold and no reading bound is checked here.
  buffer->Continue("\xff");
  ExtendLine(profile, source, 0, KWidths);
  EXPECT_EQ(profile.Encoding, TEncoding::Cp932);
  CompareProfiles(profile, MeasureLine(*buffer, 0, KWidths));
  // The newline adds no byte to the line, it only finishes it, and the extended profile has to
  // notice that too.
  buffer->Continue("\n");
  ExtendLine(profile, source, 0, KWidths);
  EXPECT_FALSE(profile.Open);
  CompareProfiles(profile, MeasureLine(*buffer, 0, KWidths));
}

// Profiles are kept per line: a line is measured once for what it holds, a grown unfinished
// line is only extended, and a long line outlives many short ones.
TEST(LineCells, ProfilesAreMeasuredOnce) {
  auto buffer = std::make_shared<TLineBuffer>();
  buffer->Continue(Repeat("long line ", 1 << 20) + "\n");
  for (int i = 0; i < 20; ++i) buffer->Continue("short " + std::to_string(i) + "\n");
  buffer->Continue("open");
  const TCountingSource source(buffer);
  // The 21 lines asked for after the long one are more than the 8 given here, so keeping just the
  // latest profiles would drop the long line's, and the second Get would read it again.
  TLineProfiles profiles(8);
  const std::uint64_t length = profiles.Get(source, 0, KWidths)->Length;
  EXPECT_GE(source.Read(), length);
  for (std::size_t line = 1; line < buffer->Count(); ++line) profiles.Get(source, line, KWidths);
  std::uint64_t before = source.Read();
  EXPECT_EQ(profiles.Get(source, 0, KWidths)->Length, length);
  EXPECT_EQ(source.Read(), before);

  const std::size_t open = buffer->Count() - 1;
  profiles.Get(source, open, KWidths);
  const TLineBuffer::TContinued changed = buffer->Continue(" and more");
  // The profiles hear of the growth through the first changed line that Continue returns, before
  // the next Get.
  profiles.Changed(changed.FirstChanged);
  before = source.Read();
  // The four bytes of "open" were measured before, so 13 are shown but only the 9 added ones are
  // read.
  EXPECT_EQ(profiles.Get(source, open, KWidths)->Shown, std::uint64_t{13});
  EXPECT_EQ(source.Read() - before, std::uint64_t{9});
}

struct TPlacesCase {
  std::string Name;
  std::string Line;
  std::string Encoding;  // the stored name of the choice; empty: Automatic
};

void PrintTo(const TPlacesCase& c, std::ostream* out) { *out << c.Name; }

std::vector<TPlacesCase> PlacesCases() {
  return {
      {"UTF-8", Repeat("word \xe6\x97\xa5\xe6\x9c\xac\tx_y, ", 400000), ""},
      {"CP932", Repeat("word \x93\xfa\x96\x7b\tx_y, \xb1", 400000), ""},
      {"EUC-JP", Repeat("word \xc6\xfc\x8f\xb0\xa1\tx_y, \x8e\xb1", 400000), "EUC-JP"},
      {"GB18030", Repeat("word \xc4\xe3\x95\x32\x82\x36\tx_y, ", 400000), "GB18030"},
  };
}

class PlacesReadNearTheirBytes : public ::testing::TestWithParam<TPlacesCase> {};

// On a line of megabytes, every place is found from the nearest mark: what each call reads
// stays near KMarkBytes, and the answers agree with each other.
TEST_P(PlacesReadNearTheirBytes, FromTheNearestMark) {
  const TPlacesCase& c = GetParam();
  const TEncodingChoice choice = ChoiceNamed(c.Encoding);
  if (!c.Encoding.empty() && !choice) GTEST_SKIP() << "Qt has no converter for it here";
  const auto buffer = OneLine(c.Line, false);
  const TCountingSource source(buffer);
  const auto profile = std::make_shared<TLineProfile>(MeasureLine(source, 0, KWidths, choice));
  const TLineCells cells(source, 0, profile, KWidths);
  // One mark distance, the reach of a word search to both sides, and 64 KiB over; none of it
  // depends on the line's length.
  const std::uint64_t bound = KMarkBytes + 2 * KWordReach + 64 * 1024;
  std::uint64_t worst = 0;
  const auto read = [&](auto&& call) {
    const std::uint64_t before = source.Read();
    const auto result = call();
    worst = std::max(worst, source.Read() - before);
    return result;
  };
  // At most 37 places spread over the line; the added 1 keeps the step from being 0 on a line
  // shorter than 37 bytes.
  for (std::uint64_t byte = 0; byte < profile->Shown; byte += profile->Shown / 37 + 1) {
    const TCellMark at = read([&] { return cells.AtByte(byte); });
    EXPECT_TRUE(at.Byte <= byte && byte - at.Byte < 4) << byte;
    // The way back from a cell to the same byte needs lines without zero-width characters, since
    // those share their cell with the next character.
    EXPECT_EQ(read([&] { return cells.AtCell(at.Cell); }), at);
    // A quarter of a cell past the start is nearer to it than to the next one, even for a
    // character one cell wide.
    EXPECT_EQ(read([&] { return cells.Nearest(static_cast<double>(at.Cell) + 0.25); }), at);
    const TCellMark after = read([&] { return cells.After(at); });
    EXPECT_GT(after.Byte, at.Byte);
    EXPECT_EQ(read([&] { return cells.Before(after); }), at);
    const TCellMark left = read([&] { return cells.WordLeft(at); });
    const TCellMark right = read([&] { return cells.WordRight(at); });
    EXPECT_TRUE(left.Byte <= at.Byte && right.Byte > at.Byte) << byte;
    const auto [from, to] = read([&] { return cells.WordAround(at); });
    EXPECT_TRUE(from.Byte <= at.Byte && to.Byte > at.Byte) << byte;
  }
  EXPECT_EQ(cells.Nearest(1e18), cells.End());
  EXPECT_LE(worst, bound);
}

INSTANTIATE_TEST_SUITE_P(Lines, PlacesReadNearTheirBytes, ::testing::ValuesIn(PlacesCases()));

struct TWordsCase {
  std::string Name;
  std::string Line;
  std::uint64_t Byte = 0;
  std::string Around;
  std::string Left;   // the line up to WordLeft
  std::string Right;  // the line up to WordRight
};

void PrintTo(const TWordsCase& c, std::ostream* out) { *out << c.Name; }

class FindsWords : public ::testing::TestWithParam<TWordsCase> {};

TEST_P(FindsWords, AroundLeftAndRight) {
  const TWordsCase& c = GetParam();
  const std::string_view line = c.Line;
  const auto buffer = OneLine(line, false);
  const TLineCells cells(*buffer, 0,
                         std::make_shared<TLineProfile>(MeasureLine(*buffer, 0, KWidths)), KWidths);
  const TCellMark at = cells.AtByte(c.Byte);
  const auto [from, to] = cells.WordAround(at);
  EXPECT_EQ(line.substr(from.Byte, to.Byte - from.Byte), c.Around);
  EXPECT_EQ(line.substr(0, cells.WordLeft(at).Byte), c.Left);
  EXPECT_EQ(line.substr(0, cells.WordRight(at).Byte), c.Right);
}

// In the first case byte 8 is the t of beta_2: WordLeft goes to that word's start at 6, and
// WordRight passes the comma and the blank to stop at gamma, at 14. A run of blanks is one piece
// for WordAround, but each comma stands alone; from either, WordLeft goes on to the word before.
INSTANTIATE_TEST_SUITE_P(
    Lines, FindsWords,
    ::testing::Values(TWordsCase{"inside a word", "alpha beta_2, gamma", 8, "beta_2", "alpha ",
                                 "alpha beta_2, "},
                      TWordsCase{"on blanks", "a   b", 2, "   ", "", "a   "},
                      TWordsCase{"punctuation alone", "a,,b", 1, ",", "", "a,,"},
                      TWordsCase{"Japanese is a word", "x \xe6\x97\xa5\xe6\x9c\xac y", 2,
                                 "\xe6\x97\xa5\xe6\x9c\xac", "", "x \xe6\x97\xa5\xe6\x9c\xac "},
                      TWordsCase{"at the line end", "one two", 7, "two", "one ", "one two"}));

struct TJoinCase {
  std::string Name;
  std::size_t FromLine = 0;
  std::uint64_t FromByte = 0;
  std::size_t ToLine = 0;
  std::uint64_t ToByte = 0;
  QString Text;
};

void PrintTo(const TJoinCase& c, std::ostream* out) { *out << c.Name; }

std::vector<TJoinCase> JoinCases() {
  // Bytes count from the line's start: the characters of あ日本 take three each, so 3 to 6 is 日. The
  // end (5, 0) is past the last of the five lines, which takes in a newline after "open" though
  // the buffer has none there.
  return {
      {"all", 0, 0, 5, 0,
       QStringLiteral("ascii\nあ日本\n警告\n%1\nopen\n").arg(QString(300000, u'w'))},
      {"within a UTF-8 line", 1, 3, 1, 6, QStringLiteral("日")},
      {"within a CP932 line", 2, 2, 2, 4, QStringLiteral("告")},
      {"from a line's middle to another's", 1, 6, 2, 2, QStringLiteral("本\n警")},
      {"the unfinished line", 4, 0, 5, 0, QStringLiteral("open\n")},
      {"nothing", 2, 4, 2, 4, QString()},
  };
}

class SelectionTextIsTheJoin : public ::testing::TestWithParam<TJoinCase> {};

// The text between two places, built in steps however small, is the join of what the lines
// show: each line in its own encoding, without the held-back end of the unfinished line.
TEST_P(SelectionTextIsTheJoin, InStepsOfAnySize) {
  const TJoinCase& c = GetParam();
  auto buffer = std::make_shared<TLineBuffer>();
  buffer->Continue("ascii\n\xe3\x81\x82\xe6\x97\xa5\xe6\x9c\xac\n\x8c\x78\x8d\x90\n" +
                   std::string(300000, 'w') + "\nopen\xe6\x97");
  // The end place may be the line after the last, which can't be measured; it gets an empty part.
  const auto part = [&](std::size_t line) {
    if (line >= buffer->Count()) return TSelectionText::TPartLine{};
    const TLineProfile profile = MeasureLine(*buffer, line, KWidths);
    return TSelectionText::TPartLine{profile.Encoding, profile.Shown};
  };
  const TTextPosition from{c.FromLine, c.FromByte};
  const TTextPosition to{c.ToLine, c.ToByte};
  for (const std::size_t step :
       {std::size_t{1}, std::size_t{5000}, std::numeric_limits<std::size_t>::max()}) {
    TSelectionText built(buffer, from, part(c.FromLine), to, part(c.ToLine));
    double done = 0;
    // Step returns true once the text is complete, and only then is it taken. Done may stand still
    // between steps but must not go back.
    while (!built.Step(step)) {
      ASSERT_GE(built.Done(), done);
      done = built.Done();
    }
    EXPECT_EQ(built.Take(), c.Text) << "step " << step;
  }
}

INSTANTIATE_TEST_SUITE_P(Places, SelectionTextIsTheJoin, ::testing::ValuesIn(JoinCases()));

struct TChosenCase {
  std::string Encoding;
  QString All;
  // From the character that holds byte 3 of line 1 to the one that holds byte 3 of line 2.
  QString Part;
};

void PrintTo(const TChosenCase& c, std::ostream* out) { *out << c.Encoding; }

class SelectionTextInAChosenEncoding : public ::testing::TestWithParam<TChosenCase> {};

// In a chosen encoding every line is read in it, whole or in part, and the unfinished line
// holds back a cut character of that encoding.
TEST_P(SelectionTextInAChosenEncoding, EveryLineReadInIt) {
  const TChosenCase& c = GetParam();
  const TEncodingChoice choice = ChoiceNamed(c.Encoding);
  if (!choice) GTEST_SKIP() << "Qt has no converter for it here";
  auto buffer = std::make_shared<TLineBuffer>();
  // The last line has no newline. Its final \xc6 is a cut EUC-JP character, held back, but a whole
  // Æ in Windows-1252.
  buffer->Continue("caf\xe9\n\xc6\xfc\xcb\xdc\nx\xc6\xfc\xc6");
  const auto partOf = [&](std::size_t line, std::uint64_t byte) {
    const TLineProfile profile = MeasureLine(*buffer, line, KWidths, choice);
    const TCellMark at =
        TLineCells(*buffer, line, std::make_shared<TLineProfile>(profile), KWidths).AtByte(byte);
    return std::pair{TSelectionText::TPartLine{profile.Encoding, profile.Shown},
                     TTextPosition{line, at.Byte}};
  };
  const auto [fromLine, from] = partOf(1, 3);
  const auto [toLine, to] = partOf(2, 3);
  for (const std::size_t step : {std::size_t{1}, std::numeric_limits<std::size_t>::max()}) {
    // Both ends are at byte 0, so no line is taken in part and the part lines can stay empty.
    TSelectionText whole(buffer, {0, 0}, {}, {3, 0}, {}, choice);
    while (!whole.Step(step)) {
    }
    EXPECT_EQ(whole.Take(), c.All);
    TSelectionText some(buffer, from, fromLine, to, toLine, choice);
    while (!some.Step(step)) {
    }
    EXPECT_EQ(some.Take(), c.Part);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, SelectionTextInAChosenEncoding,
    ::testing::Values(TChosenCase{"EUC-JP", QStringLiteral("caf\uFFFD\n日本\nx日\n"),
                                  QStringLiteral("本\nx日")},
                      TChosenCase{"windows-1252", QStringLiteral("café\nÆüËÜ\nxÆüÆ\n"),
                                  QStringLiteral("Ü\nxÆü")}));

}  // namespace
}  // namespace quorv
