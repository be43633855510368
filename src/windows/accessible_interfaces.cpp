/*
 * Supplies Qt's accessibility layer with interfaces for three kinds of widget: a factory compares
 * the class name it is given and returns a new interface, or null to leave the object to others.
 * The label interface keeps no copy of the text but reads the label at each query, so offsets
 * refer to what it holds at that moment. It has neither caret nor selection, so those calls answer
 * zero or do nothing.
 */
#include "windows/accessible_interfaces.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLabel>

#include "windows/log_view.h"
#include "windows/log_view_accessible.h"
#include "windows/matching_list.h"

namespace quorv {
namespace {

QAccessibleInterface* CreateInterface(const QString& className, QObject* object) {
  if (className == QLatin1String(TLogView::staticMetaObject.className())) {
    if (auto* view = qobject_cast<TLogView*>(object)) return new TLogViewAccessible(view);
  } else if (className == QLatin1String(TMatchingList::staticMetaObject.className())) {
    if (auto* list = qobject_cast<TMatchingList*>(object)) return MatchingListAccessible(list);
  } else if (className == QLatin1String("QLabel")) {
    // Qt tries an object's own class name first and then those of its base classes, so a class
    // derived from QLabel can arrive here as well.
    auto* label = qobject_cast<QLabel*>(object);
    // Any other format, Qt::AutoText included, is left to Qt's own interface: text() may then hold
    // markup, whose offsets are not those of the characters shown.
    if (label != nullptr && label->textFormat() == Qt::PlainText) {
      return new TPlainLabelAccessible(label);
    }
  }
  return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces() {
  // A local static is initialised once, even under concurrent calls, so calling again installs no
  // second factory.
  static const bool installed = (QAccessible::installFactory(CreateInterface), true);
  (void)installed;
}

TPlainLabelAccessible::TPlainLabelAccessible(QLabel* label)
    : QAccessibleWidget(label, QAccessible::StaticText) {}

QString TPlainLabelAccessible::LabelText() const { return static_cast<QLabel*>(widget())->text(); }

void* TPlainLabelAccessible::interface_cast(QAccessible::InterfaceType type) {
  // The cast matters because the result is a void pointer: the text interface is the second base
  // and lies at another address than the object's start.
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TPlainLabelAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.readOnly = true;
  return state;
}

QString TPlainLabelAccessible::text(QAccessible::Text type) const {
  QString text = QAccessibleWidget::text(type);
  if (type == QAccessible::Name && text.isEmpty()) text = LabelText();
  return text;
}

void TPlainLabelAccessible::selection(int, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
}

int TPlainLabelAccessible::selectionCount() const { return 0; }

void TPlainLabelAccessible::addSelection(int, int) {}

void TPlainLabelAccessible::removeSelection(int) {}

void TPlainLabelAccessible::setSelection(int, int, int) {}

int TPlainLabelAccessible::cursorPosition() const { return 0; }

void TPlainLabelAccessible::setCursorPosition(int) {}

// A negative end means the end of the text, and other offsets are clamped: for "abcde", (3, 99)
// gives "de" and (4, 2) gives an empty string, since the end is never taken below the start.
QString TPlainLabelAccessible::text(int startOffset, int endOffset) const {
  const QString all = LabelText();
  const auto size = static_cast<int>(all.size());
  const int from = std::clamp(startOffset, 0, size);
  const int to = endOffset < 0 ? size : std::clamp(endOffset, from, size);
  return all.mid(from, to - from);
}

int TPlainLabelAccessible::characterCount() const { return static_cast<int>(LabelText().size()); }

// Measures the text as a single line from the top left of the contents, the left edge being the
// width of all that precedes `offset`. The result is in screen coordinates, and empty for an
// offset outside the text.
QRect TPlainLabelAccessible::characterRect(int offset) const {
  const QString all = LabelText();
  if (offset < 0 || offset >= all.size()) return {};
  const auto* label = static_cast<QLabel*>(widget());
  const QFontMetrics metrics(label->font());
  const QRect local(label->contentsRect().left() + metrics.horizontalAdvance(all.left(offset)),
                    label->contentsRect().top(), metrics.horizontalAdvance(all[offset]),
                    metrics.height());
  return QRect(label->mapToGlobal(local.topLeft()), local.size());
}

int TPlainLabelAccessible::offsetAtPoint(const QPoint&) const { return -1; }

void TPlainLabelAccessible::scrollToSubstring(int, int) {}

// The whole text is reported as one run without attributes, whatever the offset.
QString TPlainLabelAccessible::attributes(int, int* startOffset, int* endOffset) const {
  *startOffset = 0;
  *endOffset = characterCount();
  return {};
}

}  // namespace quorv
