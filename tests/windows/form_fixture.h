#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "quorv/version.h"
#include "temp_dir.h"
#include "windows/form_follow.h"
#include "windows/window_messages.h"
#include "workers.h"

namespace quorv {

// The main window's caption before a file is chosen. The version is the project's.
inline const QString KCaption = QString::fromUtf8(KCaptionMessage).arg(QLatin1String(KVersion));

// Keeps the notices the window sends instead of showing them.
class TRecordingNotifier final : public TNotifier {
public:
  explicit TRecordingNotifier(std::vector<TNotice>& notices) : FNotices(notices) {}
  void Notify(const TNotice& notice) override { FNotices.push_back(notice); }

private:
  std::vector<TNotice>& FNotices;
};

// A temporary folder that plays the executable's folder (so quorv.ini lands there), a main
// window whose boxes, notices and requests for attention are recorded instead of shown, fixed
// screens and a fixed clock.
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
  // The notices the desktop was given and the times the window asked for attention.
  std::vector<TNotice> Notices;
  int AttentionAsked = 0;
  // The times the desktop's event sound was played.
  int SoundsPlayed = 0;
  // How a rule's Command is split into a program and its arguments; null: no command is run.
  std::function<std::vector<std::string>(const std::string&)> CommandArgs;
  // Where File > Save Matching Lines As… saves; empty: the user cancelled.
  QString SavePath;
  // Where notices go; by default into Notices.
  std::function<std::unique_ptr<TNotifier>()> MakeNotifier = [this] {
    return std::make_unique<TRecordingNotifier>(Notices);
  };

  QString Folder() const { return QFile::decodeName(QByteArray::fromStdString(FDir.Path())); }
  QString Path(const QString& name) const { return QFile::decodeName(PathBytes(name).c_str()); }
  std::string PathBytes(const QString& name) const { return FDir.File(NameOf(name)); }
  QString IniPath() const { return Path(QStringLiteral("quorv.ini")); }
  // The user's own settings file, where the window writes when the fixture's folder is not
  // to be written (see Locate).
  QString UserIniPath() const { return Path(QStringLiteral("config/quorv/quorv.ini")); }
  // The settings location the window chooses: by default the real rule, with the user's own
  // file in the fixture's folder.
  std::function<TSettingsLocation(std::string_view)> Locate = [this](std::string_view exe) {
    return LocateSettings(exe, PathBytes(QStringLiteral("config/quorv/quorv.ini")));
  };

  void Write(const QString& name, const QByteArray& bytes) const {
    FDir.Write(NameOf(name), BytesOf(bytes));
  }
  void Append(const QString& name, const QByteArray& bytes) const {
    FDir.Append(NameOf(name), BytesOf(bytes));
  }
  QByteArray Read(const QString& name) const {
    return QByteArray::fromStdString(FDir.Read(NameOf(name)));
  }
  void WriteIni(const QByteArray& bytes) const { Write(QStringLiteral("quorv.ini"), bytes); }
  QByteArray ReadIni() const { return Read(QStringLiteral("quorv.ini")); }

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
    seams.MakeNotifier = [this] { return MakeNotifier(); };
    seams.AskAttention = [this](QWidget&) { ++AttentionAsked; };
    seams.PlaySound = [this] { ++SoundsPlayed; };
    if (CommandArgs) seams.CommandArgs = CommandArgs;
    seams.AskSavePath = [this](QWidget&) { return SavePath; };
    FForm = std::make_unique<TFormFollow>(std::move(seams));
    return *FForm;
  }

private:
  static std::string NameOf(const QString& name) { return QFile::encodeName(name).toStdString(); }
  static std::string_view BytesOf(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
  }

  TTempDir FDir;
  std::unique_ptr<TFormFollow> FForm;
};

}  // namespace quorv
