/*
 * Checks that what is measured of a line of bytes (encoding, shown length, cell total and marks at
 * intervals) matches its characters read one by one. Most tests put literal bytes into a
 * TLineBuffer, measure a line with MeasureLine, and give the profile to TLineCells to look up
 * places or to TSelectionText to build text. Where cost matters, a TCountingSource stands between
 * the buffer and the code under test, so a test can compare the bytes read before and after a
 * call. Expected profiles come from FormOf and DecodeForDisplay or from a fresh measurement, while
 * expected words and selections are written out in the data rows.
 */
#include "layout/line_cells.h"

#include <QTest>

#include <limits>
#include <memory>
#include <string>

#include "counting_source.h"
#include "text/line_buffer.h"
#include "layout/encoding_names.h"
#include "layout/selection_text.h"

namespace quorv {
namespace {

// Passed to Chars as both of its limits, so that the whole line comes back.
constexpr std::uint64_t KAll = std::numeric_limits<std::uint64_t>::max();
const TCellWidths KWidths;  // by East Asian Width

// Appends whole units until at least `bytes` are there, so a character in the unit is never split
// and the result may run over: a three-byte unit asked for 1 << 20 bytes gives 1048578. The unit
// must not be empty, or the loop would not end.
std::string Repeat(std::string_view unit, std::size_t bytes) {
  std::string text;
  while (text.size() < bytes) text.append(unit);
  return text;
}

// The view shares the array's bytes without copying, so the array must outlive it. Passing the
// size keeps zero bytes inside the data.
std::string_view View(const QByteArray& bytes) {
  return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// One line, unfinished when `open`.
std::shared_ptr<TLineBuffer> OneLine(std::string_view line, bool open) {
  auto buffer = std::make_shared<TLineBuffer>();
  buffer->Continue(line);
  // The line break is what finishes the line. Without it the buffer's last line stays open, and a
  // character cut at its end may still be completed.
  if (!open) buffer->Continue("\n");
  return buffer;
}

// Goes through fromUcs4 because a code above U+FFFF takes two QChars, which is also how the
// decoded QString it is compared with holds it.
QString TextOf(const std::vector<TPlacedChar>& chars) {
  QString text;
  for (const TPlacedChar& c : chars) text += QString::fromUcs4(&c.Code, 1);
  return text;
}

// A failed QCOMPARE returns from this helper and not from the test that called it. The failure is
// still recorded, but the caller goes on with its next step.
void CompareProfiles(const TLineProfile& got, const TLineProfile& want) {
  QCOMPARE(got.Encoding, want.Encoding);
  QCOMPARE(got.Shown, want.Shown);
  QCOMPARE(got.Cells, want.Cells);
  // Must come before the loop: when the counts differ it returns here, so got.Marks is not indexed
  // past its end.
  QCOMPARE(got.Marks.size(), want.Marks.size());
  for (std::size_t i = 0; i < want.Marks.size(); ++i) QCOMPARE(got.Marks[i], want.Marks[i]);
}

class TLineCellsTest : public QObject {
  Q_OBJECT

private slots:
  // A line measured in one pass agrees with its characters read one by one from the start:
  // encoding and shown bytes as the line decoding decides, cells summed, every mark at the
  // start of a character, marks never far apart.
  void ProfileAgreesWithTheCharacters_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QByteArray>("encoding");  // the stored name of the choice; empty: Automatic
    const std::string japanese = "\xe3\x81\x82\xe6\x97\xa5 ok\t";  // あ日 ok, a tab
    QTest::newRow("ASCII with tabs and controls")
        << QByteArray("a\tbc\t\tdef\x1b[31mghijkl\tm\x7f") << false << QByteArray();
    QTest::newRow("long ASCII, tabs and controls")
        << QByteArray::fromStdString(
               Repeat("0123456789abcdefghijklmnopqrstuvwxyz\t\x1b[0m", 300000))
        << false << QByteArray();
    QTest::newRow("long UTF-8, characters across marks")
        << QByteArray::fromStdString(Repeat(japanese + "x", 70000)) << false << QByteArray();
    // The second byte of the pair 8C 78 is an ASCII x when read alone, so a reader that starts in
    // the middle of a pair would go wrong. B1 is a character of one byte, and the leading x shifts
    // the pairs to odd offsets.
    QTest::newRow("long CP932, pairs across marks")
        << QByteArray::fromStdString("x" + Repeat("\x82\xa0\x8c\x78 \xb1", 70000)) << false
        << QByteArray();
    // FF cannot occur in UTF-8, so the last byte overturns the encoding that some 50000 bytes
    // before it agreed with, and cells and marks must be those of CP932 from the start of the
    // line.
    QTest::newRow("UTF-8 until a late bad byte: CP932")
        << QByteArray::fromStdString(Repeat(japanese, 50000) + "\xff") << false << QByteArray();
    // Six characters in 14 bytes: e, a combining acute accent, a zero width space, a fullwidth A,
    // an emoji of four bytes and z. Bytes, cells and QChars all count differently here.
    QTest::newRow("marks, format characters, wide and outside the BMP")
        << QByteArray("e\xcc\x81\xe2\x80\x8b\xef\xbc\xa1\xf0\x9f\x98\x80z") << false
        << QByteArray();
    // E6 97 are the first two bytes of a three-byte character. As the line is open they do not
    // count against UTF-8 but are held back, so Shown is two less than Length.
    QTest::newRow("unfinished, cut inside a character")
        << QByteArray::fromStdString(Repeat(japanese, 40000) + "\xe6\x97") << true << QByteArray();
    QTest::newRow("unfinished CP932, a lead byte at the end")
        << QByteArray::fromStdString(Repeat("\x82\xa0", 30000) + "\x82") << true << QByteArray();
    QTest::newRow("across read pieces (3 MiB)")
        << QByteArray::fromStdString("ab" + Repeat("\xe6\x97\xa5", 1 << 20)) << false
        << QByteArray();
    // The unit mixes lengths: two bytes, a space, two bytes led by 8E, three bytes led by 8F, and
    // a tab, nine bytes in all.
    QTest::newRow("long EUC-JP, three-byte characters across marks")
        << QByteArray::fromStdString(Repeat("\xc6\xfc \x8e\xb1\x8f\xb0\xa1\t", 70000)) << false
        << QByteArray("EUC-JP");
    QTest::newRow("unfinished EUC-JP, cut inside a three-byte character")
        << QByteArray::fromStdString(Repeat("\xc6\xfc\x8f\xb0\xa1", 20000) + "\x8f\xb0") << true
        << QByteArray("EUC-JP");
    // The second and fourth bytes of a four-byte character are ASCII digits (30 and 38 in the
    // first, 32 and 36 in the second), so they must not be taken for characters of their own.
    QTest::newRow("long GB18030, four-byte characters across marks")
        << QByteArray::fromStdString(Repeat("\xc4\xe3\x81\x30\x86\x38\x95\x32\x82\x36x", 60000))
        << false << QByteArray("GB18030");
    // The last three bytes begin a four-byte character. In a finished line nothing more can arrive
    // to complete it, so the open line's reason for holding them back does not apply.
    QTest::newRow("GB18030 stray bytes and a cut character, finished")
        << QByteArray("\x80\xff\xc4\xe3\x81\x30\x86") << false << QByteArray("GB18030");
    QTest::newRow("Windows-1252, every byte")
        << QByteArray::fromStdString(Repeat(std::string("caf\xe9 \x80\x81\xff "), 5000)) << false
        << QByteArray("windows-1252");
    // The stray E9 and the cut E3 81 would rule out UTF-8 under Automatic. With UTF-8 chosen the
    // line must stay in it, and the bad bytes must still be accounted for in Shown and in the
    // marks.
    QTest::newRow("UTF-8 chosen, invalid bytes shown")
        << QByteArray::fromStdString(Repeat("\xe6\x97\xa5\xe9x\xe3\x81", 9000)) << false
        << QByteArray("UTF-8");
  }

  void ProfileAgreesWithTheCharacters() {
    QFETCH(QByteArray, line);
    QFETCH(bool, open);
    QFETCH(QByteArray, encoding);
    const TEncodingChoice choice = ChoiceNamed(View(encoding));
    // Makes a misspelt encoding name in a row fail here, where it would otherwise pass as a test
    // of Automatic.
    QCOMPARE(choice.has_value(), !encoding.isEmpty());
    const auto buffer = OneLine(View(line), open);
    const TLineProfile profile = MeasureLine(*buffer, 0, KWidths, choice);
    const TLineForm form = FormOf(View(line), open, choice);
    QCOMPARE(profile.Encoding, form.Encoding);
    QCOMPARE(profile.Shown, std::uint64_t{form.Shown});
    // Length counts the line's bytes without its line break and with any held-back end, while
    // Shown stops before that end.
    QCOMPARE(profile.Length, std::uint64_t(line.size()));

    const TLineCells cells(*buffer, 0, std::make_shared<TLineProfile>(profile), KWidths);
    const std::vector<TPlacedChar> chars = cells.Chars({}, KAll, KAll);
    QCOMPARE(TextOf(chars), DecodeForDisplay(View(line), open, choice));
    std::uint64_t byte = 0;
    std::uint64_t cell = 0;
    std::size_t mark = 0;
    // Walks the characters while keeping its own byte and cell totals. For "a\tbc\t" the cell runs
    // 0, 1, 8, 9, 10, 16, as a tab goes on to the next multiple of eight.
    for (const TPlacedChar& c : chars) {
      QCOMPARE(c.Byte, byte);
      QCOMPARE(c.Cell, cell);
      // The index moves on only when a mark lies exactly at a character's start. A mark inside a
      // character, or out of order, stops it for good, and the comparison of `mark` with the
      // number of marks after the loop then fails.
      if (mark < profile.Marks.size() && profile.Marks[mark].Byte == byte) {
        QCOMPARE(profile.Marks[mark].Cell, cell);
        ++mark;
      }
      byte += c.Length;
      cell = KWidths.After(cell, c.Code);
      QCOMPARE(c.Cells, static_cast<std::uint8_t>(cell - c.Cell));
    }
    QCOMPARE(byte, profile.Shown);
    QCOMPARE(cell, profile.Cells);
    QCOMPARE(mark, profile.Marks.size());
    for (std::size_t i = 1; i < profile.Marks.size(); ++i) {
      // A mark must wait for the start of a character, and a character has at most four bytes, so
      // it can come up to three bytes late.
      QVERIFY(profile.Marks[i].Byte - profile.Marks[i - 1].Byte <= KMarkBytes + 3);
    }
    QVERIFY(profile.Shown - profile.Marks.back().Byte <= KMarkBytes + 3);
  }

  // Widths follow the glyphs of the font when it is given: what the font draws in two cells
  // takes two, marks and format characters none, printable ASCII always one.
  void CellWidthsFollowTheFont() {
    // The function stands for the font and gives a glyph's width in cells: 1.9 must come out as
    // two cells and 0.6 as one. It also gives 0.6 for the accent and the zero width space, which
    // must take none regardless.
    const TCellWidths widths([](char32_t code) { return code == U'\u0416' ? 1.9 : 0.6; });
    QCOMPARE(widths.Of(U'\u0416'), 2u);  // Cyrillic Zhe, drawn full-width
    QCOMPARE(widths.Of(U'\u00e9'), 1u);
    QCOMPARE(widths.Of(U'\u0301'), 0u);
    QCOMPARE(widths.Of(U'\u200b'), 0u);
    QCOMPARE(widths.Of(U'a'), 1u);
    QCOMPARE(widths.After(3, U'\t'), std::uint64_t{8});
    // A tab that starts on a tab stop moves a full eight cells and never takes zero.
    QCOMPARE(widths.After(8, U'\t'), std::uint64_t{16});
    QCOMPARE(KWidths.Of(U'\u65e5'), 2u);  // without a font: East Asian Width
    QCOMPARE(KWidths.Of(U'\u0416'), 1u);
  }

  // A growing unfinished line, extended after each read, ends where measuring it afresh does,
  // reading only what was added while it stays UTF-8; a late bad byte measures it anew as CP932.
  void ExtendingEqualsMeasuring() {
    const std::string text =
        Repeat("\xe3\x81\x82\xe6\x97\xa5 ok\t", 420000) + "\xf0\x9f\x98\x80 tail";
    auto buffer = std::make_shared<TLineBuffer>();
    const TCountingSource source(buffer);
    TLineProfile profile;
    std::size_t fed = 0;
    bool first = true;
    // The cuts fall at awkward places in the ten-byte unit. The first piece ends just before a
    // tab, whose width depends on the cells before it. The third is the two bytes E3 81, and the
    // fourth begins with the 82 that completes the character.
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
        // The extra three bytes allow for a cut character being read again: after the third piece
        // two bytes are held back, and the fourth call needs them along with its own. The
        // comparison below measures from the buffer itself, so it does not add to this count.
        QVERIFY(source.Read() - before <= piece.size() + 3);
      }
      CompareProfiles(profile, MeasureLine(*buffer, 0, KWidths));
    }
    QCOMPARE(fed, text.size());
    // No limit on reading is checked from here on, because the change to CP932 means going over
    // the line again from its start.
    buffer->Continue("\xff");
    ExtendLine(profile, source, 0, KWidths);
    QCOMPARE(profile.Encoding, TEncoding::Cp932);
    CompareProfiles(profile, MeasureLine(*buffer, 0, KWidths));
    buffer->Continue("\n");
    ExtendLine(profile, source, 0, KWidths);
    // The line break adds no shown bytes of its own, but it must close the profile.
    QVERIFY(!profile.Open);
    CompareProfiles(profile, MeasureLine(*buffer, 0, KWidths));
  }

