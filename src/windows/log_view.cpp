#include "windows/log_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "windows/display_text.h"
#include "windows/log_view_accessible.h"

namespace quorv {
namespace {

constexpr int KMargin = 3;  // pixels between the viewport's left edge and the text
constexpr int KTabColumns = 8;
constexpr int KFontPixels = 12;
constexpr int KDragScrollMs = 50;
// Longer lines are drawn up to this many code units and an ellipsis: laying out a line costs
// its length on every paint, and past a few million pixels text positions overflow. Selecting
// and copying still take the whole line.
constexpr qsizetype KMaxShownColumns = 65536;
// A shown code unit takes at most two cells, so this many cells bound any shown line.
constexpr std::size_t KMaxShownCells = 2 * (KMaxShownColumns + 1);

int ClampToInt(std::size_t value) noexcept {
  return static_cast<int>(std::min<std::size_t>(value, std::numeric_limits<int>::max()));
}

int ClampToInt(qreal value) noexcept {
  return static_cast<int>(std::clamp<qreal>(std::ceil(value), 0, std::numeric_limits<int>::max()));
}

qsizetype ToQSize(std::size_t value) noexcept {
  return static_cast<qsizetype>(
      std::min<std::size_t>(value, std::numeric_limits<qsizetype>::max()));
}

// The text handed to the layout: control characters other than tab become their visible
// pictures (U+2400 block), one code unit for one, so columns stay the same; a line too long to
// lay out is cut (see KMaxShownColumns).
QString ShownText(QString text) {
  if (text.size() > KMaxShownColumns) {
    text.truncate(KMaxShownColumns);
    text.append(QChar(u'\u2026'));
  }
  for (QChar& c : text) {
    const char16_t u = c.unicode();
    if (u < 0x20 && u != u'\t') {
      c = QChar(static_cast<char16_t>(0x2400 + u));
    } else if (u == 0x7F) {
      c = QChar(u'\u2421');
    }
  }
  return text;
}

bool IsWordChar(QChar c) noexcept { return c.isLetterOrNumber() || c == u'_' || c.isMark(); }

// The run of alike characters (word characters, blanks, or one other character) at `column`.
std::pair<std::size_t, std::size_t> WordAround(const QString& text, std::size_t column) {
  const std::size_t size = static_cast<std::size_t>(text.size());
  if (size == 0) return {0, 0};
  std::size_t at = std::min(column, size - 1);
  const auto kind = [&](std::size_t i) {
    const QChar c = text[static_cast<qsizetype>(i)];
    return IsWordChar(c) ? 1 : c.isSpace() ? 2 : 0;
  };
  const int k = kind(at);
  if (k == 0) {
    const bool pair = text[static_cast<qsizetype>(at)].isHighSurrogate() && at + 1 < size;
    return {at, at + (pair ? 2 : 1)};
  }
  std::size_t from = at;
  while (from > 0 && kind(from - 1) == k) --from;
  std::size_t to = at + 1;
  while (to < size && kind(to) == k) ++to;
  return {from, to};
}

}  // namespace

enum class TLogView::EMove {
  PrevChar,
  NextChar,
  PrevWord,
  NextWord,
  PrevLine,
  NextLine,
  PrevPage,
  NextPage,
  LineStart,
  LineEnd,
  TextStart,
  TextEnd
};

TLogView::TLogView(QWidget* parent) : QAbstractScrollArea(parent) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setFamilies({font.family(), QStringLiteral("IPAGothic")});
  font.setPixelSize(KFontPixels);
  setFont(font);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  UpdateMetrics();
  UpdateScrollBars();
}

TLogView::~TLogView() = default;

void TLogView::SetLines(std::shared_ptr<const TLineSource> lines) {
  FLines = std::move(lines);
  FCaret = FAnchor = {};
  FPreferredX = -1;
  FWidestBytes = 0;
  FWidestPainted = 0;
  UpdateScrollBars();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  viewport()->update();
  NotifyLogViewChanged(*this);
}

