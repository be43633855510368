#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPoint>
#include <QString>

class QPainter;

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "layout/char_cells.h"
#include "layout/line_cells.h"
#include "layout/line_marks.h"
#include "layout/line_profile.h"
#include "layout/text_position.h"
#include "text/line_source.h"
#include "windows/shown_lines.h"

namespace quorv {

class TSelectionText;

// A read-only, virtualized view of a line source. What it shows is the join of the source's
// lines: every line followed by a line end, so there is always one more shown line than the
// source holds, the last one empty.
//
// Text stands on a grid of equal cells (see char_cells.h), without wrapping; the horizontal
// scroll bar counts cells. Nothing costs more than what is in sight, however long a line is: a
// line is measured once for what it holds (its encoding and where each part of it stands, see
// TLineProfile), and from then on painting, the caret, clicks and selections read only the
// bytes near the place they need, and the part of a line in sight is decoded once and kept
// for later paints. While idle the view does nothing but blink the caret, which redraws what
// was kept. The horizontal range follows the widest line seen so far: lines measured with their
// cells, appended lines with their length in bytes.
//
// The caret and the selection work as in a read-only editor (mouse, Shift+keys, double-click,
// Ctrl+A, Ctrl+C, context menu) and reach every byte of every line. Copied text has LF line
// ends; a copy too big to make at once is made in steps between events, with a busy cursor and
// CopyProgress, and then put on the clipboard (Esc abandons it).
//
// Marks: lines that hold an active watch phrase have a tinted background and the phrase a
// stronger tint with an underline; matches of the find text have a tint of another hue; the
// line of the last alert has a stronger background and a bar in the margin. The colours are
// blends of the palette's, so they suit light and dark palettes alike, and the selection is
// drawn above them. Marks are found only in the lines in sight, at the cost TLineMarker states.
//
// Following: while the last line is in sight and nothing is selected, the view follows the
// end: ScrollToEnd after new lines brings the view and the caret there. Scrolling away or
// selecting pauses it: new lines then leave the view, caret and selection where they are and
// are counted in NewLinesBelow; scrolling to the bottom (Ctrl+End, PgDn, the scroll bar, the
// wheel) follows again. SetLines always goes to the end and follows.
class TLogView : public QAbstractScrollArea {
  Q_OBJECT

public:
  explicit TLogView(QWidget* parent = nullptr);
  ~TLogView() override;

  // Shows `lines` (nullptr shows the empty text) with the caret at the very end, following. The
  // view keeps its share of the source and only reads it. The owner may keep adding lines to
  // the source, reporting each growth through LinesChanged. A copy under way is abandoned.
  void SetLines(std::shared_ptr<const TLineSource> lines);
  // The source has grown: lines from `firstChanged` on are new, or (the first of them) an
  // unfinished last line that got longer. Costs the new bytes of a grown long line plus a
  // repaint of what is in sight.
  void LinesChanged(std::size_t firstChanged);
  // While following, brings the last shown line into view and puts the caret at the very end,
  // nothing selected; while paused, does nothing.
  void ScrollToEnd();
  // Shows the empty text.
  void Clear();
  // Reads the lines as `choice` says from now on (Automatic at first): the lines in sight are
  // decoded again, the caret and the selection keep their lines and move to the start of the
  // character that holds their byte, and a copy under way is abandoned.
  void SetEncoding(TEncodingChoice choice);
  TEncodingChoice Encoding() const noexcept { return FProfiles.Encoding(); }

  // Shown lines: the source's lines plus the empty line after the final line end.
  std::size_t ShownLineCount() const noexcept;
  TTextPosition CaretPosition() const noexcept { return FCaret; }
  TTextPosition AnchorPosition() const noexcept { return FAnchor; }
  bool HasSelection() const noexcept { return FCaret != FAnchor; }
  // The selected text with LF line ends, made at once; empty when nothing is selected.
  QString SelectedText() const;
  void SelectAll();
  // Selects bytes [from, to) of line `line` (< ShownLineCount(); both at characters' starts),
  // the caret at `to`, and brings the selection into view.
  void SelectBytes(std::size_t line, std::uint64_t from, std::uint64_t to);
  // Selects line `line` (< ShownLineCount()) whole, the caret at its end, and scrolls it to the
  // middle of the viewport as far as the text allows.
  void SelectLineCentred(std::size_t line);
  // Puts the selected text on the clipboard, at once when it is made quickly, else in steps
  // (Copying() until CopyDone); does nothing when nothing is selected. A new copy replaces one
  // under way.
  void CopySelection();
  bool Copying() const noexcept { return FCopy != nullptr; }
  std::size_t FirstVisibleLine() const noexcept;
  // Lines that fit whole in the viewport (at least one).
  std::size_t VisibleLineCount() const noexcept;
  // The bytes of the source's lines from FirstVisibleLine on, VisibleLineCount of them at most
  // (the empty line after the final line end is not one), each cut to its first `limit` bytes.
  std::vector<std::string> LinesInSight(std::size_t limit) const;

