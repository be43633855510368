/*
 * Shows the lines of a shared source as a grid of cells, with a caret, a selection, coloured marks
 * and a copy made in slices between events. The scroll bars hold the position: the vertical one
 * counts lines, the horizontal one cells. Painting measures a line through FProfiles, takes its
 * visible cut from FShown and its marks from FMarker, so a change of text, font or encoding must
 * reach these before anything is placed or painted. Keys and mouse turn into a TTextPosition and
 * go through SetCaret, which scrolls, repaints and tells listeners. The view follows growing text
 * while it stands at the end with nothing selected.
 */
#include "windows/log_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <utility>

#include "layout/selection_text.h"
#include "windows/log_view_accessible.h"
#include "windows/mark_colours.h"

namespace quorv {
namespace {

constexpr int KMargin = 3;  // pixels between the viewport's left edge and the text
constexpr int KFontPixels = 12;
// Time between two scrolling steps while the mouse is held outside the viewport.
constexpr int KDragScrollMs = 50;
// A copy is made in steps of about this many bytes, for at most this long between events.
constexpr std::size_t KCopyStepBytes = std::size_t{1} << 20;
constexpr qint64 KCopySliceMs = 15;
// Line profiles kept: at least this many, and twice the lines in sight.
constexpr std::size_t KLeastProfiles = 4096;
// No wider than KMargin, so that the bar at the left edge stays clear of unscrolled text.
constexpr int KAlertBarPixels = 3;

// Scroll bars take ints, so larger counts stop at INT_MAX. Callers with a std::size_t convert it
// to std::uint64_t by name, since on some systems these are different types and the call would be
// ambiguous between the two overloads.
int ClampToInt(std::uint64_t value) noexcept {
  return static_cast<int>(std::min<std::uint64_t>(value, std::numeric_limits<int>::max()));
}

// Rounds up, so that a line spacing of 14.2 pixels gives rows of 15 and no line is cut; negative
// values become 0.
int ClampToInt(qreal value) noexcept {
  return static_cast<int>(std::clamp<qreal>(std::ceil(value), 0, std::numeric_limits<int>::max()));
}

// Stands in for a missing source, and for the empty line after the last one.
class TNoLines final : public TLineSource {
public:
  std::size_t Count() const noexcept override { return 0; }
  bool LastLineOpen() const noexcept override { return false; }
  std::uint64_t LineLength(std::size_t) const noexcept override { return 0; }
  std::uint64_t LongestLineLength() const noexcept override { return 0; }

private:
  std::string_view ReadLine(std::size_t, std::uint64_t, std::size_t) const override { return {}; }
};

const TNoLines KNoLines;

// One profile shared by all uses, made on the first call. Its single mark at byte 0, cell 0 gives
// the caret a place to stand on a line without text.
const std::shared_ptr<const TLineProfile>& EmptyLine() {
  static const auto empty = [] {
    auto profile = std::make_shared<TLineProfile>();
    profile->Marks.assign(1, TCellMark{});
    return std::shared_ptr<const TLineProfile>(std::move(profile));
  }();
  return empty;
}

}  // namespace

// The caret moves the keyboard can ask for: keyPressEvent picks one from its table and Moved works
// out where it leads.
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

TLogView::TLogView(QWidget* parent) : QAbstractScrollArea(parent), FProfiles(KLeastProfiles) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setFamilies({font.family(), QStringLiteral("IPAGothic")});
  font.setPixelSize(KFontPixels);
  setFont(font);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  // The metrics come first: the scroll bar ranges are worked out by dividing by the line height
  // and cell width set here.
  UpdateMetrics();
  UpdateScrollBars();
}

TLogView::~TLogView() = default;

// Takes a new source, or null for an empty view, and starts at its end. Whatever was derived from
// the old source is dropped before anything is measured again, and a copy still running is given
// up.
void TLogView::SetLines(std::shared_ptr<const TLineSource> lines) {
  if (FCopy) EndCopy(false);
  FLines = std::move(lines);
  FProfiles.Clear();
  FShown.Clear();
  FMarker.Clear();
  FAlertLine.reset();
  FKnownCount = BufferLineCount();
  FCaret = FAnchor = {ShownLineCount() - 1, 0};
  FPreferredCell = -1;
  // Bytes bound the cells of a line but for tabs and wide pictures; lines measured later widen
  // the range further when they need it.
  FWidest = FLines ? FLines->LongestLineLength() : 0;
  // The ranges must be set before the values, because a scroll bar clamps a value to the range it
  // has at that moment.
  UpdateScrollBars();
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  // With the caret and the scroll bar both at the end, this finds the view following again.
  UpdateFollowing();
  RestartBlink();
  viewport()->update();
  NotifyLogViewChanged(*this);
  emit CaretMoved();
}

