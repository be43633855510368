/*
 * Answers assistive technology's text queries about a log view and reports its changes as Qt
 * accessibility events. Each text query takes a fresh snapshot of the exposed run and works on
 * that, so an offset has meaning only while the view shows the same run. Change reports instead
 * compare a new snapshot with the one kept from the last report, then keep the new one. The view's
 * text, caret and selection are only read, and a property set on the view keeps notifications idle
 * until an interface exists.
 */
#include "windows/log_view_accessible.h"

#include <algorithm>
#include <limits>
#include <utility>

#include <QWidget>

namespace quorv {
namespace {

// Set on a view once its interface exists: only then does anyone listen to its changes.
constexpr char KHasInterface[] = "quorvHasAccessibleInterface";

// Qt's text interface counts in int, so larger sizes are pinned to the greatest int instead of
// wrapping to a negative offset.
int ClampToInt(qsizetype value) {
  return static_cast<int>(std::min<qsizetype>(value, std::numeric_limits<int>::max()));
}

// The shown lines [first, last] that ExposedText covers.
std::pair<std::size_t, std::size_t> ExposedLines(const TLogView& view) {
  const std::size_t page = view.VisibleLineCount();
  const std::size_t first = view.FirstVisibleLine();
  const std::size_t last = std::min(first + page, view.ShownLineCount()) - 1;
  const std::size_t caret = view.CaretPosition().Line;
  if (caret + page < first || caret > last + page) return {caret, caret};
  return {std::min(first, caret), std::max(last, caret)};
}

}  // namespace

int TExposedText::OffsetOf(const TLogView& view, TTextPosition position) const {
  if (position.Line < FirstLine) return 0;
  const std::size_t index = position.Line - FirstLine;
  if (index >= LineStarts.size()) return ClampToInt(Text.size());
  const int start = LineStarts[index];
  const int end =
      index + 1 < LineStarts.size() ? LineStarts[index + 1] - 1 : ClampToInt(Text.size());
  return start + static_cast<int>(std::min<std::uint64_t>(view.TextOffset(position),
                                                          static_cast<std::uint64_t>(end - start)));
}

TTextPosition TExposedText::PositionOf(const TLogView& view, int offset) const {
  const int at = std::clamp(offset, 0, ClampToInt(Text.size()));
  const auto after = std::upper_bound(LineStarts.begin(), LineStarts.end(), at);
  const auto index = static_cast<std::size_t>(
      std::max<std::ptrdiff_t>(0, std::distance(LineStarts.begin(), after) - 1));
  return view.PositionAtTextOffset(FirstLine + index,
                                   static_cast<std::uint64_t>(at - LineStarts[index]));
}

TExposedText ExposedText(const TLogView& view) {
  const auto [first, last] = ExposedLines(view);
  TExposedText exposed;
  exposed.FirstLine = first;
  for (std::size_t line = first; line <= last; ++line) {
    if (line > first) exposed.Text += u'\n';
    exposed.LineStarts.push_back(ClampToInt(exposed.Text.size()));
    exposed.Text += view.LineText(line);
  }
  // OffsetOf reads Text and LineStarts, so the caret and selection can be placed only once the
  // loop has filled both.
  exposed.Caret = exposed.OffsetOf(view, view.CaretPosition());
  const TTextPosition caret = view.CaretPosition();
  const TTextPosition anchor = view.AnchorPosition();
  // std::minmax returns references to its arguments, so both positions need named copies that
  // outlive the call. A selection wholly outside the run has both ends clamped to the same edge
  // and comes out empty.
  const auto [from, to] = std::minmax(caret, anchor);
  exposed.SelectionStart = exposed.OffsetOf(view, from);
  exposed.SelectionEnd = exposed.OffsetOf(view, to);
  return exposed;
}

// FirstLine is not compared: a scroll that leaves equal text and offsets yields nothing.
std::vector<TAnnouncement> AnnouncementsBetween(const TExposedText& before,
                                                const TExposedText& now) {
  std::vector<TAnnouncement> told;
  const QString& was = before.Text;
  const QString& is = now.Text;
  if (was != is) {
    const qsizetype shorter = std::min(was.size(), is.size());
    qsizetype head = 0;
    while (head < shorter && was[head] == is[head]) ++head;
    qsizetype tail = 0;
    // The common end may not overlap the common start. From "aa" to "aaa" the head takes 2,
    // leaving no room for a tail, so one "a" is inserted at 2.
    while (tail < shorter - head && was[was.size() - 1 - tail] == is[is.size() - 1 - tail]) {
      ++tail;
    }
    TAnnouncement change;
    change.Position = ClampToInt(head);
    change.Removed = was.mid(head, was.size() - head - tail);
    change.Inserted = is.mid(head, is.size() - head - tail);
    // The texts differ, so Removed and Inserted cannot both be empty here.
    change.Type = change.Removed.isEmpty()    ? QAccessible::TextInserted
                  : change.Inserted.isEmpty() ? QAccessible::TextRemoved
                                              : QAccessible::TextUpdated;
    told.push_back(std::move(change));
  }
  if (was != is || before.Caret != now.Caret) {
    told.push_back({QAccessible::TextCaretMoved, now.Caret, now.Caret, {}, {}});
  }
  if (before.SelectionStart != now.SelectionStart || before.SelectionEnd != now.SelectionEnd) {
    told.push_back(
        {QAccessible::TextSelectionChanged, now.SelectionStart, now.SelectionEnd, {}, {}});
  }
  return told;
}

// The snapshot taken here is the baseline, so the first Announce reports only what changed after
// construction.
TLogViewAccessible::TLogViewAccessible(TLogView* view)
    : QAccessibleWidget(view, QAccessible::EditableText), FAnnounced(ExposedText(*view)) {
  view->setProperty(KHasInterface, true);
}

const TLogView& TLogViewAccessible::View() const { return *static_cast<TLogView*>(widget()); }

void* TLogViewAccessible::interface_cast(QAccessible::InterfaceType type) {
  // The text interface is a second base class, so the cast must adjust the pointer before it
  // becomes void*.
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TLogViewAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.readOnly = true;
  state.multiLine = true;
  state.selectableText = true;
  return state;
}

void TLogViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  if (selectionIndex != 0) return;
  const TExposedText exposed = ExposedText(View());
  if (exposed.SelectionStart == exposed.SelectionEnd) return;
  *startOffset = exposed.SelectionStart;
  *endOffset = exposed.SelectionEnd;
}

