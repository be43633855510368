#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDateTime>
#include <QMainWindow>
#include <QTimer>

#include "follower/file_search.h"
#include "follower/follower.h"
#include "platform/change_watch.h"
#include "platform/file_access.h"
#include "settings/ini_path.h"
#include "settings/view_settings.h"
#include "watch/command_args.h"
#include "windows/desktop_notifier.h"
#include "windows/log_view.h"
#include "windows/message_boxes.h"
#include "windows/open_dialog.h"
#include "windows/window_geometry.h"

class QMimeData;
class QSplitter;

namespace Ui {
class FormFollow;
}

namespace quorv {

class TAlertDispatcher;
class TEncodingMenu;
class TFindBar;
class TFindController;
class TMatchingController;
class TMatchingPane;
class TStatusLine;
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
  // Where the follower's reads and find's searches run (one worker each); null: on a thread of
  // their own, their news posted to the window's event loop.
  std::function<std::unique_ptr<TWorker>()> MakeWorker;
  // Where alerts are told to the desktop, made at the first alert; null: the desktop's
  // notification service.
  std::function<std::unique_ptr<TNotifier>()> MakeNotifier;
  // Asks the desktop to draw the user's attention to the window.
  std::function<void(QWidget&)> AskAttention = [](QWidget& window) {
    QApplication::alert(&window);
  };
  // Plays the desktop's event sound for a rule with Sound=1; null: PlayEventSound.
  std::function<void()> PlaySound;
  // A rule's Command as the program and its arguments (empty: it cannot run); null: no command
  // is run.
  std::function<std::vector<std::string>(const std::string& command)> CommandArgs =
      [](const std::string& command) {
        return SplitCommand(command).value_or(std::vector<std::string>{});
      };
  // Asks where to save the matching lines; an empty path when the user cancelled. Null: the
  // desktop's save dialog.
  std::function<QString(QWidget& parent)> AskSavePath;
};

// Where the main window stands and how big its frame is before any settings are read.
inline constexpr TGeometry KFormFollowDesign{272, 688, 174, 479};

// The main window: the followed file in a read-only view, the menu, the drop target, the poll
// timer and the settings file's geometry. Owns the follower and the watch-words window, which
// it creates hidden after its own start-up, and the parts it hands its work to: find, the
// encoding menu and the alerts' dispatch. Closing it writes the geometry and ends the program
// (the watch-words window does not keep the program running).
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
  const TStatusLine& StatusLine() const noexcept { return *FStatusLine; }
  TFindBar& FindBar() noexcept { return *FFindBar; }
  // The line of the last alert, among the lines the view shows; nullopt before the first alert
  // and after the view is given other lines.
  std::optional<std::size_t> LastAlertLine() const noexcept;
  // What the alerts do: rolled-up counts, silences, sounds and commands.
  TAlertDispatcher& Alerts() noexcept { return *FAlerts; }

  // TFollowerWindow
  void SetLines(std::shared_ptr<const TLineSource> lines) override;
  void LinesChanged(std::size_t firstChanged) override;
  void ScrollToEnd() override;
  void SetTimerEnabled(bool enabled) override;
  void UpdateCaption() override;
  void ShowMessage(std::string_view text) override;
  // Handed to the alerts' dispatch: see TAlertDispatcher.
  void RaiseAlert(const TAlert& alert) override;
  void StatusChanged() override;

  // The view began or stopped following the end of the file; `newLinesBelow` lines arrived
  // since it stopped. The status line says so while it does not follow.
  void ViewFollowingChanged(bool following, quint64 newLinesBelow);

  // File > Open: stops the poll, drops the lines (the view keeps its text) and follows the
  // name the user confirms; a cancelled dialog leaves the follower stopped.
  void MenuOpenClick();
  // Option > watching Words List: shows the watch-words window with an empty label, placed
  // where a rectangle of this window's outer size would stand centred on the virtual desktop.
  void MenuWatchStringsClick();
  // One poll, unless a message box of ours is open: polls wait until it is closed.
  void TimerWatchTimer();
  // Runs the change watch's news, once no box of ours is open: polls are held back meanwhile.
  void ChangeTold(std::function<void()> news);
  // Search > Find (Ctrl+F): opens the find bar with the focus in it (TFindController::Open).
  void MenuFindClick();
  // Find next or previous (Enter and Shift+Enter in the find bar, F3 and Shift+F3); see
  // TFindController::Find.
  void Find(TFindDirection direction);
  // Option > Encoding: the user picks `choice` (TEncodingMenu::Choose).
  void MenuEncodingClick(TEncodingChoice choice);
  // Search > Next / Previous Marked Line (F8, Shift+F8); see TFindController::FindMarkedLine.
  void FindMarkedLine(TFindDirection direction);
  // Search > Matching Lines (Ctrl+Shift+M): shows or hides the matching-lines pane under the
  // view; File > Save Matching Lines As… is offered while it is shown.
  void ShowMatchingLines(bool shown);
  // File > Save Matching Lines As…: writes the pane's lines into the file the user names; a
  // failure is told in an error box.
  void MenuSaveMatchingClick();
  // F6 and Shift+F6: the focus goes from the view to the pane's list and back, while the pane
  // is shown.
  void SwitchPaneFocus();
  TMatchingPane& MatchingPane() noexcept { return *FMatchingPane; }
  const TMatchingController& Matching() const noexcept { return *FMatching; }
  // Files dropped from the desktop, as file-system paths: one is followed; more are refused
  // with a message and nothing changes.
  void DropFiles(const std::vector<std::string>& paths);

