#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "windows/form_follow.h"
#include "workers.h"

namespace quorv {

// A temporary folder that plays the executable's folder (so quorv.ini lands there), a main
// window whose boxes are recorded instead of shown, fixed screens and a fixed clock.
class TFormFixture {
public:
  // Called for each box after it is recorded, while it counts as open.
  std::function<void(const TBox&)> OnBox;
  // The dialog seam: set up by a test before it opens the dialog.
  std::function<bool(QFileDialog&)> OnDialog = [](QFileDialog&) { return false; };
  std::vector<TBox> Boxes;
  TScreens Screens{QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 800)};
  QDateTime Now{QDate(2026, 12, 14), QTime(13, 2, 3)};
  // Reads run on the program's own worker thread, their news posted to the event loop;
  // otherwise within the call that starts them.
  bool RealWorker = false;

  QString Path(const QString& name) const { return FDir.filePath(name); }
  std::string PathBytes(const QString& name) const {
    return QFile::encodeName(Path(name)).toStdString();
  }
  QString IniPath() const { return Path(QStringLiteral("quorv.ini")); }
  // The user's own settings file, where the window writes when the fixture's folder is not
  // to be written (see Locate).
  QString UserIniPath() const { return Path(QStringLiteral("config/quorv/quorv.ini")); }
  // The settings location the window chooses: by default the real rule, with the user's own
  // file in the fixture's folder.
  std::function<TSettingsLocation(std::string_view)> Locate = [this](std::string_view exe) {
    return LocateSettings(exe, PathBytes(QStringLiteral("config/quorv/quorv.ini")));
  };

  static bool Write(const QString& path, const QByteArray& bytes,
                    QIODevice::OpenMode mode = QIODevice::WriteOnly) {
    QFile file(path);
    return file.open(mode) && file.write(bytes) == bytes.size();
  }
  static bool Append(const QString& path, const QByteArray& bytes) {
    return Write(path, bytes, QIODevice::Append);
  }
  static QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Creates the main window (and with it the hidden watch-words window).
  TFormFollow& Create() {
    TFormFollowSeams seams;
    seams.ExecutablePath = PathBytes(QStringLiteral("quorv"));
    seams.RunOpenDialog = [this](QFileDialog& dialog) { return OnDialog(dialog); };
    seams.LocateSettings = [this](std::string_view exe) { return Locate(exe); };
    seams.ShowBox = [this](QWidget*, const TBox& box) {
      Boxes.push_back(box);
      if (OnBox) OnBox(box);
    };
    seams.Screens = [this] { return Screens; };
    seams.Now = [this] { return Now; };
    if (!RealWorker) seams.MakeWorker = [] { return std::make_unique<TInlineWorker>(); };
    FForm = std::make_unique<TFormFollow>(std::move(seams));
    return *FForm;
  }

private:
  QTemporaryDir FDir;
  std::unique_ptr<TFormFollow> FForm;
};

}  // namespace quorv