  bool Following() const noexcept { return FFollowing; }
  // Lines added while paused, since the view last followed.
  std::size_t NewLinesBelow() const noexcept { return FNewLinesBelow; }

  // The bytes of line `line` (< ShownLineCount()) that are shown: all of them but an incomplete
  // character at the end of an unfinished last line.
  std::uint64_t ShownBytes(std::size_t line) const;
  // The display text of shown line `line` from byte `from` to byte `to`, each taken to the
  // start of the character that holds it; empty for the line after the final line end. Costs
  // the bytes it covers.
  QString LineText(std::size_t line, std::uint64_t from = 0,
                   std::uint64_t to = std::numeric_limits<std::uint64_t>::max()) const;
  // The UTF-16 code units of LineText(position.Line) before `position`, and the position before
  // the character that holds code unit `offset` of that text (its end past it). Cost the part
  // of the line before the place.
  std::uint64_t TextOffset(TTextPosition position) const;
  TTextPosition PositionAtTextOffset(std::size_t line, std::uint64_t offset) const;
  // The position nearest to `viewportPoint`.
  TTextPosition PositionAt(QPoint viewportPoint) const;
  // Where the character at `position` is drawn, in viewport coordinates (a cell wide at the
  // end of a line).
  QRect CharacterRect(TTextPosition position) const;
  // The active watch list's matcher to mark (nullptr: none), and each entry's colour
  // (0xRRGGBB, by entry index; nullopt or an index past the end: the palette's highlight).
  void SetWatch(std::shared_ptr<const TRuleMatcher> rules,
                std::vector<std::optional<std::uint32_t>> colours);
  // The find text's needles to mark (empty: none).
  void SetFoundText(const std::vector<TNeedle>& needles, bool ignoreAsciiCase);
  // Marks line `line` as the one of the last alert (nullopt: none) until the next call or
  // SetLines.
  void MarkAlertLine(std::optional<std::size_t> line);
  std::optional<std::size_t> AlertLine() const noexcept { return FAlertLine; }
  // The marks of shown line `line` for the part of it in sight (what a paint draws).
  const TLineMarks& LineMarks(std::size_t line);

  // Characters decoded for painting since the view was made, so tests can check that work
  // stays bounded by what is in sight.
  std::uint64_t LaidOutChars() const noexcept { return FShown.LaidOutChars(); }

signals:
  // The caret moved, or the text it stands in was replaced.
  void CaretMoved();
  // Following began or paused, or lines arrived while paused.
  void FollowingChanged(bool following, quint64 newLinesBelow);
  // A copy made in steps advanced; `percent` of it is done.
  void CopyProgress(int percent);
  // A copy made in steps ended: its text is on the clipboard, or (`copied` false) it was
  // abandoned because the text shown was replaced or the user pressed Esc.
  void CopyDone(bool copied);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

private:
  enum class EMove;

  std::size_t BufferLineCount() const noexcept;
  TLineCells LineCells(std::size_t line) const;
  TCellMark Place(TTextPosition position) const;
  TTextPosition Moved(EMove move) const;
  std::unique_ptr<TSelectionText> TextBetween(TTextPosition from, TTextPosition to) const;
  std::uint64_t FirstVisibleCell() const noexcept;
  std::uint64_t ViewCells() const noexcept;
  qreal XOfCell(std::uint64_t cell) const noexcept;

  void SetCaret(TTextPosition caret, bool keepAnchor);
  void EnsureCaretVisible();
  void UpdateMetrics();
  void UpdateScrollBars();
  void UpdateFollowing();
  void NoteWidth(std::uint64_t cells);
  void RestartBlink();
  void ScrollWhileDragging();
  void PaintMarks(QPainter& painter, std::size_t line, const TLineCells& cells,
                  const TShownLine& text, qreal top);
  void CopyStep();
  void EndCopy(bool copied);

  std::shared_ptr<const TLineSource> FLines;
  TCellWidths FWidths;  // of the view's font
  mutable TLineProfiles FProfiles;
  TShownLines FShown;
  TLineMarker FMarker;
  std::vector<std::optional<std::uint32_t>> FRuleColours;  // per watch-list entry
  std::optional<std::size_t> FAlertLine;
  TTextPosition FCaret;
  TTextPosition FAnchor;
  double FPreferredCell = -1;   // kept by vertical moves; negative when not set
  std::uint64_t FWidest = 0;    // widest line seen, in cells
  std::size_t FKnownCount = 0;  // source lines when last shown or changed
  qreal FCellWidth = 1;
  int FLineHeight = 1;
  qreal FAscent = 1;
  bool FFollowing = true;
  std::size_t FNewLinesBelow = 0;
  bool FCaretShown = true;  // blink phase
  bool FDragging = false;
  QPoint FDragPoint;  // last mouse position of a drag, viewport coordinates
  QBasicTimer FBlinkTimer;
  QBasicTimer FDragTimer;
  QBasicTimer FCopyTimer;
  std::unique_ptr<TSelectionText> FCopy;
};

}  // namespace quorv
