#include <QApplication>
#include <QIcon>

#include "command_line.h"
#include "quorv/version.h"
#include "windows/accessible_interfaces.h"
#include "windows/form_follow.h"
#include "windows/qt_translations.h"

// Answers --help, --version and usage errors without opening a display. Otherwise lets the
// application object take Qt's own options (-platform, -style...), creates the main window
// (which reads its geometry and creates the hidden watch-words window), follows the FILE given
// as if it had been dropped on the shown window, and runs the loop until the main window is
// closed.
int main(int argc, char* argv[]) {
  QCoreApplication::setApplicationVersion(QLatin1String(quorv::KVersion));
  const quorv::TCommandLine command(argc, argv);
  if (command.Action() != quorv::TCommandLine::TAction::Run) return command.Answer();

  QApplication application(argc, argv);
  quorv::InstallQtTranslations(application);
  quorv::InstallAccessibleInterfaces();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quorv-128.png")));
  QGuiApplication::setDesktopFileName(QStringLiteral("quorv"));
  quorv::TFormFollow formFollow;
  formFollow.show();
  if (command.File()) formFollow.DropFiles({*command.File()});
  return QApplication::exec();
}
