#pragma once

#include <functional>

#include <QString>

class QWidget;

namespace quorv {

enum class TBoxKind {
  Message,  // no icon, OK
  Error,    // critical icon, OK
};

struct TBox {
  TBoxKind Kind = TBoxKind::Message;
  QString Title;
  QString Text;
};

// Shows `box` and returns once the user has dismissed it.
using TBoxShower = std::function<void(QWidget* parent, const TBox& box)>;

// The real box: an application-modal QMessageBox with plain text and one OK button.
void ShowModalBox(QWidget* parent, const TBox& box);

// The program's message and error boxes, with the application title as caption. Knows whether
// one is open, so that timer-driven work can wait instead of opening a box inside a box.
class TMessageBoxes {
public:
  TMessageBoxes(QString title, TBoxShower shower);

  const QString& Title() const noexcept { return FTitle; }
  bool Open() const noexcept { return FOpen > 0; }

  void ShowMessage(QWidget* parent, const QString& text);
  // Shows `message` with a period appended.
  void ShowError(QWidget* parent, const QString& message);

private:
  void Show(QWidget* parent, TBoxKind kind, QString text);

  QString FTitle;
  TBoxShower FShower;
  int FOpen = 0;
};

}  // namespace quorv
