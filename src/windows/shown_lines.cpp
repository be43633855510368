/*
 * Decodes the stretch of a line near the view, turns it into glyph runs and keeps it for later
 * paints. Get returns a kept stretch if it still fits the line and the wanted cells, and otherwise
 * has Make build one from the line's cell measurements. Make takes each character's glyphs from
 * GlyphsOf, which lays a character out alone and remembers the outcome. The glyph and line caches
 * both depend on the font, so SetFont empties both.
 */
#include "windows/shown_lines.h"

#include <QTextLayout>

#include <algorithm>
#include <iterator>

#include "layout/char_cells.h"

namespace quorv {
namespace {

// Bytes read for a shown line beyond four a cell: room for combining marks, which take none.
constexpr std::uint64_t KSpareBytes = 4096;
// Characters whose glyphs are kept; past it they are looked up afresh.
constexpr std::size_t KKeptGlyphs = 8192;

// Marks take no cell of their own but are drawn over a neighbour, so they pass; other characters
// without cells are skipped.
bool Drawn(const TPlacedChar& c) noexcept {
  if (c.Code == U' ' || c.Code == U'\t') return false;
  return c.Cells > 0 || QChar::isMark(c.Code);
}

}  // namespace

std::uint64_t TShownLine::CellOf(std::uint64_t byte) const noexcept {
  if (byte <= Start.Byte) return Start.Cell;
  if (byte >= End.Byte) return End.Cell;
  // Finds the first character starting after the byte; the one before it holds the byte. The
  // checks above ensure there is one, and a byte inside a multi-byte character gives that
  // character's cell.
  const auto after =
      std::upper_bound(Chars.begin(), Chars.end(), byte,
                       [](std::uint64_t b, const TPlacedChar& c) { return b < c.Byte; });
  return std::prev(after)->Cell;
}

void TShownLines::SetFont(const QFont& font, qreal cellWidth) {
  FFont = font;
  FCellWidth = cellWidth;
  FGlyphs.clear();
  FLines.clear();
}

// The range must not be reversed, as its width is unsigned. The reference holds until the line is
// remade or dropped by another call.
const TShownLine& TShownLines::Get(std::size_t line, const TLineCells& cells,
                                   std::uint64_t fromCell, std::uint64_t toCell) {
  const TLineProfile& profile = cells.Profile();
  const auto found = FLines.find(line);
  if (found != FLines.end()) {
    const TShownLine& kept = found->second;
    // What reaches the line's start or end covers any cells before or after.
    if (kept.Length == profile.Length && kept.Open == profile.Open &&
        (kept.WantedFrom <= fromCell || kept.Start.Byte == 0) &&
        (toCell <= kept.WantedTo || kept.End.Byte >= profile.Shown)) {
      return kept;
    }
  }
  // A line that fits in three views' width is made whole: it stays right for any scrolling.
  const std::uint64_t width = toCell - fromCell;
  TShownLine& made = FLines[line];
  // For cells [200, 300), a line of 250 cells is made whole as [0, 251), while one of 1000 is made
  // for [100, 400). Near the left edge the start stops at 0 instead of wrapping round.
  if (profile.Cells < 3 * width) {
    made = Make(cells, 0, profile.Cells + 1);
  } else {
    made = Make(cells, fromCell > width ? fromCell - width : 0, toCell + width);
  }
  return made;
}

void TShownLines::Changed(std::size_t first) {
  std::erase_if(FLines, [first](const auto& item) { return item.first >= first; });
}

void TShownLines::Keep(std::size_t first, std::size_t last) {
  std::erase_if(FLines, [=](const auto& item) { return item.first < first || item.first > last; });
}

TShownLine TShownLines::Make(const TLineCells& cells, std::uint64_t fromCell,
                             std::uint64_t toCell) {
  TShownLine shown;
  shown.Length = cells.Profile().Length;
  shown.Open = cells.Profile().Open;
  shown.WantedFrom = fromCell;
  shown.WantedTo = toCell;
  shown.Start = cells.AtCell(fromCell);
  shown.Chars = cells.Chars(
      shown.Start, shown.Start.Byte + 4 * (toCell - shown.Start.Cell) + KSpareBytes, toCell);
  shown.End = shown.Chars.empty() ? shown.Start
                                  : TCellMark{shown.Chars.back().Byte + shown.Chars.back().Length,
                                              shown.Chars.back().Cell + shown.Chars.back().Cells};
  FLaidOut += shown.Chars.size();

  QRawFont font;
  QList<quint32> indexes;
  QList<QPointF> positions;
  // A glyph run carries a single font, so the glyphs gathered so far are closed off whenever a
  // character's glyphs come from another one.
  const auto flush = [&] {
    if (indexes.isEmpty()) return;
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    shown.Glyphs.push_back(run);
    indexes.clear();
    positions.clear();
  };
  for (const TPlacedChar& c : shown.Chars) {
    if (!Drawn(c)) continue;
    const QPointF origin(static_cast<qreal>(c.Cell - shown.Start.Cell) * FCellWidth, 0);
    for (const TGlyph& glyph : GlyphsOf(ShownCode(c.Code))) {
      if (glyph.Font != font) {
        flush();
        font = glyph.Font;
      }
      indexes.append(glyph.Index);
      positions.append(origin + glyph.Offset);
    }
  }
  flush();
  return shown;
}

const std::vector<TShownLines::TGlyph>& TShownLines::GlyphsOf(char32_t code) {
  const auto found = FGlyphs.find(code);
  if (found != FGlyphs.end()) return found->second;
  // Emptying the cache ends every list returned before, so a caller must finish with one list
  // before asking for the next, as Make does.
  if (FGlyphs.size() >= KKeptGlyphs) FGlyphs.clear();
  std::vector<TGlyph>& glyphs = FGlyphs[code];
  QTextLayout layout(QString::fromUcs4(&code, 1), FFont);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setPosition({0, 0});
  layout.endLayout();
  for (const QGlyphRun& run : layout.glyphRuns()) {
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
      // The layout measures down from the top of its line; taking off the ascent makes the offset
      // count from the baseline.
      glyphs.push_back({run.rawFont(), indexes[i], positions[i] - QPointF(0, line.ascent())});
    }
  }
  return glyphs;
}

}  // namespace quorv
