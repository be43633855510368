/*
 * Maps between bytes, grid cells and UTF-16 offsets of one line by walking its characters. Most
 * lookups take the nearest earlier mark from the line's profile and let ForEach decode from there,
 * counting cells as it goes. The text offset methods walk from the line's start instead. A
 * position is a TCellMark whose byte and cell belong together; one that is not a character
 * boundary would put every later character in the wrong place.
 */
#include "layout/line_cells.h"

#include <QChar>

#include <algorithm>
#include <cmath>
#include <limits>

#include "chars/utf8.h"
#include "layout/codecs.h"

namespace quorv {
namespace {

constexpr std::size_t KPiece = 64 * 1024;
constexpr std::uint64_t KNoLimit = std::numeric_limits<std::uint64_t>::max();
// The character that covers a cell, and the one after it, start within this many bytes of the
// mark at or before the cell, since marks lie at most KMarkBytes + 3 bytes apart.
constexpr std::uint64_t KBeyondMark = KMarkBytes + 8;

// Combining marks count as word characters, so an accent stored apart from its letter does not
// split a word.
bool IsWordChar(char32_t c) noexcept {
  return QChar::isLetterOrNumber(c) || c == U'_' || QChar::isMark(c);
}

// Word characters, blanks and the rest: the kinds of runs a double-click selects.
int KindOf(char32_t c) noexcept {
  if (IsWordChar(c)) return 1;
  return QChar::isSpace(c) ? 2 : 0;
}

TCellMark StartOf(const TPlacedChar& c) noexcept { return {c.Byte, c.Cell}; }
TCellMark EndOf(const TPlacedChar& c) noexcept { return {c.Byte + c.Length, c.Cell + c.Cells}; }

}  // namespace

// Reads the line in pieces of up to KPiece bytes and decodes one character at a time. `visit` must
// not read from the source, since a piece is valid only until the next read.
template <class TVisit>
void TLineCells::ForEach(TCellMark from, std::uint64_t toByte, TVisit&& visit) const {
  const TLineProfile& profile = *FProfile;
  const std::uint64_t stop = std::min(toByte, profile.Shown);
  std::uint64_t pos = from.Byte;
  std::uint64_t cell = from.Cell;
  while (pos < stop) {
    // A character that starts before `stop` ends at most 3 bytes past it.
    const std::uint64_t readEnd = std::min(profile.Shown, stop + 3);
    const std::string_view piece = FSource.LineBytes(
        FLine, pos, static_cast<std::size_t>(std::min<std::uint64_t>(KPiece, readEnd - pos)));
    const bool reachesShown = pos + piece.size() >= profile.Shown;
    std::size_t i = 0;
    while (i < piece.size() && pos + i < stop) {
      const std::string_view rest = piece.substr(i);
      std::size_t size = 1;
      char32_t code = KReplacementChar;
      const auto first = static_cast<std::uint8_t>(rest[0]);
      if (first < 0x80) {
        code = first;
      } else if (profile.Encoding == TEncoding::Utf8) {
        const TUtf8Char c = DecodeUtf8Char(rest);
        // The character may be cut by the piece's end. With one of 3 bytes at offset 65,534 of a
        // full piece, the loop stops there and the next read starts at it. At the end of the shown
        // bytes nothing follows, so each such byte becomes a U+FFFD.
        if (c.Kind == TUtf8Kind::Incomplete && !reachesShown) break;  // read on from here
        if (c.Kind == TUtf8Kind::Char) {
          size = c.Length;
          code = c.Code;
        }
      } else {
        const TCodedChar c = CharAt(profile.Encoding, rest);
        if (c.Length == 0 && !reachesShown) break;
        if (c.Length > 0) {
          size = c.Length;
          code = c.Code;
        }
      }
      // After gets the starting cell as well as the character, so the cell count must be right
      // from the first character on.
      const std::uint64_t next = FWidths.After(cell, code);
      const TPlacedChar placed{pos + i, cell, code, static_cast<std::uint8_t>(size),
                               static_cast<std::uint8_t>(next - cell)};
      if (!visit(placed)) return;
      cell = next;
      i += size;
    }
    // Without progress the same bytes would be read again for ever.
    if (i == 0) return;
    pos += i;
  }
}

std::vector<TPlacedChar> TLineCells::Chars(TCellMark from, std::uint64_t toByte,
                                           std::uint64_t toCell) const {
  std::vector<TPlacedChar> chars;
  ForEach(from, toByte, [&](const TPlacedChar& c) {
    if (c.Cell >= toCell) return false;
    chars.push_back(c);
    return true;
  });
  return chars;
}

TCellMark TLineCells::AtByte(std::uint64_t byte) const {
  if (byte >= FProfile->Shown) return End();
  TCellMark at = FProfile->MarkAtOrBeforeByte(byte);
  // The last character to start at or before `byte` wins: for one at bytes 5 to 7 and byte 6, the
  // walk stops before 7 and leaves 5.
  ForEach(at, byte + 1, [&](const TPlacedChar& c) {
    at = StartOf(c);
    return true;
  });
  return at;
}

TCellMark TLineCells::AtCell(std::uint64_t cell) const {
  if (cell >= FProfile->Cells) return End();
  TCellMark at = FProfile->MarkAtOrBeforeCell(cell);
  ForEach(at, at.Byte + KBeyondMark, [&](const TPlacedChar& c) {
    // A two-cell character at cell 4 ends at 6, so it is the answer for cells 4 and 5. Characters
    // without cells of their own are passed over.
    if (c.Cell + c.Cells <= cell) return true;
    at = StartOf(c);
    return false;
  });
  return at;
}

TCellMark TLineCells::Nearest(double x) const {
  if (x <= 0) return {};
  if (x >= static_cast<double>(FProfile->Cells)) return End();
  TCellMark nearest = End();
  const TCellMark mark = FProfile->MarkAtOrBeforeCell(static_cast<std::uint64_t>(std::floor(x)));
  ForEach(mark, mark.Byte + KBeyondMark, [&](const TPlacedChar& c) {
    // The middle of a character decides. For two cells from 4 the middle is 5: x = 4.9 gives its
    // start, x = 5 goes on to the next boundary.
    if (x >= static_cast<double>(c.Cell) + c.Cells / 2.0) return true;
    nearest = StartOf(c);
    return false;
  });
  return nearest;
}

TCellMark TLineCells::After(TCellMark at) const {
  TCellMark after = End();
  // At most one character starts in this range; at the line's end there is none and End() stays.
  ForEach(at, at.Byte + 1, [&](const TPlacedChar& c) {
    after = EndOf(c);
    return false;
  });
  return after;
}

// The byte before a boundary belongs to the previous character, whatever its length.
TCellMark TLineCells::Before(TCellMark at) const { return at.Byte == 0 ? at : AtByte(at.Byte - 1); }

std::uint64_t TLineCells::TextOffsetOf(std::uint64_t byte) const {
  std::uint64_t units = 0;
  ForEach({}, byte, [&](const TPlacedChar& c) {
    units += c.Code > 0xFFFF ? 2 : 1;
    return true;
  });
  return units;
}

TCellMark TLineCells::AtTextOffset(std::uint64_t offset) const {
  std::uint64_t units = 0;
  TCellMark at = End();
  ForEach({}, KNoLimit, [&](const TPlacedChar& c) {
    units += c.Code > 0xFFFF ? 2 : 1;
    // `units` already includes this character. In "a😀" offsets 1 and 2 both give byte 1, as the
    // emoji takes two units.
    if (units <= offset) return true;
    at = StartOf(c);
    return false;
  });
  return at;
}

TCellMark TLineCells::WordLeft(TCellMark at) const {
  if (at.Byte == 0) return at;
  // The reach may land inside a character, so AtByte moves it back to a boundary.
  const TCellMark from = AtByte(at.Byte > KWordReach ? at.Byte - KWordReach : 0);
  const std::vector<TPlacedChar> chars = Chars(from, at.Byte, KNoLimit);
  // Skips what is not a word, then the word itself: in "foo bar", 7 goes to 4 and 4 to 0.
  std::size_t i = chars.size();
  while (i > 0 && !IsWordChar(chars[i - 1].Code)) --i;
  while (i > 0 && IsWordChar(chars[i - 1].Code)) --i;
  return i < chars.size() ? StartOf(chars[i]) : from;
}

TCellMark TLineCells::WordRight(TCellMark at) const {
  const std::vector<TPlacedChar> chars = Chars(at, at.Byte + KWordReach, KNoLimit);
  // In "foo bar", 1 goes to 4. With no further word within reach, the move ends after the last
  // character read.
  std::size_t i = 0;
  while (i < chars.size() && IsWordChar(chars[i].Code)) ++i;
  while (i < chars.size() && !IsWordChar(chars[i].Code)) ++i;
  if (i < chars.size()) return StartOf(chars[i]);
  return chars.empty() ? at : EndOf(chars.back());
}

std::pair<TCellMark, TCellMark> TLineCells::WordAround(TCellMark at) const {
  if (FProfile->Shown == 0) return {End(), End()};
  // A position at the line's end takes the last character.
  const std::uint64_t byte = std::min(at.Byte, FProfile->Shown - 1);
  const TCellMark from = AtByte(byte > KWordReach ? byte - KWordReach : 0);
  const std::vector<TPlacedChar> chars = Chars(from, byte + KWordReach, KNoLimit);
  if (chars.empty()) return {at, at};
  const auto holding =
      std::upper_bound(chars.begin(), chars.end(), byte,
                       [](std::uint64_t b, const TPlacedChar& c) { return b < c.Byte; });
  // The first character read starts at or before `byte`, so the subtraction cannot go below zero.
  const std::size_t k = static_cast<std::size_t>(holding - chars.begin()) - 1;
  const int kind = KindOf(chars[k].Code);
  // Other characters do not form runs: in "a,,b" a single comma is selected.
  if (kind == 0) return {StartOf(chars[k]), EndOf(chars[k])};
  std::size_t first = k;
  while (first > 0 && KindOf(chars[first - 1].Code) == kind) --first;
  std::size_t last = k;
  while (last + 1 < chars.size() && KindOf(chars[last + 1].Code) == kind) ++last;
  return {StartOf(chars[first]), EndOf(chars[last])};
}

}  // namespace quorv
