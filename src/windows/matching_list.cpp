/*
 * Draws and navigates a list of one-line rows that it asks for by index, and presents the rows in
 * sight to assistive technology. The vertical scroll bar counts in rows, so its value is the first
 * visible row, and hit testing, painting and accessibility all start from it. FCurrent and
 * FSelected hold the position, and FFollowing records whether the list stands at its end with
 * nothing selected. Whatever moves the bar or changes the selection must refresh FFollowing
 * through NoteFollowing, since RowsChanged relies on it to decide whether new rows scroll into
 * view.
 */
#include "windows/matching_list.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

namespace quorv {
namespace {

constexpr int KMargin = 3;  // pixels between the viewport's left edge and the text

// Scroll bars and accessibility indexes take int, so a larger count is held at the greatest int
// instead of wrapping to a negative number.
int ClampToInt(std::size_t value) noexcept {
  return static_cast<int>(std::min<std::size_t>(value, std::numeric_limits<int>::max()));
}

class TMatchingListAccessible;

// A row in sight, by its place among the rows in sight: what it reads follows the scrolling.
class TRowSlotAccessible final : public QAccessibleInterface {
public:
  TRowSlotAccessible(TMatchingList* list, int slot) : FList(list), FSlot(slot) {}

  // Turns the fixed slot into the row now shown there: with row 100 first in sight, slot 3 is row
  // 103. There is none once the list is gone, past the last row, or when the viewport has shrunk
  // and no longer has that slot, as slots once made are kept.
  [[nodiscard]] std::optional<std::size_t> Row() const {
    const TMatchingList* list = FList.data();
    if (list == nullptr || list->Rows() == nullptr) return std::nullopt;
    const auto slot = static_cast<std::size_t>(FSlot);
    const std::size_t row = list->FirstVisibleRow() + slot;
    if (row >= list->Rows()->Count() || slot >= list->VisibleRowCount()) return std::nullopt;
    return row;
  }