void TLogView::Clear() { SetLines(nullptr); }

void TLogView::LinesChanged(std::size_t firstChanged) {
  const std::size_t count = BufferLineCount();
  if (firstChanged >= count) return;
  FWidestBytes = static_cast<std::size_t>(
      std::min<std::uint64_t>(FLines->LongestLineLength(), KMaxShownCells));
  // A grown unfinished line may decode differently (say, once a cut UTF-8 character is whole),
  // so a position on it is kept within its new length.
  for (TTextPosition* p : {&FCaret, &FAnchor}) {
    if (p->Line == firstChanged) {
      p->Column =
          std::min<std::size_t>(p->Column, static_cast<std::size_t>(LineText(p->Line).size()));
    }
  }
  UpdateScrollBars();
  if (firstChanged < FirstVisibleLine() + VisibleLineCount() + 1) viewport()->update();
  NotifyLogViewChanged(*this);
}

void TLogView::ScrollToEnd() {
  SetCaret({ShownLineCount() - 1, 0}, false);
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

std::size_t TLogView::BufferLineCount() const noexcept { return FLines ? FLines->Count() : 0; }

std::size_t TLogView::ShownLineCount() const noexcept { return BufferLineCount() + 1; }

std::string_view TLogView::LineBytes(std::size_t line) const {
  if (line >= BufferLineCount()) return {};
  ++FLinesRead;
  return FLines->LineBytes(line);
}

QString TLogView::LineText(std::size_t line) const { return DecodeForDisplay(LineBytes(line)); }

QString TLogView::SelectedText() const {
  if (!HasSelection()) return {};
  const auto [from, to] = std::minmax(FCaret, FAnchor);
  if (from.Line == to.Line) {
    return LineText(from.Line).mid(ToQSize(from.Column), ToQSize(to.Column - from.Column));
  }
  // One pass to size the text (decoding never yields more code units than bytes), one to fill.
  std::size_t room = 0;
  for (std::size_t i = from.Line; i <= to.Line; ++i) room += LineBytes(i).size() + 1;
  QString text(ToQSize(room), Qt::Uninitialized);
  QChar* out = text.data();
  const QString first = LineText(from.Line).mid(ToQSize(from.Column));
  out = std::copy(first.cbegin(), first.cend(), out);
  *out++ = u'\n';
  for (std::size_t i = from.Line + 1; i < to.Line; ++i) {
    out = DecodeForDisplay(LineBytes(i), out);
    *out++ = u'\n';
  }
  const QString last = LineText(to.Line).left(ToQSize(to.Column));
  out = std::copy(last.cbegin(), last.cend(), out);
  text.truncate(out - text.constData());
  return text;
}

void TLogView::SelectAll() {
  FAnchor = {};
  FCaret = {ShownLineCount() - 1, 0};
  FPreferredX = -1;
  viewport()->update();
  NotifyLogViewChanged(*this);
}

void TLogView::CopySelection() const {
  if (HasSelection()) QGuiApplication::clipboard()->setText(SelectedText());
}

std::size_t TLogView::FirstVisibleLine() const noexcept {
  return static_cast<std::size_t>(verticalScrollBar()->value());
}

std::size_t TLogView::VisibleLineCount() const noexcept {
  return static_cast<std::size_t>(std::max(1, viewport()->height() / LineHeight()));
}

int TLogView::TextLeft() const noexcept { return KMargin - horizontalScrollBar()->value(); }

void TLogView::BuildLayout(QTextLayout& layout, const QString& text) const {
  layout.setText(ShownText(text));
  layout.setFont(font());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setTabStopDistance(FTabWidth);
  layout.setTextOption(option);
  layout.setCacheEnabled(true);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(0);
  line.setPosition({0, 0});
  layout.endLayout();
}

qreal TLogView::XOfColumn(std::size_t line, std::size_t column) const {
  if (column == 0) return 0;
  QTextLayout layout;
  BuildLayout(layout, LineText(line));
  return layout.lineAt(0).cursorToX(ClampToInt(column));
}

std::size_t TLogView::ColumnAtX(std::size_t line, qreal x) const {
  QTextLayout layout;
  BuildLayout(layout, LineText(line));
  return static_cast<std::size_t>(std::max(0, layout.lineAt(0).xToCursor(x)));
}

TTextPosition TLogView::PositionAt(QPoint point) const {
  const int row = point.y() < 0 ? -1 : point.y() / LineHeight();
  const std::size_t first = FirstVisibleLine();
  std::size_t line = 0;
  if (row >= 0) {
    line = std::min(first + static_cast<std::size_t>(row), ShownLineCount() - 1);
  } else {
    line = first - std::min(first, static_cast<std::size_t>(-row));
  }
  return {line, ColumnAtX(line, point.x() - TextLeft())};
}

QRect TLogView::CharacterRect(TTextPosition position) const {
  const qreal left = XOfColumn(position.Line, position.Column);
  const bool atEnd = position.Column >= static_cast<std::size_t>(LineText(position.Line).size());
  const qreal right = atEnd ? left + FCellWidth : XOfColumn(position.Line, position.Column + 1);
  const auto row = static_cast<qint64>(position.Line) - static_cast<qint64>(FirstVisibleLine());
  return QRectF(TextLeft() + left, static_cast<qreal>(row * LineHeight()), right - left,
                LineHeight())
      .toAlignedRect();
}

TTextPosition TLogView::Moved(EMove move) const {
  const std::size_t last = ShownLineCount() - 1;
  const auto lineLength = [this](std::size_t line) {
    return static_cast<std::size_t>(LineText(line).size());
  };
  const auto vertical = [&](std::size_t line) {
    const qreal x = FPreferredX >= 0 ? FPreferredX : XOfColumn(FCaret.Line, FCaret.Column);
    return TTextPosition{line, ColumnAtX(line, x)};
  };
  const std::size_t page = VisibleLineCount();
  switch (move) {
    case EMove::PrevChar: {
      if (FCaret.Column == 0) {
        return FCaret.Line == 0 ? FCaret
                                : TTextPosition{FCaret.Line - 1, lineLength(FCaret.Line - 1)};
      }
      const QString text = LineText(FCaret.Line);
      std::size_t column =
          std::min<std::size_t>(FCaret.Column, static_cast<std::size_t>(text.size()));
      if (column == 0) return {FCaret.Line, 0};
      --column;
      if (column > 0 && text[ToQSize(column)].isLowSurrogate()) --column;
      return {FCaret.Line, column};
    }
    case EMove::NextChar: {
      const QString text = LineText(FCaret.Line);
      const std::size_t size = static_cast<std::size_t>(text.size());
      if (FCaret.Column >= size)
        return FCaret.Line == last ? FCaret : TTextPosition{FCaret.Line + 1, 0};
      const bool pair = text[ToQSize(FCaret.Column)].isHighSurrogate() && FCaret.Column + 1 < size;
      return {FCaret.Line, FCaret.Column + (pair ? 2 : 1)};
    }
    case EMove::PrevWord: {
      if (FCaret.Column == 0) return Moved(EMove::PrevChar);
      const QString text = LineText(FCaret.Line);
      std::size_t column =
          std::min<std::size_t>(FCaret.Column, static_cast<std::size_t>(text.size()));
      while (column > 0 && !IsWordChar(text[ToQSize(column - 1)])) --column;
      while (column > 0 && IsWordChar(text[ToQSize(column - 1)])) --column;
      return {FCaret.Line, column};
    }
    case EMove::NextWord: {
      const QString text = LineText(FCaret.Line);
      const std::size_t size = static_cast<std::size_t>(text.size());
      if (FCaret.Column >= size) return Moved(EMove::NextChar);
      std::size_t column = FCaret.Column;
      while (column < size && IsWordChar(text[ToQSize(column)])) ++column;
      while (column < size && !IsWordChar(text[ToQSize(column)])) ++column;
      return {FCaret.Line, column};
    }
    case EMove::PrevLine:
      return FCaret.Line == 0 ? TTextPosition{} : vertical(FCaret.Line - 1);
    case EMove::NextLine:
      return FCaret.Line == last ? TTextPosition{last, lineLength(last)}
                                 : vertical(FCaret.Line + 1);
    case EMove::PrevPage:
      return vertical(FCaret.Line - std::min(FCaret.Line, page));
    case EMove::NextPage:
      return vertical(std::min(last, FCaret.Line + page));
    case EMove::LineStart:
      return {FCaret.Line, 0};
    case EMove::LineEnd:
      return {FCaret.Line, lineLength(FCaret.Line)};
    case EMove::TextStart:
      return {};
    case EMove::TextEnd:
      return {last, lineLength(last)};
  }
  return FCaret;
}

void TLogView::SetCaret(TTextPosition caret, bool keepAnchor) {
  FCaret = caret;
  if (!keepAnchor) FAnchor = caret;
  EnsureCaretVisible();
  RestartBlink();
  viewport()->update();
  NotifyLogViewChanged(*this);
}

void TLogView::EnsureCaretVisible() {
  QScrollBar* vertical = verticalScrollBar();
  const std::size_t first = FirstVisibleLine();
  const std::size_t rows = VisibleLineCount();
  if (FCaret.Line < first) {
    vertical->setValue(ClampToInt(FCaret.Line));
  } else if (FCaret.Line >= first + rows) {
    vertical->setValue(ClampToInt(FCaret.Line - rows + 1));
  }
  QScrollBar* horizontal = horizontalScrollBar();
  const int x = ClampToInt(XOfColumn(FCaret.Line, FCaret.Column)) + KMargin;
  const int width = viewport()->width();
  if (x > horizontal->maximum() + width - KMargin) {
    // The caret lies past every line measured so far: widen the range to reach it.
    NoteLineWidth(x);
  }
  if (x - KMargin < horizontal->value()) {
    horizontal->setValue(std::max(0, x - width / 2));
  } else if (x + KMargin > horizontal->value() + width) {
    horizontal->setValue(x + KMargin - width + width / 4);
  }
}

void TLogView::UpdateMetrics() {
  const QFontMetricsF metrics(font());
  FLineHeight = std::max(1, ClampToInt(metrics.lineSpacing()));
  FCellWidth = std::max({metrics.horizontalAdvance(u'W'), metrics.horizontalAdvance(u'M'),
                         metrics.horizontalAdvance(QChar(u'\uFFFD'))});
  FTabWidth = KTabColumns * metrics.horizontalAdvance(u' ');
}

void TLogView::UpdateScrollBars() {
  const std::size_t rows = VisibleLineCount();
  const std::size_t lines = ShownLineCount();
  QScrollBar* vertical = verticalScrollBar();
  // Beyond INT_MAX shown lines the last ones cannot be scrolled to; that is 200 GB of text.
  vertical->setRange(0, ClampToInt(lines > rows ? lines - rows : 0));
  vertical->setPageStep(ClampToInt(rows));
  vertical->setSingleStep(1);

  const qreal widest = std::max(FWidestPainted, static_cast<qreal>(FWidestBytes) * FCellWidth);
  const int content = ClampToInt(widest) + 2 * KMargin;
  const int width = viewport()->width();
  QScrollBar* horizontal = horizontalScrollBar();
  horizontal->setRange(0, std::max(0, content - width));
  horizontal->setPageStep(width);
  horizontal->setSingleStep(std::max(1, ClampToInt(FCellWidth)));
}

void TLogView::NoteLineWidth(qreal width) {
  if (width <= FWidestPainted) return;
  FWidestPainted = width;
  UpdateScrollBars();
}

void TLogView::RestartBlink() {
  FCaretShown = true;
  const int flash = QApplication::cursorFlashTime();
  if (hasFocus() && flash > 0) {
    FBlinkTimer.start(flash / 2, this);
  } else {
    FBlinkTimer.stop();
  }
}

void TLogView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect area = event->rect();
  const int height = LineHeight();
  const std::size_t first = FirstVisibleLine();
  const std::size_t shown = ShownLineCount();
  const int fromRow = std::max(0, area.top() / height);
  const int toRow = area.bottom() / height;
  const auto [selFrom, selTo] = std::minmax(FCaret, FAnchor);
  const QPalette& colours = palette();
  const qreal left = TextLeft();
  qreal widest = 0;

  for (int row = fromRow; row <= toRow; ++row) {
    const std::size_t line = first + static_cast<std::size_t>(row);
    if (line >= shown) break;
    const QString text = LineText(line);
    QTextLayout layout;
    BuildLayout(layout, text);
    const QTextLine textLine = layout.lineAt(0);
    widest = std::max(widest, textLine.naturalTextWidth());
    const QPointF origin(left, row * height);

    QList<QTextLayout::FormatRange> selections;
    if (HasSelection() && line >= selFrom.Line && line <= selTo.Line) {
      const std::size_t from = line == selFrom.Line ? selFrom.Column : 0;
      const std::size_t to =
          line == selTo.Line ? selTo.Column : static_cast<std::size_t>(text.size());
      QTextLayout::FormatRange range;
      range.start = ClampToInt(from);
      range.length = ClampToInt(to - std::min(from, to));
      range.format.setBackground(colours.brush(QPalette::Highlight));
      range.format.setForeground(colours.brush(QPalette::HighlightedText));
      selections.append(range);
      if (line < selTo.Line) {
        // The selected line end shows as a cell-wide mark after the text.
        const qreal x =
            left + textLine.cursorToX(ClampToInt(static_cast<std::size_t>(text.size())));
        painter.fillRect(QRectF(x, row * height, FCellWidth, height),
                         colours.brush(QPalette::Highlight));
      }
    }
    painter.setPen(colours.color(QPalette::Text));
    layout.draw(&painter, origin, selections);
    if (line == FCaret.Line && hasFocus() && FCaretShown) {
      layout.drawCursor(&painter, origin, ClampToInt(FCaret.Column), 1);
    }
  }
  // Done after painting: widening the range repaints the scroll bar, not this viewport.
  NoteLineWidth(widest);
}