  // Profiles are kept per line: a line is measured once for what it holds, a grown unfinished
  // line is only extended, and a long line outlives many short ones.
  void ProfilesAreMeasuredOnce() {
    auto buffer = std::make_shared<TLineBuffer>();
    buffer->Continue(Repeat("long line ", 1 << 20) + "\n");
    for (int i = 0; i < 20; ++i) buffer->Continue("short " + std::to_string(i) + "\n");
    buffer->Continue("open");
    const TCountingSource source(buffer);
    TLineProfiles profiles(8);
    const std::uint64_t length = profiles.Get(source, 0, KWidths)->Length;
    // Shows that the counter sees the first measurement, which gives meaning to the later check
    // that a second Get reads nothing.
    QVERIFY(source.Read() >= length);
    // Puts the 20 short lines and the open one through a store built with 8, so the long line's
    // profile is under pressure to be dropped before it is asked for again.
    for (std::size_t line = 1; line < buffer->Count(); ++line) profiles.Get(source, line, KWidths);
    std::uint64_t before = source.Read();
    QCOMPARE(profiles.Get(source, 0, KWidths)->Length, length);
    QCOMPARE(source.Read(), before);

    const std::size_t open = buffer->Count() - 1;
    profiles.Get(source, open, KWidths);
    const TLineBuffer::TContinued changed = buffer->Continue(" and more");
    // The store has to be told the first changed line before the next Get, since the buffer has
    // grown without its knowledge.
    profiles.Changed(changed.FirstChanged);
    before = source.Read();
    // "open" and " and more" make 4 + 9 = 13 shown bytes, and only the 9 new ones may be read.
    QCOMPARE(profiles.Get(source, open, KWidths)->Shown, std::uint64_t{13});
    QCOMPARE(source.Read() - before, std::uint64_t{9});
  }

