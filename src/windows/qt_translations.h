#pragma once

#include <QLocale>

class QCoreApplication;

namespace quorv {

// Installs in `application` Qt's own translations (qtbase: the file dialog, the message box
// buttons, the text fields' menus) for `locale`'s languages, from Qt's translations folder.
// The program's own captions and messages are not translated. False when Qt has no
// translation for any of those languages; nothing is installed then.
bool InstallQtTranslations(QCoreApplication& application, const QLocale& locale = QLocale());

}  // namespace quorv
