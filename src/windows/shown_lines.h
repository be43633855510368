#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QPointF>
#include <QRawFont>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "layout/line_cells.h"

namespace quorv {

// The part of one line that is in sight, decoded and turned into glyphs once, so that painting
// it again (a caret blink, a selection drawn over it) reads and decodes nothing.
struct TShownLine {
  std::uint64_t Length = 0;  // the line's length and state it was made from
  bool Open = false;
  std::uint64_t WantedFrom = 0;  // the cells it was made for
  std::uint64_t WantedTo = 0;
  TCellMark Start;  // where the first character starts
  TCellMark End;    // where the last character ends
  std::vector<TPlacedChar> Chars;
  std::vector<QGlyphRun> Glyphs;  // x from Start.Cell's left edge, y from the baseline

  // The cell of boundary `byte`, clamped to [Start, End].
  std::uint64_t CellOf(std::uint64_t byte) const noexcept;
  bool Holds(std::uint64_t byte) const noexcept { return byte >= Start.Byte && byte <= End.Byte; }
};

// The shown parts of the lines in sight, kept from one paint to the next. Each character is
// drawn alone in its cells with glyphs found once per character, so no line is ever laid out
// as a whole and a character stands exactly where the grid puts it.
class TShownLines {
public:
  // Glyphs come from `font`; a cell is `cellWidth` pixels wide. Forgets every shown line.
  void SetFont(const QFont& font, qreal cellWidth);
  // Line `line`, measured by `cells`, as it shows in cells [fromCell, toCell). A kept one is
  // made anew only when the line changed or the cells lie outside what it was made for; a new
  // one is made for a view's width more on either side.
  const TShownLine& Get(std::size_t line, const TLineCells& cells, std::uint64_t fromCell,
                        std::uint64_t toCell);
  void Clear() noexcept { FLines.clear(); }
  // Lines from `first` on are new or longer.
  void Changed(std::size_t first);
  // Forgets the lines outside [first, last].
  void Keep(std::size_t first, std::size_t last);
  // Characters decoded into shown lines so far.
  std::uint64_t LaidOutChars() const noexcept { return FLaidOut; }

private:
  struct TGlyph {
    QRawFont Font;
    quint32 Index = 0;
    QPointF Offset;  // from the character's cell on the baseline
  };

  const std::vector<TGlyph>& GlyphsOf(char32_t code);
  TShownLine Make(const TLineCells& cells, std::uint64_t fromCell, std::uint64_t toCell);

  QFont FFont;
  qreal FCellWidth = 1;
  std::unordered_map<char32_t, std::vector<TGlyph>> FGlyphs;
  std::unordered_map<std::size_t, TShownLine> FLines;
  std::uint64_t FLaidOut = 0;
};

}  // namespace quorv
