#pragma once

#include <QString>
#include <QWidget>

#include "follower/file_search.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace quorv {

// The find bar under the log view: the text to find, whether its case must match, next and
// previous, and a line that says how the last search went. Enter asks for the next place,
// Shift+Enter for the previous one, Esc closes the bar. It only asks; the window searches.
class TFindBar final : public QWidget {
  Q_OBJECT

public:
  explicit TFindBar(QWidget* parent = nullptr);

  [[nodiscard]] QString Text() const;
  [[nodiscard]] bool MatchCase() const;
  [[nodiscard]] QString Message() const;
  void ShowMessage(const QString& message);
  // Shows the bar with the text selected and the focus in it.
  void Open();

signals:
  void FindRequested(TFindDirection direction);
  // The text to find or whether its case must match changed.
  void TextChanged();
  // Esc or the close button hid the bar.
  void Closed();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Close();

  QLineEdit* FText;
  QCheckBox* FMatchCase;
  QLabel* FMessage;
};

}  // namespace quorv