  // On a line of megabytes, every place is found from the nearest mark: what each call reads
  // stays near KMarkBytes, and the answers agree with each other.
  void PlacesReadNearTheirBytes_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("encoding");  // the stored name of the choice; empty: Automatic
    QTest::newRow("UTF-8") << QByteArray::fromStdString(
                                  Repeat("word \xe6\x97\xa5\xe6\x9c\xac\tx_y, ", 400000))
                           << QByteArray();
    QTest::newRow("CP932") << QByteArray::fromStdString(
                                  Repeat("word \x93\xfa\x96\x7b\tx_y, \xb1", 400000))
                           << QByteArray();
    QTest::newRow("EUC-JP") << QByteArray::fromStdString(
                                   Repeat("word \xc6\xfc\x8f\xb0\xa1\tx_y, \x8e\xb1", 400000))
                            << QByteArray("EUC-JP");
    QTest::newRow("GB18030") << QByteArray::fromStdString(
                                    Repeat("word \xc4\xe3\x95\x32\x82\x36\tx_y, ", 400000))
                             << QByteArray("GB18030");
  }

  void PlacesReadNearTheirBytes() {
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, encoding);
    const auto buffer = OneLine(View(line), false);
    const TCountingSource source(buffer);
    const auto profile = std::make_shared<TLineProfile>(
        MeasureLine(source, 0, KWidths, ChoiceNamed(View(encoding))));
    const TLineCells cells(source, 0, profile, KWidths);
    // Leaves room for the way from a mark, a search for a word's ends in both directions, and 64
    // KiB on top for reading in pieces.
    const std::uint64_t bound = KMarkBytes + 2 * KWordReach + 64 * 1024;
    std::uint64_t worst = 0;
    // Runs one lookup and keeps the largest number of bytes that any single call has read. The
    // measurement above used the same source, but it does not count, as each call takes its own
    // starting value.
    const auto read = [&](auto&& call) {
      const std::uint64_t before = source.Read();
      const auto result = call();
      worst = std::max(worst, source.Read() - before);
      return result;
    };
    // Visits at most 37 places spread over the line. The + 1 keeps the step above zero and makes
    // the places drift off an even division.
    for (std::uint64_t byte = 0; byte < profile->Shown; byte += profile->Shown / 37 + 1) {
      const TCellMark at = read([&] { return cells.AtByte(byte); });
      // AtByte goes back to the start of the character that holds the byte, which is at most three
      // bytes away.
      QVERIFY(at.Byte <= byte && byte - at.Byte < 4);
      // Finding the same place again by its cell works because these lines have no characters of
      // zero width; with one, two places would share a cell.
      QCOMPARE(read([&] { return cells.AtCell(at.Cell); }), at);
      // A quarter of a cell past the start is still nearer to the start than to the end, even for
      // a character one cell wide.
      QCOMPARE(read([&] { return cells.Nearest(static_cast<double>(at.Cell) + 0.25); }), at);
      const TCellMark after = read([&] { return cells.After(at); });
      QVERIFY(after.Byte > at.Byte);
      QCOMPARE(read([&] { return cells.Before(after); }), at);
      const TCellMark left = read([&] { return cells.WordLeft(at); });
      const TCellMark right = read([&] { return cells.WordRight(at); });
      // WordLeft may stay where it is, as at byte 0, but WordRight must move on, because the loop
      // stops short of the line's end.
      QVERIFY(left.Byte <= at.Byte && right.Byte > at.Byte);
      const auto [from, to] = read([&] { return cells.WordAround(at); });
      QVERIFY(from.Byte <= at.Byte && to.Byte > at.Byte);
    }
    QCOMPARE(cells.Nearest(1e18), cells.End());
    QVERIFY2(worst <= bound, qPrintable(QString::number(worst)));
  }

  void FindsWords_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QByteArray>("around");
    QTest::addColumn<QByteArray>("left");   // the line up to WordLeft
    QTest::addColumn<QByteArray>("right");  // the line up to WordRight
    // Byte 8 is the t of beta_2, which spans bytes 6 to 11. WordLeft stops at 6, and WordRight
    // passes the comma and the blank to stop at 14, where gamma starts.
    QTest::newRow("inside a word") << QByteArray("alpha beta_2, gamma") << 8 << QByteArray("beta_2")
                                   << QByteArray("alpha ") << QByteArray("alpha beta_2, ");
    QTest::newRow("on blanks") << QByteArray("a   b") << 2 << QByteArray("   ") << QByteArray("")
                               << QByteArray("a   ");
    // WordAround takes a single comma, whereas WordRight passes both commas to reach b at byte 3.
    QTest::newRow("punctuation alone")
        << QByteArray("a,,b") << 1 << QByteArray(",") << QByteArray("") << QByteArray("a,,");
    QTest::newRow("Japanese is a word")
        << QByteArray("x \xe6\x97\xa5\xe6\x9c\xac y") << 2 << QByteArray("\xe6\x97\xa5\xe6\x9c\xac")
        << QByteArray("") << QByteArray("x \xe6\x97\xa5\xe6\x9c\xac ");
    // Byte 7 is the end, with no character on it, so the word before it is taken and WordRight
    // stays put.
    QTest::newRow("at the line end") << QByteArray("one two") << 7 << QByteArray("two")
                                     << QByteArray("one ") << QByteArray("one two");
  }

  void FindsWords() {
    QFETCH(QByteArray, line);
    QFETCH(int, byte);
    QFETCH(QByteArray, around);
    QFETCH(QByteArray, left);
    QFETCH(QByteArray, right);
    const auto buffer = OneLine(View(line), false);
    const TLineCells cells(
        *buffer, 0, std::make_shared<TLineProfile>(MeasureLine(*buffer, 0, KWidths)), KWidths);
    const TCellMark at = cells.AtByte(static_cast<std::uint64_t>(byte));
    const auto [from, to] = cells.WordAround(at);
    QCOMPARE(
        line.mid(static_cast<qsizetype>(from.Byte), static_cast<qsizetype>(to.Byte - from.Byte)),
        around);
    QCOMPARE(line.left(static_cast<qsizetype>(cells.WordLeft(at).Byte)), left);
    QCOMPARE(line.left(static_cast<qsizetype>(cells.WordRight(at).Byte)), right);
  }

  // The text between two places, built in steps however small, is the join of what the lines
  // show: each line in its own encoding, without the held-back end of the unfinished line.
  void SelectionTextIsTheJoin_data() {
    QTest::addColumn<int>("fromLine");
    QTest::addColumn<int>("fromByte");
    QTest::addColumn<int>("toLine");
    QTest::addColumn<int>("toByte");
    QTest::addColumn<QString>("text");
    QTest::newRow("all")
        << 0 << 0 << 5 << 0
        << QStringLiteral("ascii\nあ日本\n警告\n%1\nopen\n").arg(QString(300000, u'w'));
    QTest::newRow("within a UTF-8 line") << 1 << 3 << 1 << 6 << QStringLiteral("日");
    QTest::newRow("within a CP932 line") << 2 << 2 << 2 << 4 << QStringLiteral("告");
    QTest::newRow("from a line's middle to another's")
        << 1 << 6 << 2 << 2 << QStringLiteral("本\n警");
    QTest::newRow("the unfinished line") << 4 << 0 << 5 << 0 << QStringLiteral("open\n");
    QTest::newRow("nothing") << 2 << 4 << 2 << 4 << QString();
  }

  void SelectionTextIsTheJoin() {
    QFETCH(int, fromLine);
    QFETCH(int, fromByte);
    QFETCH(int, toLine);
    QFETCH(int, toByte);
    QFETCH(QString, text);
    auto buffer = std::make_shared<TLineBuffer>();
    buffer->Continue("ascii\n\xe3\x81\x82\xe6\x97\xa5\xe6\x9c\xac\n\x8c\x78\x8d\x90\n" +
                     std::string(300000, 'w') + "\nopen\xe6\x97");
    const auto part = [&](int line) {
      // A selection may end one past the last line, where there is nothing to measure, so an empty
      // part stands for it.
      if (static_cast<std::size_t>(line) >= buffer->Count()) return TSelectionText::TPartLine{};
      const TLineProfile profile = MeasureLine(*buffer, static_cast<std::size_t>(line), KWidths);
      return TSelectionText::TPartLine{profile.Encoding, profile.Shown};
    };
    const TTextPosition from{static_cast<std::size_t>(fromLine),
                             static_cast<std::uint64_t>(fromByte)};
    const TTextPosition to{static_cast<std::size_t>(toLine), static_cast<std::uint64_t>(toByte)};
    // A step of 1 stops as often as possible, 5000 stops repeatedly inside the 300000-byte line,
    // and the maximum should not need to stop. The text must not depend on it.
    for (const std::size_t step :
         {std::size_t{1}, std::size_t{5000}, std::numeric_limits<std::size_t>::max()}) {
      TSelectionText built(buffer, from, part(fromLine), to, part(toLine));
      double done = 0;
      while (!built.Step(step)) {
        // Progress may stand still between steps but must not go backwards.
        QVERIFY(built.Done() >= done);
        done = built.Done();
      }
      QCOMPARE(built.Take(), text);
    }
  }

  // In a chosen encoding every line is read in it, whole or in part, and the unfinished line
  // holds back a cut character of that encoding.
  void SelectionTextInAChosenEncoding_data() {
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QString>("all");
    // From the character that holds byte 3 of line 1 to the one that holds byte 3 of line 2.
    QTest::addColumn<QString>("part");
    QTest::newRow("EUC-JP") << QByteArray("EUC-JP") << QStringLiteral("caf\uFFFD\n日本\nx日\n")
                            << QStringLiteral("本\nx日");
    QTest::newRow("Windows-1252") << QByteArray("windows-1252")
                                  << QStringLiteral("café\nÆüËÜ\nxÆüÆ\n")
                                  << QStringLiteral("Ü\nxÆü");
  }

  void SelectionTextInAChosenEncoding() {
    QFETCH(QByteArray, encoding);
    QFETCH(QString, all);
    QFETCH(QString, part);
    const TEncodingChoice choice = ChoiceNamed(View(encoding));
    auto buffer = std::make_shared<TLineBuffer>();
    buffer->Continue("caf\xe9\n\xc6\xfc\xcb\xdc\nx\xc6\xfc\xc6");
    const auto partOf = [&](std::size_t line, std::uint64_t byte) {
      const TLineProfile profile = MeasureLine(*buffer, line, KWidths, choice);
      // Moves the byte to the start of its character first, so that a selection never begins or
      // ends inside one.
      const TCellMark at =
          TLineCells(*buffer, line, std::make_shared<TLineProfile>(profile), KWidths).AtByte(byte);
      return std::pair{TSelectionText::TPartLine{profile.Encoding, profile.Shown},
                       TTextPosition{line, at.Byte}};
    };
    const auto [fromLine, from] = partOf(1, 3);
    const auto [toLine, to] = partOf(2, 3);
    for (const std::size_t step : {std::size_t{1}, std::numeric_limits<std::size_t>::max()}) {
      // Both ends lie at byte 0, so no part of a line is selected and the two descriptions of part
      // lines can stay empty.
      TSelectionText whole(buffer, {0, 0}, {}, {3, 0}, {}, choice);
      while (!whole.Step(step)) {
      }
      QCOMPARE(whole.Take(), all);
      TSelectionText some(buffer, from, fromLine, to, toLine, choice);
      while (!some.Step(step)) {
      }
      QCOMPARE(some.Take(), part);
    }
  }
};

}  // namespace
}  // namespace quorv

// Runs without an application object, which is enough here because the tests create no windows and
// use no event loop.
QTEST_APPLESS_MAIN(quorv::TLineCellsTest)
#include "line_cells_test.moc"