void TLogView::Clear() { SetLines(nullptr); }

// Switches how the bytes are read. The profiles must have the new encoding before the caret and
// anchor are placed, since Place reads the boundaries from them.
void TLogView::SetEncoding(TEncodingChoice choice) {
  if (choice == FProfiles.Encoding()) return;
  if (FCopy) EndCopy(false);
  FProfiles.SetEncoding(choice);
  FShown.Clear();
  // Character boundaries differ from one encoding to another.
  for (TTextPosition* p : {&FCaret, &FAnchor}) {
    // The empty line after the last has only byte 0, which is a boundary in every encoding.
    if (p->Line < BufferLineCount()) p->Byte = Place(*p).Byte;
  }
  FPreferredCell = -1;
  FWidest = FLines ? FLines->LongestLineLength() : 0;
  UpdateScrollBars();
  viewport()->update();
  NotifyLogViewChanged(*this);
}

// Takes in that lines from firstChanged on have changed or been added. The caches forget those
// lines before anything is placed. A following view does not scroll here: its bar keeps its value
// while the range grows, and ScrollToEnd makes the move.
void TLogView::LinesChanged(std::size_t firstChanged) {
  const std::size_t count = BufferLineCount();
  if (firstChanged >= count) return;
  FProfiles.Changed(firstChanged);
  FShown.Changed(firstChanged);
  FMarker.Changed(firstChanged);
  FWidest = std::max(FWidest, FLines->LongestLineLength());
  // A grown unfinished line may show in another encoding now, with other character boundaries.
  for (TTextPosition* p : {&FCaret, &FAnchor}) {
    if (p->Line == firstChanged) p->Byte = Place(*p).Byte;
  }
  if (count > FKnownCount && !FFollowing) {
    // Only added lines count, not a last line that grew: from 100 known lines to 103 adds 3.
    FNewLinesBelow += count - FKnownCount;
    emit FollowingChanged(FFollowing, FNewLinesBelow);
  }
  FKnownCount = count;
  UpdateScrollBars();
  // The sum is the row cut off at the bottom edge, which is still partly in sight. Changes below
  // it need no repaint.
  if (firstChanged <= FirstVisibleLine() + VisibleLineCount()) viewport()->update();
  NotifyLogViewChanged(*this);
}

