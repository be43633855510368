#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPoint>
#include <QString>

#include <compare>
#include <cstddef>
#include <memory>
#include <string_view>

#include "text/line_source.h"

class QTextLayout;

namespace quorv {

// A place in the shown text. Line indexes the buffer's lines; Line == Count() is the empty line
// after the final line end. Column counts UTF-16 code units of the line's display decoding
// (DecodeForDisplay), tabs unexpanded, so column n lies before the (n+1)-th code unit.
struct TTextPosition {
  std::size_t Line = 0;
  std::size_t Column = 0;
  friend auto operator<=>(const TTextPosition&, const TTextPosition&) = default;
};

// A read-only, virtualized view of a line source. What it shows is the join of the buffer's
// lines: every line followed by a line end, so there is always one more shown line than the
// buffer holds, the last one empty. Only the visible lines are decoded and laid out; no state
// is kept per line, so updates cost what changed and what is visible, never the whole buffer.
//
// No wrapping. The horizontal scroll range follows the widest line seen so far: lines that were
// painted count with their measured width, appended lines with their byte length times the
// widest character cell (never narrower than the drawn line unless it holds tabs). Lines longer
// than 64 Ki code units are drawn cut, with an ellipsis; selecting and copying take them whole.
//
// The caret and the selection work as in a read-only editor (mouse, Shift+keys, double-click,
// Ctrl+A, Ctrl+C, context menu); copied text has LF line ends.
class TLogView : public QAbstractScrollArea {
  Q_OBJECT

public:
  explicit TLogView(QWidget* parent = nullptr);
  ~TLogView() override;

  // Shows `lines` (nullptr shows the empty text). The view keeps its share of the buffer and
  // only reads it; caret and selection go to the start. The owner may keep growing the buffer
  // through Continue, reporting each growth through LinesChanged.
  void SetLines(std::shared_ptr<const TLineSource> lines);
  // The shown buffer has grown: lines from `firstChanged` on are new, or (the first of them)
  // an unfinished last line that got longer. Costs the changed lines plus a repaint of what is
  // visible.
  void LinesChanged(std::size_t firstChanged);
  // Brings the last shown line into view and puts the caret at the very end, nothing selected.
  void ScrollToEnd();
  // Shows the empty text.
  void Clear();

  // Shown lines: the buffer's lines plus the empty line after the final line end.
  std::size_t ShownLineCount() const noexcept;
  TTextPosition CaretPosition() const noexcept { return FCaret; }
  TTextPosition AnchorPosition() const noexcept { return FAnchor; }
  bool HasSelection() const noexcept { return FCaret != FAnchor; }
  // The selected text with LF line ends; empty when nothing is selected.
  QString SelectedText() const;
  void SelectAll();
  // Puts the selected text on the clipboard; does nothing when nothing is selected.
  void CopySelection() const;
  std::size_t FirstVisibleLine() const noexcept;
  // Lines that fit whole in the viewport (at least one).
  std::size_t VisibleLineCount() const noexcept;
  // The display text of shown line `line`; empty for the line after the final line end.
  QString LineText(std::size_t line) const;
  // The position nearest to `viewportPoint`.
  TTextPosition PositionAt(QPoint viewportPoint) const;
  // Where the character at `position` is drawn, in viewport coordinates (a cell wide at the
  // end of a line).
  QRect CharacterRect(TTextPosition position) const;
  // How many times the view has read a line from its buffer since it was created, so tests can
  // check that an update reads what changed and what is visible, not the whole buffer.
  std::size_t LinesRead() const noexcept { return FLinesRead; }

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
  std::string_view LineBytes(std::size_t line) const;
  // Lays `text` out as one unwrapped line with the view's font and tab stops.
  void BuildLayout(QTextLayout& layout, const QString& text) const;
  qreal XOfColumn(std::size_t line, std::size_t column) const;
  std::size_t ColumnAtX(std::size_t line, qreal x) const;
  TTextPosition Moved(EMove move) const;
  int LineHeight() const noexcept { return FLineHeight; }
  int TextLeft() const noexcept;

  void SetCaret(TTextPosition caret, bool keepAnchor);
  void EnsureCaretVisible();
  void UpdateMetrics();
  void UpdateScrollBars();
  void NoteLineWidth(qreal width);
  void RestartBlink();
  void ScrollWhileDragging();

  std::shared_ptr<const TLineSource> FLines;
  TTextPosition FCaret;
  TTextPosition FAnchor;
  qreal FPreferredX = -1;        // x kept by vertical moves; negative when not set
  std::size_t FWidestBytes = 0;  // longest appended line, in bytes
  qreal FWidestPainted = 0;      // widest line measured while painting
  qreal FCellWidth = 1;          // widest advance of a one-byte character
  qreal FTabWidth = 8;
  int FLineHeight = 1;
  bool FCaretShown = true;  // blink phase
  bool FDragging = false;
  QPoint FDragPoint;  // last mouse position of a drag, viewport coordinates
  QBasicTimer FBlinkTimer;
  QBasicTimer FDragTimer;
  mutable std::size_t FLinesRead = 0;
};

}  // namespace quorv
