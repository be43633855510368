#include "windows/open_dialog.h"

#include <QFileDialog>
#include <QFileSystemModel>

namespace quorv {
namespace {

// The label's pattern would hide names without a dot; the model shows every file instead.
void ShowEveryFile(QFileDialog& dialog) {
  if (auto* model = dialog.findChild<QFileSystemModel*>()) model->setNameFilters({});
}

}  // namespace

void SetUpOpenDialog(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setNameFilter(QString::fromLatin1(KOpenFilter));
  ShowEveryFile(dialog);
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog] { ShowEveryFile(dialog); });
}

bool RunOpenDialogModally(QFileDialog& dialog) { return dialog.exec() == QDialog::Accepted; }

}  // namespace quorv