// Does nothing once the user has scrolled away or selected something. The caret goes to cell 0 of
// the last shown line, which also brings a view scrolled sideways back to the left.
void TLogView::ScrollToEnd() {
  if (!FFollowing) return;
  SetCaret({ShownLineCount() - 1, 0}, false);
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

std::size_t TLogView::BufferLineCount() const noexcept { return FLines ? FLines->Count() : 0; }

// Counts the empty line after the last one, so the result is at least 1 and ShownLineCount() - 1
// cannot wrap below zero, even without a source.
std::size_t TLogView::ShownLineCount() const noexcept { return BufferLineCount() + 1; }

// Accepts a line past the end and gives it the cells of an empty line, so callers can use the last
// shown line like the others.
TLineCells TLogView::LineCells(std::size_t line) const {
  if (line >= BufferLineCount()) return TLineCells(KNoLines, line, EmptyLine(), FWidths);
  return TLineCells(*FLines, line, FProfiles.Get(*FLines, line, FWidths), FWidths);
}

// Moves a byte inside a character back to that character's start, and so doubles as the way to
// realign a position after the text or encoding changed.
TCellMark TLogView::Place(TTextPosition position) const {
  return LineCells(position.Line).AtByte(position.Byte);
}

std::uint64_t TLogView::ShownBytes(std::size_t line) const {
  return line < BufferLineCount() ? FProfiles.Get(*FLines, line, FWidths)->Shown : 0;
}

// Prepares the text of a range for reading in steps; from must not come after to. The first and
// last lines are measured only if the range cuts into them. A range from byte 0 of one line to
// byte 0 of a later one needs neither profile, so selecting a whole long text starts without
// measuring its lines.
std::unique_ptr<TSelectionText> TLogView::TextBetween(TTextPosition from, TTextPosition to) const {
  const auto partOf = [this](std::size_t line, bool needed) {
    if (!needed || line >= BufferLineCount()) return TSelectionText::TPartLine{};
    const std::shared_ptr<const TLineProfile> profile = FProfiles.Get(*FLines, line, FWidths);
    return TSelectionText::TPartLine{profile->Encoding, profile->Shown};
  };
  return std::make_unique<TSelectionText>(FLines, from,
                                          partOf(from.Line, from.Byte > 0 || from.Line == to.Line),
                                          to, partOf(to.Line, to.Byte > 0), FProfiles.Encoding());
}

// Both ends move back to character starts, so a character cut by from is included and one cut by
// to is left out. An empty or reversed range gives an empty string.
QString TLogView::LineText(std::size_t line, std::uint64_t from, std::uint64_t to) const {
  if (line >= BufferLineCount()) return {};
  const TLineCells cells = LineCells(line);
  const TTextPosition start{line, cells.AtByte(from).Byte};
  const TTextPosition end{line, cells.AtByte(to).Byte};
  if (start >= end) return {};
  const std::unique_ptr<TSelectionText> text = TextBetween(start, end);
  while (!text->Step(std::numeric_limits<std::size_t>::max())) {
  }
  return text->Take();
}

// Reads the whole selection before returning, so a large one holds up the events; CopySelection is
// the way that does not.
QString TLogView::SelectedText() const {
  if (!HasSelection()) return {};
  // std::minmax returns references to the two members, so from and to hold only as long as the
  // caret and anchor stay put.
  const auto [from, to] = std::minmax(FCaret, FAnchor);
  const std::unique_ptr<TSelectionText> text = TextBetween(from, to);
  while (!text->Step(std::numeric_limits<std::size_t>::max())) {
  }
  return text->Take();
}

// Leaves the scroll position alone by not going through SetCaret. The selection it makes ends
// following, even when the end is in sight.
void TLogView::SelectAll() {
  FAnchor = {};
  FCaret = {ShownLineCount() - 1, 0};
  FPreferredCell = -1;
  UpdateFollowing();
  viewport()->update();
  NotifyLogViewChanged(*this);
  emit CaretMoved();
}

void TLogView::SelectBytes(std::size_t line, std::uint64_t from, std::uint64_t to) {
  // Bytes matched as bytes may start or end inside a character: the selection takes it whole.
  const TLineCells cells = LineCells(line);
  TCellMark end = cells.AtByte(to);
  // A character in bytes 4 and 5 with a match from 5 to 5 shows the rule: AtByte(5) gives 4, which
  // is less than 5, so the end moves on to 6, while the start moves back to 4.
  if (end.Byte < to) end = cells.After(end);
  // The first call drops the old anchor and sets the new one, the second stretches the selection
  // to its end. The end is scrolled to last, so it is what stays in sight when the match is wider
  // than the view.
  SetCaret({line, cells.AtByte(from).Byte}, false);
  SetCaret({line, end.Byte}, true);
}

void TLogView::SelectLineCentred(std::size_t line) {
  SelectBytes(line, 0, ShownBytes(line));
  const std::size_t half = VisibleLineCount() / 2;
  verticalScrollBar()->setValue(ClampToInt(std::uint64_t{line > half ? line - half : 0}));
}

// The colours are looked up by rule number when painting, so they must belong to the same rules. A
// rule without a colour is painted in the highlight colour.
void TLogView::SetWatch(std::shared_ptr<const TRuleMatcher> rules,
                        std::vector<std::optional<std::uint32_t>> colours) {
  FMarker.SetRules(std::move(rules));
  FRuleColours = std::move(colours);
  viewport()->update();
}

void TLogView::SetFoundText(const std::vector<TNeedle>& needles, bool ignoreAsciiCase) {
  FMarker.SetFound(needles, ignoreAsciiCase);
  viewport()->update();
}

void TLogView::MarkAlertLine(std::optional<std::size_t> line) {
  FAlertLine = line;
  viewport()->update();
}

// Asks for the same cut of the line as paintEvent does, so the answer agrees with what is painted.
// The result is a reference into the marker and should not be kept past its next change.
const TLineMarks& TLogView::LineMarks(std::size_t line) {
  static const TLineMarks none;
  if (line >= BufferLineCount()) return none;
  const TLineCells cells = LineCells(line);
  const std::uint64_t left = FirstVisibleCell();
  const TShownLine& text = FShown.Get(line, cells, left, left + ViewCells() + 1);
  return FMarker.Get(*FLines, line, cells, text.Start.Byte, text.End.Byte);
}

// The first slice runs at once, so a small selection is on the clipboard when this returns, with
// no progress or done signal. A copy already running is replaced, and its timer goes on to step
// the new one.
void TLogView::CopySelection() {
  if (!HasSelection()) return;
  const auto [from, to] = std::minmax(FCaret, FAnchor);
  FCopy = TextBetween(from, to);
  CopyStep();
}

void TLogView::CopyStep() {
  QElapsedTimer clock;
  clock.start();
  bool done = false;
  // At least one step is made per call, however slow, so a copy gets on even if one step takes
  // longer than the slice.
  do {
    done = FCopy->Step(KCopyStepBytes);
  } while (!done && clock.elapsed() < KCopySliceMs);
  if (done) {
    QGuiApplication::clipboard()->setText(FCopy->Take());
    EndCopy(true);
    return;
  }
  // An active timer is also the sign that a copy has outlived its first slice; EndCopy relies on
  // it.
  if (!FCopyTimer.isActive()) {
    FCopyTimer.start(0, this);
    viewport()->setCursor(Qt::BusyCursor);
  }
  emit CopyProgress(static_cast<int>(FCopy->Done() * 100));
}

// Ends a copy, finished or given up. The timer is asked before it is stopped: CopyDone goes out,
// and the cursor changes back, only for a copy that had shown itself as running.
void TLogView::EndCopy(bool copied) {
  const bool stepped = FCopyTimer.isActive();
  FCopyTimer.stop();
  FCopy.reset();
  if (!stepped) return;
  viewport()->setCursor(Qt::IBeamCursor);
  emit CopyDone(copied);
}

std::size_t TLogView::FirstVisibleLine() const noexcept {
  return static_cast<std::size_t>(verticalScrollBar()->value());
}

// Counts whole rows, at least one: 205 pixels with rows of 20 give 10. The cut-off row below is
// not counted, so code that must reach it adds one.
std::size_t TLogView::VisibleLineCount() const noexcept {
  return static_cast<std::size_t>(std::max(1, viewport()->height() / FLineHeight));
}

// Gives the raw bytes, at most limit of each line, for the whole rows in sight. The empty line
// after the last is left out.
std::vector<std::string> TLogView::LinesInSight(std::size_t limit) const {
  std::vector<std::string> lines;
  const std::size_t end = std::min(FirstVisibleLine() + VisibleLineCount(), BufferLineCount());
  for (std::size_t line = FirstVisibleLine(); line < end; ++line) {
    lines.emplace_back(FLines->LineBytes(line, 0, limit));
  }
  return lines;
}

std::uint64_t TLogView::FirstVisibleCell() const noexcept {
  return static_cast<std::uint64_t>(horizontalScrollBar()->value());
}

// Counts whole cells, at least one: a viewport of 803 pixels with cells of 8 gives (803 - 3) / 8 =
// 100.
std::uint64_t TLogView::ViewCells() const noexcept {
  return static_cast<std::uint64_t>(
      std::max<qreal>(1, std::floor((viewport()->width() - KMargin) / FCellWidth)));
}

qreal TLogView::XOfCell(std::uint64_t cell) const noexcept {
  // Both cells become qreal before the subtraction, because a cell left of the view needs a
  // negative offset and the unsigned difference would wrap. Cell 8 with 10 as the first visible
  // cell and 8 pixels a cell lies at 3 - 16 = -13.
  return KMargin + (static_cast<qreal>(cell) - static_cast<qreal>(FirstVisibleCell())) * FCellWidth;
}

TTextPosition TLogView::PositionAt(QPoint point) const {
  // Integer division rounds towards zero, so y = -5 would land in row 0. Points above the viewport
  // give row -1 instead, one line up however far away they are.
  const int row = point.y() < 0 ? -1 : point.y() / FLineHeight;
  const std::size_t first = FirstVisibleLine();
  std::size_t line = 0;
  if (row >= 0) {
    line = std::min(first + static_cast<std::size_t>(row), ShownLineCount() - 1);
  } else {
    line = first - std::min(first, static_cast<std::size_t>(-row));
  }
  const double x = (point.x() - KMargin) / FCellWidth + static_cast<double>(FirstVisibleCell());
  return {line, LineCells(line).Nearest(x).Byte};
}

std::uint64_t TLogView::TextOffset(TTextPosition position) const {
  return LineCells(position.Line).TextOffsetOf(position.Byte);
}

TTextPosition TLogView::PositionAtTextOffset(std::size_t line, std::uint64_t offset) const {
  return {line, LineCells(line).AtTextOffset(offset).Byte};
}

// A position at the line's end gets a box one cell wide, where the caret stands. The row is a
// signed difference, so a line above the view gives a rectangle with a negative top.
QRect TLogView::CharacterRect(TTextPosition position) const {
  const TLineCells cells = LineCells(position.Line);
  const TCellMark at = cells.AtByte(position.Byte);
  const std::uint64_t next = at == cells.End() ? at.Cell + 1 : cells.After(at).Cell;
  const auto row = static_cast<qint64>(position.Line) - static_cast<qint64>(FirstVisibleLine());
  return QRectF(XOfCell(at.Cell), static_cast<qreal>(row * FLineHeight),
                static_cast<qreal>(next - at.Cell) * FCellWidth, FLineHeight)
      .toAlignedRect();
}

// Works out the target and changes nothing. Left and right cross line ends: from byte 0 to the end
// of the line before, and from the end to byte 0 of the next. At the two ends of the text the
// caret stays where it is.
TTextPosition TLogView::Moved(EMove move) const {
  const std::size_t line = FCaret.Line;
  const std::size_t last = ShownLineCount() - 1;
  const TLineCells cells = LineCells(line);
  const TCellMark at = cells.AtByte(FCaret.Byte);
  const auto vertical = [&](std::size_t to) {
    // Vertical moves aim for the remembered cell, so passing through a short line does not lose
    // the column.
    const double x = FPreferredCell >= 0 ? FPreferredCell : static_cast<double>(at.Cell);
    return TTextPosition{to, LineCells(to).Nearest(x).Byte};
  };
  const std::size_t page = VisibleLineCount();
  switch (move) {
    case EMove::PrevChar:
      if (at.Byte > 0) return {line, cells.Before(at).Byte};
      return line == 0 ? FCaret : TTextPosition{line - 1, ShownBytes(line - 1)};
    case EMove::NextChar:
      if (at.Byte < cells.End().Byte) return {line, cells.After(at).Byte};
      return line == last ? FCaret : TTextPosition{line + 1, 0};
    case EMove::PrevWord:
      return at.Byte == 0 ? Moved(EMove::PrevChar) : TTextPosition{line, cells.WordLeft(at).Byte};
    case EMove::NextWord:
      return at.Byte >= cells.End().Byte ? Moved(EMove::NextChar)
                                         : TTextPosition{line, cells.WordRight(at).Byte};
    case EMove::PrevLine:
      return line == 0 ? TTextPosition{} : vertical(line - 1);
    case EMove::NextLine:
      return line == last ? TTextPosition{last, ShownBytes(last)} : vertical(line + 1);
    case EMove::PrevPage:
      return vertical(line - std::min(line, page));
    case EMove::NextPage:
      return vertical(std::min(last, line + page));
    case EMove::LineStart:
      return {line, 0};
    case EMove::LineEnd:
      return {line, cells.End().Byte};
    case EMove::TextStart:
      return {};
    case EMove::TextEnd:
      return {last, ShownBytes(last)};
  }
  return FCaret;
}

// The caret and anchor are set first, since scrolling and the following state read them.
// FPreferredCell is left alone: a caller that ends a run of vertical moves resets it.
void TLogView::SetCaret(TTextPosition caret, bool keepAnchor) {
  FCaret = caret;
  if (!keepAnchor) FAnchor = caret;
  EnsureCaretVisible();
  RestartBlink();
  UpdateFollowing();
  viewport()->update();
  NotifyLogViewChanged(*this);
  emit CaretMoved();
}

void TLogView::EnsureCaretVisible() {
  QScrollBar* vertical = verticalScrollBar();
  const std::size_t first = FirstVisibleLine();
  const std::size_t rows = VisibleLineCount();
  if (FCaret.Line < first) {
    vertical->setValue(ClampToInt(std::uint64_t{FCaret.Line}));
  } else if (FCaret.Line >= first + rows) {
    vertical->setValue(ClampToInt(std::uint64_t{FCaret.Line - rows + 1}));
  }
  const std::uint64_t cell = Place(FCaret).Cell;
  NoteWidth(cell);  // the caret may lie past every line measured so far
  const std::uint64_t left = FirstVisibleCell();
  const std::uint64_t width = ViewCells();
  if (cell < left) {
    // Going left, the caret lands in the middle of the view, or the view goes to cell 0 if that is
    // near enough.
    horizontalScrollBar()->setValue(ClampToInt(cell > width / 2 ? cell - width / 2 : 0));
  } else if (cell >= left + width) {
    // Going right leaves about a quarter of the view free after the caret. With 80 cells in view,
    // cell 100 scrolls to 100 - 80 + 20 + 1 = 41, so typing or moving on does not scroll at each
    // step.
    horizontalScrollBar()->setValue(ClampToInt(cell - width + width / 4 + 1));
  }
}

// Derives the grid from the font. Callers update the scroll bars afterwards, since the number of
// rows and cells in view changes with it.
void TLogView::UpdateMetrics() {
  const QFontMetricsF metrics(font());
  FLineHeight = std::max(1, ClampToInt(metrics.lineSpacing()));
  FAscent = metrics.ascent();
  // The widest of three letters and at least one pixel, so that dividing by the cell width is well
  // defined.
  const qreal cell = std::max({qreal{1}, metrics.horizontalAdvance(u'M'),
                               metrics.horizontalAdvance(u'W'), metrics.horizontalAdvance(u'0')});
  FCellWidth = cell;
  // The function keeps its own copies of the metrics and cell, as it is called long after this
  // method has returned. A character 12 pixels wide in cells of 6 measures 2.
  FWidths = TCellWidths([metrics, cell](char32_t code) {
    return metrics.horizontalAdvance(QString::fromUcs4(&code, 1)) / cell;
  });
  // Lines measured in the old font's cells are measured again.
  FProfiles.Clear();
  FWidest = FLines ? FLines->LongestLineLength() : 0;
  FShown.SetFont(font(), FCellWidth);
}

void TLogView::UpdateScrollBars() {
  const std::size_t rows = VisibleLineCount();
  const std::size_t lines = ShownLineCount();
  QScrollBar* vertical = verticalScrollBar();
  // Beyond INT_MAX shown lines the last ones cannot be scrolled to; that is 200 GB of text.
  vertical->setRange(0, ClampToInt(std::uint64_t{lines > rows ? lines - rows : 0}));
  vertical->setPageStep(ClampToInt(std::uint64_t{rows}));
  vertical->setSingleStep(1);

  // One cell more than the widest line, for the caret after its last character.
  const std::uint64_t width = ViewCells();
  QScrollBar* horizontal = horizontalScrollBar();
  // With 120 cells at the widest and 80 in view the maximum is 41: cells 41 to 120 are then in
  // sight, and 120 is the caret's place after the text.
  horizontal->setRange(0, ClampToInt(FWidest + 1 > width ? FWidest + 1 - width : 0));
  horizontal->setPageStep(ClampToInt(width));
  horizontal->setSingleStep(1);
}

// Text that fits the view has a maximum of 0 and so counts as being at the end. The signal goes
// out only when the state changes, after the count of new lines has been cleared.
void TLogView::UpdateFollowing() {
  const QScrollBar* vertical = verticalScrollBar();
  const bool following = !HasSelection() && vertical->value() >= vertical->maximum();
  if (following == FFollowing) return;
  FFollowing = following;
  if (following) FNewLinesBelow = 0;
  emit FollowingChanged(FFollowing, FNewLinesBelow);
}

// The range only grows here, so the horizontal bar does not shrink back when a wide line leaves
// the view. A new source, encoding or font starts it afresh.
void TLogView::NoteWidth(std::uint64_t cells) {
  if (cells <= FWidest) return;
  FWidest = cells;
  UpdateScrollBars();
}

// Shows the caret at once, so it stays visible while it moves. The flash time covers a whole on
// and off cycle, hence half of it per tick: 1000 ms gives 500. A time of zero or less means a
// steady caret.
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
  const int height = FLineHeight;
  const std::size_t first = FirstVisibleLine();
  const std::size_t shown = ShownLineCount();
  const int fromRow = std::max(0, area.top() / height);
  const int toRow = area.bottom() / height;
  const auto [selFrom, selTo] = std::minmax(FCaret, FAnchor);
  const QPalette& colours = palette();
  const std::uint64_t left = FirstVisibleCell();
  // One cell more than fits whole, for the character cut off at the right edge.
  const std::uint64_t right = left + ViewCells() + 1;
  // The range is the whole view, not just the rows being repainted, so that a repaint of the
  // caret's row alone keeps its neighbours too.
  FShown.Keep(first, first + VisibleLineCount() + 1);
  FMarker.Keep(first, first + VisibleLineCount() + 1);
  std::uint64_t widest = 0;

  // Each row is built from the back: marks, selection, text, selected text in its own colour, then
  // the caret. A later layer covers the earlier ones.
  for (int row = fromRow; row <= toRow; ++row) {
    const std::size_t line = first + static_cast<std::size_t>(row);
    if (line >= shown) break;
    const TLineCells cells = LineCells(line);
    widest = std::max(widest, cells.Profile().Cells);
    const TShownLine& text = FShown.Get(line, cells, left, right);
    const qreal top = row * height;
    PaintMarks(painter, line, cells, text, top);

    QRectF selected;
    if (HasSelection() && line >= selFrom.Line && line <= selTo.Line) {
      const std::uint64_t from = text.CellOf(line == selFrom.Line ? selFrom.Byte : 0);
      std::uint64_t to = 0;
      if (line == selTo.Line) {
        to = text.CellOf(selTo.Byte);
      } else {
        // The selected line end shows as one cell after the text.
        const std::uint64_t end = cells.End().Byte;
        // The extra cell is added only when the cut reaches the line's end, not when the text runs
        // on past the right edge. An empty line inside the selection thus still shows one selected
        // cell.
        to = text.CellOf(end) + (text.End.Byte == end ? 1 : 0);
      }
      if (to > from) {
        selected = QRectF(XOfCell(from), top, static_cast<qreal>(to - from) * FCellWidth, height);
        painter.fillRect(selected, colours.brush(QPalette::Highlight));
      }
    }
    const QPointF origin(XOfCell(text.Start.Cell), top + FAscent);
    painter.setPen(colours.color(QPalette::Text));
    for (const QGlyphRun& run : text.Glyphs) painter.drawGlyphRun(origin, run);
    // The same glyphs are drawn again, clipped to the selection, so a run need not be split at its
    // edges. Restoring the painter lifts the clip before the next row.
    if (!selected.isEmpty()) {
      painter.save();
      painter.setClipRect(selected, Qt::IntersectClip);
      painter.setPen(colours.color(QPalette::HighlightedText));
      for (const QGlyphRun& run : text.Glyphs) painter.drawGlyphRun(origin, run);
      painter.restore();
    }
    if (line == FCaret.Line && hasFocus() && FCaretShown && text.Holds(FCaret.Byte)) {
      painter.fillRect(QRectF(XOfCell(text.CellOf(FCaret.Byte)), top, 1, height),
                       colours.brush(QPalette::Text));
    }
  }
  // Done after painting: widening the range repaints the scroll bar, not this viewport.
  NoteWidth(widest);
}

