#pragma once

#include <QAccessibleWidget>

class QLabel;

namespace quorv {

// Installs, once, the accessible interfaces of this program's widgets: TLogViewAccessible for
// the log view, MatchingListAccessible for the matching-lines list, TPlainLabelAccessible for
// labels that show plain text. Call after the application object exists. A label's interface is
// made the first time it is asked for (as setting its accessible name or description does), so its
// text format is set before.
void InstallAccessibleInterfaces();

// A label that shows plain text, for assistive technology: a static text with its accessible
// name (the text itself when it has none) whose text, changing as the program runs, is read
// through the text interface.
class TPlainLabelAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
  explicit TPlainLabelAccessible(QLabel* label);

  void* interface_cast(QAccessible::InterfaceType type) override;
  QAccessible::State state() const override;
  QString text(QAccessible::Text type) const override;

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

private:
  QString LabelText() const;
};

}  // namespace quorv