void TLogView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
  NotifyLogViewChanged(*this);
}

void TLogView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    UpdateMetrics();
    FWidestPainted = 0;
    UpdateScrollBars();
    viewport()->update();
  }
}

void TLogView::scrollContentsBy(int, int) {
  viewport()->update();
  NotifyLogViewChanged(*this);
}

void TLogView::keyPressEvent(QKeyEvent* event) {
  if (event == QKeySequence::SelectAll) {
    SelectAll();
    return;
  }
  if (event == QKeySequence::Copy) {
    CopySelection();
    return;
  }
  struct TKeyMove {
    QKeySequence::StandardKey Move;
    QKeySequence::StandardKey Select;
    EMove What;
  };
  static constexpr TKeyMove KKeyMoves[] = {
      {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, EMove::PrevChar},
      {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, EMove::NextChar},
      {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, EMove::PrevWord},
      {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, EMove::NextWord},
      {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, EMove::PrevLine},
      {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, EMove::NextLine},
      {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, EMove::PrevPage},
      {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, EMove::NextPage},
      {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, EMove::LineStart},
      {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, EMove::LineEnd},
      {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, EMove::TextStart},
      {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, EMove::TextEnd},
  };
  for (const TKeyMove& key : KKeyMoves) {
    const bool select = event->matches(key.Select);
    if (!select && !event->matches(key.Move)) continue;
    const EMove move = key.What;
    const bool vertical = move == EMove::PrevLine || move == EMove::NextLine ||
                          move == EMove::PrevPage || move == EMove::NextPage;
    const TTextPosition target = Moved(move);
    if (vertical) {
      if (FPreferredX < 0) FPreferredX = XOfColumn(FCaret.Line, FCaret.Column);
      if (move == EMove::PrevPage || move == EMove::NextPage) {
        // A page move scrolls the text by the same amount, so the caret keeps its row.
        const std::size_t first = FirstVisibleLine();
        const std::size_t moved = target.Line > FCaret.Line
                                      ? first + (target.Line - FCaret.Line)
                                      : first - std::min(first, FCaret.Line - target.Line);
        verticalScrollBar()->setValue(ClampToInt(moved));
      }
    } else {
      FPreferredX = -1;
    }
    const qreal keptX = FPreferredX;
    SetCaret(target, select);
    FPreferredX = keptX;
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void TLogView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  FPreferredX = -1;
  FDragging = true;
  FDragPoint = event->position().toPoint();
  SetCaret(PositionAt(FDragPoint), event->modifiers().testFlag(Qt::ShiftModifier));
}

void TLogView::mouseMoveEvent(QMouseEvent* event) {
  if (!FDragging || !event->buttons().testFlag(Qt::LeftButton)) return;
  FDragPoint = event->position().toPoint();
  if (viewport()->rect().contains(FDragPoint)) {
    FDragTimer.stop();
  } else if (!FDragTimer.isActive()) {
    FDragTimer.start(KDragScrollMs, this);
  }
  SetCaret(PositionAt(FDragPoint), true);
}

void TLogView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mouseReleaseEvent(event);
    return;
  }
  FDragging = false;
  FDragTimer.stop();
}