void TLogView::PaintMarks(QPainter& painter, std::size_t line, const TLineCells& cells,
                          const TShownLine& text, qreal top) {
  const QPalette& colours = palette();
  const QColor base = colours.color(QPalette::Base);
  const QColor highlight = colours.color(QPalette::Highlight);
  const QRectF row(0, top, viewport()->width(), FLineHeight);
  const bool alerted = FAlertLine == line;
  // The empty line after the last is not in the source, and there may be no source at all, so it
  // gets no marks.
  const TLineMarks* marks =
      FMarker.Empty() || line >= BufferLineCount()
          ? nullptr
          : &FMarker.Get(*FLines, line, cells, text.Start.Byte, text.End.Byte);
  // An entry's mark in its own colour, else in the highlight.
  const auto hueOf = [&](std::uint32_t rule) { return RuleHue(FRuleColours, rule, highlight); };
  // The alert colour wins over the tint for a line that holds a phrase; the marks inside the line
  // are painted over either.
  if (alerted) {
    painter.fillRect(row, Blend(highlight, base, KAlertLineShare));
    painter.fillRect(QRectF(0, top, KAlertBarPixels, FLineHeight), highlight);
  } else if (marks && marks->HoldsPhrase) {
    const auto first = std::find_if(marks->Marks.begin(), marks->Marks.end(),
                                    [](const TByteMark& m) { return m.Kind == TMarkKind::Phrase; });
    // The phrase may lie outside the visible cut, with no mark for it here, and then the row is
    // tinted with the highlight colour.
    const QColor hue = first != marks->Marks.end() ? hueOf(first->Rule) : highlight;
    painter.fillRect(row, Blend(hue, base, KPhraseLineShare));
  }
  if (!marks) return;
  const QColor found = Blend(KFoundHue, base, KFoundShare);
  for (const TByteMark& mark : marks->Marks) {
    if (mark.To <= text.Start.Byte) continue;
    // Stopping here relies on the marks being in order of their start; those ending left of the
    // cut are merely skipped.
    if (mark.From >= text.End.Byte) break;
    const std::uint64_t from = text.CellOf(mark.From);
    const std::uint64_t to = text.CellOf(mark.To);
    if (to <= from) continue;
    const QRectF box(XOfCell(from), top, static_cast<qreal>(to - from) * FCellWidth, FLineHeight);
    if (mark.Kind == TMarkKind::Phrase) {
      const QColor hue = hueOf(mark.Rule);
      painter.fillRect(box, Blend(hue, base, KPhraseShare));
      painter.fillRect(QRectF(box.left(), box.bottom() - 1, box.width(), 1), hue);
    } else {
      painter.fillRect(box, found);
      painter.fillRect(QRectF(box.left(), box.top(), box.width(), 1), KFoundHue);
      painter.fillRect(QRectF(box.left(), box.bottom() - 1, box.width(), 1), KFoundHue);
    }
  }
}

