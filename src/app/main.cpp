#include <QApplication>
#include <QIcon>

#include "windows/form_follow.h"

// Creates the main window (which reads its geometry and creates the hidden watch-words window)
// and runs the loop until the main window is closed.
int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationVersion(QStringLiteral(QUORV_VERSION));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quorv-128.png")));
  QGuiApplication::setDesktopFileName(QStringLiteral("quorv"));
  quorv::TFormFollow formFollow;
  formFollow.show();
  return QApplication::exec();
}
