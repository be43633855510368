#pragma once

#include <cstddef>
#include <vector>

#include <QAccessibleWidget>
#include <QString>

#include "windows/log_view.h"

namespace quorv {

// The part of a log view's text that assistive technology sees. Never the whole text, which
// may be gigabytes: a run of whole shown lines that holds the visible lines and the caret's
// line, or the caret's line alone while the caret lies more than a page away from the visible
// lines. Offsets count UTF-16 code units from the start of the run; the lines are joined with
// "\n", the last one without it.
struct TExposedText {
  std::size_t FirstLine = 0;
  QString Text;
  std::vector<int> LineStarts;  // offset of each exposed line
  int Caret = 0;
  // The part of the selection within the run; equal offsets when none of it is.
  int SelectionStart = 0;
  int SelectionEnd = 0;

  // The offset of `position` of `view`, or the nearest end of the run when it lies outside.
  int OffsetOf(const TLogView& view, TTextPosition position) const;
  // The position of `view` at `offset` (clamped to the run).
  TTextPosition PositionOf(const TLogView& view, int offset) const;
  bool operator==(const TExposedText&) const = default;
};

// What `view` exposes now. Costs the exposed lines.
[[nodiscard]] TExposedText ExposedText(const TLogView& view);

// One notification for assistive technology.
struct TAnnouncement {
  // TextInserted, TextRemoved, TextUpdated (both), TextCaretMoved or TextSelectionChanged.
  QAccessible::Event Type = QAccessible::TextCaretMoved;
  int Position = 0;  // where the text changed, the caret, or the selection's start
  int End = 0;       // the selection's end
  QString Removed;
  QString Inserted;
  bool operator==(const TAnnouncement&) const = default;
};

// What tells assistive technology that `before` became `now`: the changed middle of the text
// (the longest common start and end kept), then the caret when it or the text moved, then the
// selection when its offsets changed. Nothing when they are equal.
std::vector<TAnnouncement> AnnouncementsBetween(const TExposedText& before,
                                                const TExposedText& now);

// The log view for assistive technology: the text role, read-only and multi-line, its
// accessible name, and the text interface over ExposedText (caret, selection, lines, character
// places). It does not move the caret or the selection on request: the view is read by the
// keyboard, and requests to change it are ignored.
class TLogViewAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
  explicit TLogViewAccessible(TLogView* view);

  void* interface_cast(QAccessible::InterfaceType type) override;
  QAccessible::State state() const override;
  using QAccessibleWidget::text;

  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int startOffset, int endOffset) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int startIndex, int endIndex) override;
  QString attributes(int offset, int* startOffset, int* endOffset) const override;

  // Reports to assistive technology how the exposed text, the caret and the selection changed
  // since the last report, or since this interface was made (AnnouncementsBetween).
  void Announce();
  // What assistive technology was last told of.
  const TExposedText& Announced() const noexcept { return FAnnounced; }

private:
  const TLogView& View() const;

  TExposedText FAnnounced;
};

// Tells assistive technology what changed in `view` (see TLogViewAccessible::Announce) once
// the view's interface exists, which is when a client (a screen reader, through the
// platform's bridge) has asked for it; costs nothing before.
void NotifyLogViewChanged(TLogView& view);

}  // namespace quorv