void TLogView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Room for two pages and some more: 50 rows need 116 profiles, so the least number decides
  // except in very tall views.
  FProfiles.SetCapacity(std::max(KLeastProfiles, 2 * VisibleLineCount() + 16));
  UpdateScrollBars();
  // A view that follows keeps the end in sight as it changes size.
  if (FFollowing) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  NotifyLogViewChanged(*this);
}

void TLogView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    UpdateMetrics();
    UpdateScrollBars();
    viewport()->update();
  }
}

// Movements of either scroll bar arrive here, whether made by the user or by setValue, which keeps
// the following state right for both. The viewport is repainted whole rather than shifted.
void TLogView::scrollContentsBy(int, int) {
  viewport()->update();
  UpdateFollowing();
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
  // Escape is taken only while a copy runs; otherwise it goes on to the base class like other
  // keys.
  if (event->key() == Qt::Key_Escape && FCopy) {
    EndCopy(false);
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
    // The first of a run of vertical moves remembers its cell. From cell 40 through a line of 10
    // cells to one of 50, the caret ends at 40 again. Any other move in the table forgets it.
    if (vertical && FPreferredCell < 0) {
      FPreferredCell = static_cast<double>(Place(FCaret).Cell);
    }
    const TTextPosition target = Moved(move);
    if (vertical) {
      if (move == EMove::PrevPage || move == EMove::NextPage) {
        // A page move scrolls the text by the same amount, so the caret keeps its row.
        const std::size_t first = FirstVisibleLine();
        const std::size_t moved = target.Line > FCaret.Line
                                      ? first + (target.Line - FCaret.Line)
                                      : first - std::min(first, FCaret.Line - target.Line);
        verticalScrollBar()->setValue(ClampToInt(std::uint64_t{moved}));
      }
    } else {
      FPreferredCell = -1;
    }
    const double keptCell = FPreferredCell;
    SetCaret(target, select);
    // Put back in case code run by the signals of SetCaret has changed it, as SelectAll would.
    FPreferredCell = keptCell;
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void TLogView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  FPreferredCell = -1;
  FDragging = true;
  FDragPoint = event->position().toPoint();
  // With Shift held the anchor stays, so the click extends the selection from there.
  SetCaret(PositionAt(FDragPoint), event->modifiers().testFlag(Qt::ShiftModifier));
}

void TLogView::mouseMoveEvent(QMouseEvent* event) {
  if (!FDragging || !event->buttons().testFlag(Qt::LeftButton)) return;
  FDragPoint = event->position().toPoint();
  // A mouse resting outside the viewport sends no moves, so a timer keeps the scrolling going
  // until it comes back in or the button is released.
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

// Qt sends this in place of the second press, so FDragging stays false and moving the mouse
// afterwards does not change the selected word.
void TLogView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mouseDoubleClickEvent(event);
    return;
  }
  const TTextPosition at = PositionAt(event->position().toPoint());
  const TLineCells cells = LineCells(at.Line);
  const auto [from, to] = cells.WordAround(cells.AtByte(at.Byte));
  FPreferredCell = -1;
  // Setting the anchor directly lets a single SetCaret call make the selection, with one signal.
  FAnchor = {at.Line, from.Byte};
  SetCaret({at.Line, to.Byte}, true);
}