int TLogViewAccessible::selectionCount() const {
  const TExposedText exposed = ExposedText(View());
  return exposed.SelectionStart == exposed.SelectionEnd ? 0 : 1;
}

void TLogViewAccessible::addSelection(int, int) {}

void TLogViewAccessible::removeSelection(int) {}

void TLogViewAccessible::setSelection(int, int, int) {}

int TLogViewAccessible::cursorPosition() const { return ExposedText(View()).Caret; }

void TLogViewAccessible::setCursorPosition(int) {}

QString TLogViewAccessible::text(int startOffset, int endOffset) const {
  const QString all = ExposedText(View()).Text;
  // The start is clamped first because it is the lower bound for the end: text(2, 1) becomes an
  // empty range at 2.
  const int from = std::clamp(startOffset, 0, ClampToInt(all.size()));
  // -1 asks for the text up to the end.
  const int to =
      endOffset < 0 ? ClampToInt(all.size()) : std::clamp(endOffset, from, ClampToInt(all.size()));
  return all.mid(from, to - from);
}

int TLogViewAccessible::characterCount() const {
  return ClampToInt(ExposedText(View()).Text.size());
}

QRect TLogViewAccessible::characterRect(int offset) const {
  const TExposedText exposed = ExposedText(View());
  // An offset equal to the length is valid: it is the place after the last character, where the
  // caret can stand.
  if (offset < 0 || offset > ClampToInt(exposed.Text.size())) return {};
  const QRect local = View().CharacterRect(exposed.PositionOf(View(), offset));
  return QRect(View().viewport()->mapToGlobal(local.topLeft()), local.size());
}

int TLogViewAccessible::offsetAtPoint(const QPoint& point) const {
  const QWidget* viewport = View().viewport();
  const QPoint local = viewport->mapFromGlobal(point);
  if (!viewport->rect().contains(local)) return -1;
  const TExposedText exposed = ExposedText(View());
  const TTextPosition position = View().PositionAt(local);
  const std::size_t lines = exposed.LineStarts.size();
  // The point can be on a line outside the run, as when the caret is far away and exposed alone.
  // OffsetOf would clamp that to an edge of the run, so -1 is returned first.
  if (position.Line < exposed.FirstLine || position.Line >= exposed.FirstLine + lines) return -1;
  return exposed.OffsetOf(View(), position);
}

void TLogViewAccessible::scrollToSubstring(int, int) {}

QString TLogViewAccessible::attributes(int, int* startOffset, int* endOffset) const {
  *startOffset = 0;
  *endOffset = characterCount();
  return {};
}

void TLogViewAccessible::Announce() {
  TExposedText now = ExposedText(View());
  QObject* view = object();
  for (const TAnnouncement& told : AnnouncementsBetween(FAnnounced, now)) {
    switch (told.Type) {
      case QAccessible::TextInserted: {
        QAccessibleTextInsertEvent event(view, told.Position, told.Inserted);
        QAccessible::updateAccessibility(&event);
        break;
      }
      case QAccessible::TextRemoved: {
        QAccessibleTextRemoveEvent event(view, told.Position, told.Removed);
        QAccessible::updateAccessibility(&event);
        break;
      }
      case QAccessible::TextUpdated: {
        QAccessibleTextUpdateEvent event(view, told.Position, told.Removed, told.Inserted);
        QAccessible::updateAccessibility(&event);
        break;
      }
      case QAccessible::TextSelectionChanged: {
        QAccessibleTextSelectionEvent event(view, told.Position, told.End);
        QAccessible::updateAccessibility(&event);
        break;
      }
      // Handles TextCaretMoved, the one remaining type that AnnouncementsBetween makes.
      default: {
        QAccessibleTextCursorEvent event(view, told.Position);
        QAccessible::updateAccessibility(&event);
        break;
      }
    }
  }
  // Replaced only after the loop, since the differences are taken against the old snapshot.
  FAnnounced = std::move(now);
}

void NotifyLogViewChanged(TLogView& view) {
  // Tested first because queryAccessibleInterface may create an interface when there is none,
  // which would start the snapshot work with no client asking.
  if (!view.property(KHasInterface).toBool()) return;
  if (auto* accessible =
          dynamic_cast<TLogViewAccessible*>(QAccessible::queryAccessibleInterface(&view))) {
    accessible->Announce();
  }
}

}  // namespace quorv