void TLogView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mouseDoubleClickEvent(event);
    return;
  }
  const TTextPosition at = PositionAt(event->position().toPoint());
  const auto [from, to] = WordAround(LineText(at.Line), at.Column);
  FPreferredX = -1;
  FAnchor = {at.Line, from};
  SetCaret({at.Line, to}, true);
}

void TLogView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* copy = menu.addAction(tr("&Copy"), this, &TLogView::CopySelection);
  copy->setShortcut(QKeySequence::Copy);
  copy->setEnabled(HasSelection());
  menu.addSeparator();
  QAction* all = menu.addAction(tr("Select &All"), this, &TLogView::SelectAll);
  all->setShortcut(QKeySequence::SelectAll);
  menu.exec(event->globalPos());
}

void TLogView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  RestartBlink();
  viewport()->update();
}

void TLogView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  FBlinkTimer.stop();
  viewport()->update();
}

void TLogView::timerEvent(QTimerEvent* event) {
  if (event->timerId() == FBlinkTimer.timerId()) {
    FCaretShown = !FCaretShown;
    const std::size_t first = FirstVisibleLine();
    if (FCaret.Line >= first && FCaret.Line <= first + VisibleLineCount()) {
      const int row = static_cast<int>(FCaret.Line - first);
      viewport()->update(QRect(0, row * LineHeight(), viewport()->width(), LineHeight()));
    }
  } else if (event->timerId() == FDragTimer.timerId()) {
    ScrollWhileDragging();
  } else {
    QAbstractScrollArea::timerEvent(event);
  }
}

void TLogView::ScrollWhileDragging() {
  const QRect area = viewport()->rect();
  QScrollBar* vertical = verticalScrollBar();
  if (FDragPoint.y() < area.top()) {
    vertical->setValue(vertical->value() - 1);
  } else if (FDragPoint.y() > area.bottom()) {
    vertical->setValue(vertical->value() + 1);
  }
  const QPoint clamped(FDragPoint.x(), std::clamp(FDragPoint.y(), area.top(), area.bottom()));
  SetCaret(PositionAt(clamped), true);
}

}  // namespace quorv