  // QPointer becomes null when the list is destroyed, so an interface that is still held turns
  // invalid instead of reaching a dead widget.
  bool isValid() const override { return !FList.isNull(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return FList ? FList->window()->windowHandle() : nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return FList ? QAccessible::queryAccessibleInterface(FList.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text type) const override {
    const std::optional<std::size_t> row = Row();
    const TMatchingList* list = FList.data();
    if (type != QAccessible::Name || !row || list == nullptr || list->Rows() == nullptr) {
      return {};
    }
    return list->Rows()->Spoken(*row);
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    const std::optional<std::size_t> row = Row();
    const TMatchingList* list = FList.data();
    if (!row || list == nullptr) return {};
    const QRect local = list->RowRect(*row);
    // Accessibility wants screen coordinates, while RowRect gives those of the viewport.
    return QRect(list->viewport()->mapToGlobal(local.topLeft()), local.size());
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State state;
    const std::optional<std::size_t> row = Row();
    const TMatchingList* list = FList.data();
    if (!row || list == nullptr) {
      // A slot without a row stays registered, so it is reported as invisible and not as an item.
      state.invisible = true;
      return state;
    }
    state.selectable = true;
    state.focusable = true;
    const bool current = list->CurrentRow() == row;
    state.selected = current && list->HasSelection();
    state.focused = current && list->hasFocus();
    return state;
  }

private:
  QPointer<TMatchingList> FList;
  int FSlot;
};

// The list, its items the rows in sight. The rows' interfaces stand for places in sight, made
// once each and owned by Qt's registry until the list's interface goes.
class TMatchingListAccessible final : public QAccessibleWidget {
public:
  explicit TMatchingListAccessible(TMatchingList* list)
      : QAccessibleWidget(list, QAccessible::List) {}
  ~TMatchingListAccessible() override {
    // The slots' interfaces live in Qt's registry and would outlast this object if they were not
    // deleted by id.
    for (const QAccessible::Id id : FSlots) QAccessible::deleteAccessibleInterface(id);
  }

  // Counts the slots that are filled: where 10 rows fit but the list has 4, there are 4 children.
  // The test of `first` keeps the unsigned subtraction from wrapping.
  int childCount() const override {
    const TMatchingList& list = List();
    if (list.Rows() == nullptr) return 0;
    const std::size_t count = list.Rows()->Count();
    const std::size_t first = list.FirstVisibleRow();
    return first >= count ? 0 : ClampToInt(std::min(list.VisibleRowCount(), count - first));
  }
  // Interfaces are made on demand and in order, so an id's place in FSlots is its slot. Asking for
  // child 2 first makes slots 0, 1 and 2; later calls reuse them, which keeps a row place's
  // identity stable for the reader.
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    while (FSlots.size() <= static_cast<std::size_t>(index)) {
      FSlots.push_back(QAccessible::registerAccessibleInterface(new TRowSlotAccessible(
          const_cast<TMatchingList*>(&List()), static_cast<int>(FSlots.size()))));
    }
    return QAccessible::accessibleInterface(FSlots[static_cast<std::size_t>(index)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (std::size_t slot = 0; slot < FSlots.size(); ++slot) {
      if (QAccessible::accessibleInterface(FSlots[slot]) == child) return static_cast<int>(slot);
    }
    return -1;
  }
  // The focused item is the current row when it is in sight. `row < first` is tested before
  // subtracting, as the difference of unsigned values would wrap.
  QAccessibleInterface* focusChild() const override {
    const TMatchingList& list = List();
    if (!list.hasFocus() || !list.CurrentRow()) return nullptr;
    const std::size_t row = *list.CurrentRow();
    const std::size_t first = list.FirstVisibleRow();
    if (row < first || row - first >= list.VisibleRowCount()) return nullptr;
    return child(static_cast<int>(row - first));
  }

private:
  const TMatchingList& List() const { return *static_cast<const TMatchingList*>(widget()); }

  mutable std::vector<QAccessible::Id> FSlots;
};

}  // namespace

QAccessibleInterface* MatchingListAccessible(TMatchingList* list) {
  return new TMatchingListAccessible(list);
}

TMatchingList::TMatchingList(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  verticalScrollBar()->setSingleStep(1);
  // Runs for scrolling by the user and by code alike, so moving off the end stops the following
  // and coming back to it resumes it.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    NoteFollowing();
    viewport()->update();
  });
  // At least one pixel, because row positions and counts are found by dividing by this height.
  FRowHeight = std::max(1, fontMetrics().lineSpacing());
}

void TMatchingList::SetRows(const TListRows& rows) {
  FRows = &rows;
  RowsChanged(true);
}

std::size_t TMatchingList::Count() const { return FRows != nullptr ? FRows->Count() : 0; }

void TMatchingList::RowsChanged(bool reset) {
  if (reset) {
    FCurrent.reset();
    FSelected = false;
  } else if (FCurrent && *FCurrent >= Count()) {
    FCurrent.reset();
    FSelected = false;
  }
  UpdateScrollBar();
  // FFollowing still tells how things stood before the rows grew, since widening the range does
  // not move the bar. With 20 rows fitting, growth from 100 to 110 rows moves the maximum from 80
  // to 90 while the value stays at 80; the list was following, so it goes to 90.
  if (reset || FFollowing) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  NoteFollowing();
  viewport()->update();
}

// At the greatest value the last row is the lowest whole one in sight. When all rows fit, the
// range is 0 to 0 and the list cannot scroll.
void TMatchingList::UpdateScrollBar() {
  const std::size_t count = Count();
  const std::size_t rows = VisibleRowCount();
  QScrollBar* bar = verticalScrollBar();
  bar->setPageStep(ClampToInt(rows));
  bar->setRange(0, ClampToInt(count > rows ? count - rows : 0));
}

// A selection stops the following even at the end, so that incoming rows do not carry the selected
// row away.
void TMatchingList::NoteFollowing() {
  const QScrollBar* bar = verticalScrollBar();
  FFollowing = bar->value() >= bar->maximum() && !FSelected;
}

std::size_t TMatchingList::FirstVisibleRow() const noexcept {
  return static_cast<std::size_t>(std::max(0, verticalScrollBar()->value()));
}

// A row cut off at the bottom is not counted: 105 pixels with rows of 20 give 5. The minimum of
// one keeps paging and scrolling meaningful in a tiny viewport.
std::size_t TMatchingList::VisibleRowCount() const noexcept {
  return static_cast<std::size_t>(std::max(1, viewport()->height() / FRowHeight));
}

std::optional<std::size_t> TMatchingList::RowAt(QPoint viewportPoint) const {
  // Division truncates towards zero, so without this test a point at -5 would hit the first
  // visible row.
  if (viewportPoint.y() < 0) return std::nullopt;
  const std::size_t row =
      FirstVisibleRow() + static_cast<std::size_t>(viewportPoint.y() / FRowHeight);
  if (row >= Count()) return std::nullopt;
  return row;
}

// The offset is signed because the row may lie above the first one. Rows further up are all placed
// one row height above the viewport, and the upper limit leaves room to add the height within an
// int.
QRect TMatchingList::RowRect(std::size_t row) const {
  const std::size_t first = FirstVisibleRow();
  const auto offset = static_cast<long long>(row) - static_cast<long long>(first);
  const long long top =
      std::clamp<long long>(offset * FRowHeight, -FRowHeight, std::numeric_limits<int>::max() / 2);
  return QRect(0, static_cast<int>(top), viewport()->width(), FRowHeight);
}

void TMatchingList::SetCurrentRow(std::optional<std::size_t> row) {
  if (row && *row >= Count()) row.reset();
  // Naming the same row again returns before the selection is cleared, so a selected row stays
  // selected when the view's caret lands on its line.
  if (row == FCurrent) return;
  FCurrent = row;
  FSelected = false;
  NoteFollowing();
  viewport()->update();
  TellCurrent();
}

void TMatchingList::SelectRow(std::size_t row) {
  if (row >= Count()) return;
  FCurrent = row;
  // Set before scrolling, because the scroll bar's signal calls NoteFollowing, which reads it.
  // NoteFollowing is called again below for the case where nothing had to scroll.
  FSelected = true;
  EnsureVisible(row);
  NoteFollowing();
  viewport()->update();
  TellCurrent();
}

void TMatchingList::ClearSelection() {
  if (!FSelected) return;
  FSelected = false;
  // With the selection gone, a list standing at its end follows again.
  NoteFollowing();
  viewport()->update();
}

// Scrolls by the least that shows the whole row: with 10 rows fitting from row 10, row 25 sets the
// bar to 16, which shows 16 to 25. A row already in sight moves nothing.
void TMatchingList::EnsureVisible(std::size_t row) {
  const std::size_t first = FirstVisibleRow();
  const std::size_t rows = VisibleRowCount();
  QScrollBar* bar = verticalScrollBar();
  if (row < first) {
    bar->setValue(ClampToInt(row));
  } else if (row >= first + rows) {
    bar->setValue(ClampToInt(row - rows + 1));
  }
}

// Announces the current row to a screen reader as a child index counted from the first visible
// row. Nothing is sent without focus or for a row out of sight, which has no child to name.
void TMatchingList::TellCurrent() {
  if (!hasFocus() || !FCurrent || !QAccessible::isActive()) return;
  const std::size_t first = FirstVisibleRow();
  if (*FCurrent < first || *FCurrent - first >= VisibleRowCount()) return;
  QAccessibleEvent event(this, QAccessible::Focus);
  event.setChild(ClampToInt(*FCurrent - first));
  QAccessible::updateAccessibility(&event);
}

void TMatchingList::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QPalette& colours = palette();
  const std::size_t count = Count();
  const std::size_t first = FirstVisibleRow();
  const int ascent = fontMetrics().ascent();
  // Splits the spacing between lines evenly above and below the text; drawText is given the
  // baseline, hence the ascent.
  const int extra = (FRowHeight - fontMetrics().height()) / 2;
  // Starts at the first visible row and stops below the viewport, so the cost does not depend on
  // the number of rows. A last row that is partly in sight is drawn too.
  for (std::size_t row = first; row < count; ++row) {
    const QRect box = RowRect(row);
    if (box.top() >= viewport()->height()) break;
    const bool current = FCurrent == row;
    const bool selected = current && FSelected;
    if (selected) {
      painter.fillRect(box, colours.brush(hasFocus() ? QPalette::Active : QPalette::Inactive,
                                          QPalette::Highlight));
    } else if (const std::optional<QColor> background = FRows->Background(row)) {
      painter.fillRect(box, *background);
    }
    QPalette::ColorRole role = QPalette::Text;
    if (selected) {
      role = QPalette::HighlightedText;
    } else if (FRows->Pale(row)) {
      role = QPalette::PlaceholderText;
    }
    painter.setPen(colours.color(role));
    painter.drawText(QPoint(KMargin, box.top() + extra + ascent), FRows->Text(row));
    if (current && hasFocus()) {
      painter.setPen(QPen(colours.color(QPalette::Text), 1, Qt::DotLine));
      // A one-pixel outline reaches a pixel beyond the rectangle's width and height, so it is
      // drawn smaller to stay within its row.
      painter.drawRect(box.adjusted(0, 0, -1, -1));
    }
  }
}

void TMatchingList::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Taken first, because a narrower range can move the bar, and its signal then rewrites
  // FFollowing.
  const bool following = FFollowing;
  UpdateScrollBar();
  if (following) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void TMatchingList::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    // Row height drives painting, hit testing and the page size, so the scroll range is worked out
    // again with it.
    FRowHeight = std::max(1, fontMetrics().lineSpacing());
    UpdateScrollBar();
    viewport()->update();
  }
}