// The menu lives on the stack because exec returns only after it has closed. The keys are handled
// in keyPressEvent too, so they work without it.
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
  // Stopping the timer is enough: paintEvent draws the caret only with focus, so the repaint takes
  // it away.
  FBlinkTimer.stop();
  viewport()->update();
}

void TLogView::timerEvent(QTimerEvent* event) {
  // A QBasicTimer that is not running has the id 0, which no timer event carries, so a stopped
  // timer matches nothing here.
  if (event->timerId() == FBlinkTimer.timerId()) {
    // Repaints the caret's row from what was kept of it: nothing is read or decoded.
    FCaretShown = !FCaretShown;
    const std::size_t first = FirstVisibleLine();
    if (FCaret.Line >= first && FCaret.Line <= first + VisibleLineCount()) {
      const int row = static_cast<int>(FCaret.Line - first);
      viewport()->update(QRect(0, row * FLineHeight, viewport()->width(), FLineHeight));
    }
  } else if (event->timerId() == FDragTimer.timerId()) {
    ScrollWhileDragging();
  } else if (event->timerId() == FCopyTimer.timerId()) {
    CopyStep();
  } else {
    QAbstractScrollArea::timerEvent(event);
  }
}

// Runs on each tick while the mouse is held outside: moves the bar by a line if the mouse is above
// or below, then stretches the selection to the row at that edge.
void TLogView::ScrollWhileDragging() {
  const QRect area = viewport()->rect();
  QScrollBar* vertical = verticalScrollBar();
  if (FDragPoint.y() < area.top()) {
    vertical->setValue(vertical->value() - 1);
  } else if (FDragPoint.y() > area.bottom()) {
    vertical->setValue(vertical->value() + 1);
  }
  // Only y is clamped. An x past the side still names a cell out of view, and SetCaret scrolls
  // sideways to reach it.
  const QPoint clamped(FDragPoint.x(), std::clamp(FDragPoint.y(), area.top(), area.bottom()));
  SetCaret(PositionAt(clamped), true);
}

}  // namespace quorv
