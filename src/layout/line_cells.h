#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "layout/line_profile.h"
#include "text/line_source.h"

namespace quorv {

// One character of a line where the grid shows it.
struct TPlacedChar {
  std::uint64_t Byte = 0;
  std::uint64_t Cell = 0;
  char32_t Code = 0;  // as decoded: U+FFFD for bytes that start no character
  std::uint8_t Length = 0;
  std::uint8_t Cells = 0;
};

// How far word moves and word selection look from where they start: a longer word is taken in
// parts, so that a line that is one huge word costs no more than a short one.
inline constexpr std::uint64_t KWordReach = 16 * 1024;

// Places the characters of one measured line on the cell grid. Every call reads and decodes at
// most about KMarkBytes bytes more than it is asked for, however long the line is.
class TLineCells {
public:
  // `profile` was measured with `widths`.
  TLineCells(const TLineSource& source, std::size_t line,
             std::shared_ptr<const TLineProfile> profile, const TCellWidths& widths)
      : FSource(source), FLine(line), FProfile(std::move(profile)), FWidths(widths) {}

  const TLineProfile& Profile() const noexcept { return *FProfile; }
  TCellMark End() const noexcept { return {FProfile->Shown, FProfile->Cells}; }

  // The characters that start at or after boundary `from` and before `toByte` and `toCell`.
  std::vector<TPlacedChar> Chars(TCellMark from, std::uint64_t toByte, std::uint64_t toCell) const;
  // The start of the character that holds `byte`; End() for a byte at or past it.
  TCellMark AtByte(std::uint64_t byte) const;
  // The start of the character that covers `cell`; End() for a cell at or past it.
  TCellMark AtCell(std::uint64_t cell) const;
  // The boundary nearest to `x`, a place on the grid counted in cells.
  TCellMark Nearest(double x) const;
  // The boundaries after and before boundary `at`, within the line.
  TCellMark After(TCellMark at) const;
  TCellMark Before(TCellMark at) const;

  // The UTF-16 code units that the characters before boundary `byte` decode to, and the start
  // of the character that holds code unit `offset` of the line's text (End() past it). Both
  // read the line up to the place.
  std::uint64_t TextOffsetOf(std::uint64_t byte) const;
  TCellMark AtTextOffset(std::uint64_t offset) const;

  // Word moves as a text editor makes them: to the start of the word before `at`, and to the
  // start of the word after the one that holds `at`.
  TCellMark WordLeft(TCellMark at) const;
  TCellMark WordRight(TCellMark at) const;
  // The run of alike characters (word characters, blanks, or one other character) that holds
  // `at`, or that ends at the line's end.
  std::pair<TCellMark, TCellMark> WordAround(TCellMark at) const;

private:
  // Calls visit(TPlacedChar) for the characters that start at or after boundary `from` and
  // before `toByte`, until it returns false.
  template <class TVisit>
  void ForEach(TCellMark from, std::uint64_t toByte, TVisit&& visit) const;

  const TLineSource& FSource;
  std::size_t FLine;
  std::shared_ptr<const TLineProfile> FProfile;
  const TCellWidths& FWidths;
};

}  // namespace quorv