signals:
  // The alerts of a poll are all in; `line` is the last alert's line (LastAlertLine).
  void Alerted(quint64 line);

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
  void ApplyStoredPane();
  [[nodiscard]] TMatchingPaneSettings PaneSettings() const;
  // Gives the pane its stored height, or a third of the room, the view the rest.
  void SizePane();
  void PlaceOuter(const TGeometry& geometry);
  void RefreshStatus();
  void WatchWordsChanged();

  TFormFollowSeams FSeams;
  TMessageBoxes FBoxes;
  std::unique_ptr<Ui::FormFollow> ui;
  TLocalFileSystem FFiles;
  // Before the follower, which must be destroyed first (it stops its running read).
  std::unique_ptr<TWorker> FWorker;
  // Before the follower, which silences it when destroyed.
  std::unique_ptr<TChangeWatch> FChangeWatch;
  TFollower FFollower;
  QTimer FTimerWatch;
  TSettingsLocation FSettings;
  // The outer rectangle asked for at start, until the window manager's frame is known.
  std::optional<TGeometry> FOuterToFit;
  TStatusLine* FStatusLine;  // owned by the window
  TFindBar* FFindBar;        // owned by the window
  bool FViewFollowing = true;
  std::uint64_t FNewLinesBelow = 0;
  std::unique_ptr<TFindController> FFind;
  QSplitter* FSplitter;          // owned by the window
  TMatchingPane* FMatchingPane;  // owned by the window
  std::unique_ptr<TMatchingController> FMatching;
  // The pane's settings as read at start: they are written on close only when they changed.
  TMatchingPaneSettings FStoredPane;
  int FPaneHeight = 0;  // the pane's height when last shown; 0 before
  bool FSizePaneOnShow = false;
  std::unique_ptr<TEncodingMenu> FEncodingMenu;
  std::unique_ptr<TWatchWordsForm> FWatchWordsForm;
  // After the watch-words window, which it tells of alerts.
  std::unique_ptr<TAlertDispatcher> FAlerts;
};

// The file-system paths of a drop, or nullopt unless it carries only local files or folders.
[[nodiscard]] std::optional<std::vector<std::string>> LocalDropPaths(const QMimeData& data);

}  // namespace quorv
