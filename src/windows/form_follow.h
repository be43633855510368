#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDateTime>
#include <QMainWindow>
#include <QTimer>

#include "follower/follower.h"
#include "platform/file_access.h"
#include "settings/ini_path.h"
#include "windows/message_boxes.h"
#include "windows/open_dialog.h"
#include "windows/window_geometry.h"

class QMimeData;

namespace Ui {
class FormFollow;
}

namespace quorv {

class TLogView;
class TWatchWordsForm;

// What the main window takes from its surroundings; tests replace the desktop parts.
struct TFormFollowSeams {
  // The settings file and the message boxes' caption are derived from it.
  std::string ExecutablePath = quorv::ExecutablePath();
  // Chooses the settings file for the executable's path, once, when the window is created.
  std::function<TSettingsLocation(std::string_view executablePath)> LocateSettings =
      [](std::string_view executablePath) {
        return quorv::LocateSettings(executablePath, quorv::UserSettingsPath());
      };
  // Runs the set-up open dialog modally; true when the user confirmed a name.
  std::function<bool(QFileDialog&)> RunOpenDialog = RunOpenDialogModally;
  TBoxShower ShowBox = ShowModalBox;
  std::function<TScreens()> Screens = CurrentScreens;
  // The local time stamped on an alert.
  std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
  // Where the follower's reads run; null: on a thread of their own, their news posted to the
  // window's event loop.
  std::function<std::unique_ptr<TWorker>()> MakeWorker;
};

// The caption before the followed file's path.
inline constexpr char KCaptionPrefix[] = "Quorvwatch Ver.2.0.0 - ";
inline constexpr char KOnlyOneFileMessage[] = "I permit only one file dropped.";
// Where the main window stands and how big its frame is before any settings are read.
inline constexpr TGeometry KFormFollowDesign{272, 688, 174, 479};

// The main window: the followed file in a read-only view, the menu, the drop target, the poll
// timer and the settings file's geometry. Owns the follower and the watch-words window, which
// it creates hidden after its own start-up. Closing it writes the geometry and ends the
// program (the watch-words window does not keep the program running).
class TFormFollow : public QMainWindow, public TFollowerWindow {
  Q_OBJECT

public:
  explicit TFormFollow(TFormFollowSeams seams = {});
  ~TFormFollow() override;

  TFollower& Follower() noexcept { return FFollower; }
  TWatchWordsForm& WatchWordsForm() noexcept { return *FWatchWordsForm; }
  TLogView& MemoContents() noexcept;
  const QTimer& TimerWatch() const noexcept { return FTimerWatch; }
  // Where the settings are read and written, chosen once when the window is created.
  const TSettingsLocation& Settings() const noexcept { return FSettings; }
  // The settings file that the geometry is written to.
  const std::string& IniPath() const noexcept { return FSettings.Path; }
  const TMessageBoxes& Boxes() const noexcept { return FBoxes; }

  // TFollowerWindow
  void SetLines(std::shared_ptr<const TLineSource> lines) override;
  void LinesChanged(std::size_t firstChanged) override;
  void ScrollToEnd() override;
  void SetTimerEnabled(bool enabled) override;
  void UpdateCaption() override;
  void ShowMessage(std::string_view text) override;
  void RaiseAlert(const TAlert& alert) override;
  void StatusChanged() override;

  // File > Open: stops the poll, drops the lines (the view keeps its text) and follows the
  // name the user confirms; a cancelled dialog leaves the follower stopped.
  void MenuOpenClick();
  // Option > watching Words List: shows the watch-words window with an empty label, placed
  // where a rectangle of this window's outer size would stand centred on the virtual desktop.
  void MenuWatchStringsClick();
  // One poll, unless a message box of ours is open: polls wait until it is closed.
  void TimerWatchTimer();
  // Files dropped from the desktop, as file-system paths: one is followed; more are refused
  // with a message and nothing changes.
  void DropFiles(const std::vector<std::string>& paths);

protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool event(QEvent* event) override;

private:
  void FormCreate();
  void FormClose();
  void ApplyStoredGeometry();
  void PlaceOuter(const TGeometry& geometry);

  TFormFollowSeams FSeams;
  TMessageBoxes FBoxes;
  std::unique_ptr<Ui::FormFollow> ui;
  TLocalFileSystem FFiles;
  // Before the follower, which must be destroyed first (it stops its running read).
  std::unique_ptr<TWorker> FWorker;
  TFollower FFollower;
  QTimer FTimerWatch;
  TSettingsLocation FSettings;
  // The outer rectangle asked for at start, until the window manager's frame is known.
  std::optional<TGeometry> FOuterToFit;
  std::unique_ptr<TWatchWordsForm> FWatchWordsForm;
};

// The file-system paths of a drop, or nullopt unless it carries only local files or folders.
std::optional<std::vector<std::string>> LocalDropPaths(const QMimeData& data);

}  // namespace quorv