void TMatchingList::keyPressEvent(QKeyEvent* event) {
  const std::size_t count = Count();
  // A page is one row less than fits, so that a row of the old page stays in sight: 10 visible
  // rows move by 9.
  const std::size_t page = std::max<std::size_t>(1, VisibleRowCount() - 1);
  // With no current row, movement starts at the first visible one, and Up or Down then selects
  // that row itself.
  const std::size_t from = FCurrent.value_or(FirstVisibleRow());
  std::optional<std::size_t> to;
  switch (event->key()) {
    case Qt::Key_Up:
      to = FCurrent && from > 0 ? from - 1 : from;
      break;
    case Qt::Key_Down:
      to = FCurrent ? from + 1 : from;
      break;
    case Qt::Key_PageUp:
      to = from > page ? from - page : 0;
      break;
    case Qt::Key_PageDown:
      to = from + page;
      break;
    case Qt::Key_Home:
      to = 0;
      break;
    case Qt::Key_End:
      to = count > 0 ? count - 1 : 0;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The key is taken even when there is no current row to choose.
      if (FCurrent) emit RowChosen(*FCurrent);
      return;
    case Qt::Key_Escape:
      // Escape is used up when it clears a selection; otherwise it goes to the base class, so a
      // parent may act on it.
      if (FSelected) {
        ClearSelection();
        return;
      }
      break;
    default:
      break;
  }
  if (!to) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  // Down and Page Down may aim past the end, so the target is held to the last row; an empty list
  // ignores the move.
  if (count > 0) SelectRow(std::min(*to, count - 1));
}

void TMatchingList::mousePressEvent(QMouseEvent* event) {
  // Focus comes first, because SelectRow announces the row just when the list has focus. A click
  // below the last row gives focus and leaves the selection alone.
  setFocus(Qt::MouseFocusReason);
  if (const std::optional<std::size_t> row = RowAt(event->position().toPoint())) SelectRow(*row);
}

void TMatchingList::mouseDoubleClickEvent(QMouseEvent* event) {
  if (const std::optional<std::size_t> row = RowAt(event->position().toPoint())) {
    SelectRow(*row);
    emit RowChosen(*row);
  }
}

void TMatchingList::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  // The selection's colour and the dotted frame both depend on focus, so gaining or losing it
  // needs a repaint.
  viewport()->update();
  TellCurrent();
}

void TMatchingList::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

}  // namespace quorv
