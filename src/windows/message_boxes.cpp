/*
 * Packs each message into a TBox and hands it to the shower given at construction; ShowModalBox
 * has the fitting signature and runs its dialog until the user dismisses it. Both public calls go
 * through Show, which keeps the count behind Open().
 */
#include "windows/message_boxes.h"

#include <utility>

#include <QMessageBox>

namespace quorv {

void ShowModalBox(QWidget* parent, const TBox& box) {
  QMessageBox dialog(parent);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setWindowTitle(box.Title);
  dialog.setTextFormat(Qt::PlainText);
  dialog.setText(box.Text);
  dialog.setIcon(box.Kind == TBoxKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon);
  dialog.setStandardButtons(QMessageBox::Ok);
  dialog.setDefaultButton(QMessageBox::Ok);
  dialog.setEscapeButton(QMessageBox::Ok);
  dialog.exec();
}

TMessageBoxes::TMessageBoxes(QString title, TBoxShower shower)
    : FTitle(std::move(title)), FShower(std::move(shower)) {}

void TMessageBoxes::ShowMessage(QWidget* parent, const QString& text) {
  Show(parent, TBoxKind::Message, text);
}

void TMessageBoxes::ShowError(QWidget* parent, const QString& message) {
  Show(parent, TBoxKind::Error, message + QLatin1Char('.'));
}

void TMessageBoxes::Show(QWidget* parent, TBoxKind kind, QString text) {
  // A count, not a flag, so Open() stays true until the outermost of nested boxes has closed. The
  // local's destructor lowers it even if the shower throws.
  ++FOpen;
  struct TClosed {
    int& Open;
    ~TClosed() { --Open; }
  } closed{FOpen};
  FShower(parent, TBox{kind, FTitle, std::move(text)});
}

}  // namespace quorv
