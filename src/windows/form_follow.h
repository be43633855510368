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
#include "windows/desktop_notifier.h"
#include "windows/log_view.h"
#include "windows/message_boxes.h"
#include "windows/open_dialog.h"
#include "windows/window_geometry.h"

class QMenu;
class QMimeData;

namespace Ui {
class FormFollow;
}

namespace quorv {

class TFindBar;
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
};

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
  const TStatusLine& StatusLine() const noexcept { return *FStatusLine; }
  TFindBar& FindBar() noexcept { return *FFindBar; }
  // The line of the last alert, among the lines the view shows; nullopt before the first alert
  // and after the view is given other lines.
  std::optional<std::size_t> LastAlertLine() const noexcept { return FLastAlertLine; }

  // TFollowerWindow
  void SetLines(std::shared_ptr<const TLineSource> lines) override;
  void LinesChanged(std::size_t firstChanged) override;
  void ScrollToEnd() override;
  void SetTimerEnabled(bool enabled) override;
  void UpdateCaption() override;
  void ShowMessage(std::string_view text) override;
  // The watch-words window comes up with the time at once; the rest waits until the poll's
  // alerts are all in (the event loop's next turn): the list selects the phrase of the last
  // alert, this window asks for attention, and one notice on the desktop tells the phrase and
  // the start of its line.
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
  // Search > Find (Ctrl+F): opens the find bar with the focus in it.
  void MenuFindClick();
  // Find next or previous (Enter and Shift+Enter in the find bar, F3 and Shift+F3): searches
  // the whole followed file for the bar's text off the window's thread, from the last place
  // found while the view still selects it, else from the caret's line, wrapping around once;
  // the view selects what is found, the bar says when nothing is or the search wrapped. A new
  // search replaces one under way.
  void Find(TFindDirection direction);
  // Option > Encoding: the view reads the followed file's lines in `choice` from now on, and the
  // settings file remembers it in section "view" (written as soon as the user picks, and not at
  // all while Automatic is picked and no choice was ever stored). A failed write is reported;
  // the choice still holds until the program ends.
  void MenuEncodingClick(TEncodingChoice choice);
  // Search > Next / Previous Marked Line (F8, Shift+F8): the next line after the caret's, or
  // the last before it, that holds an active watch phrase, searched in the whole file off the
  // window's thread and wrapping around once; the view selects the phrase, and the status line
  // says when the search wrapped or found no such line.
  void FindMarkedLine(TFindDirection direction);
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
  void BuildEncodingMenu();
  void ApplyStoredEncoding();
  void CheckEncoding(TEncodingChoice choice);
  void PlaceOuter(const TGeometry& geometry);
  void RefreshStatus();
  void WatchWordsChanged();
  void ShowFoundMarks();
  void FinishAlerts();
  std::uint64_t FindStart(TFindDirection direction) const;
  // What a search looked for: the find bar's text, or a line holding an active phrase.
  enum class TSought { Text, MarkedLine };
  void FindDone(const TFindResult& result, TFindDirection direction, TSought sought,
                const std::shared_ptr<TOpenFile>& searched);
  void Say(TSought sought, const QString& message);

  // The place the last search found, as the view selected it.
  struct TFoundPlace {
    std::uint64_t Start = 0;  // in the file
    std::uint64_t End = 0;
    TTextPosition Anchor;
    TTextPosition Caret;
  };

  // The alerts of the poll under way.
  struct TAlertBatch {
    std::size_t Count = 0;
    TAlert Last;
    std::optional<std::string> Phrase;   // the last alert's phrase
    const TLineSource* Lines = nullptr;  // the lines its line number counts in
  };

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
  std::unique_ptr<TWatchWordsForm> FWatchWordsForm;
  TStatusLine* FStatusLine;  // owned by the window
  bool FViewFollowing = true;
  std::uint64_t FNewLinesBelow = 0;
  TAlertBatch FAlerts;
  std::optional<std::size_t> FLastAlertLine;
  std::unique_ptr<TNotifier> FNotifier;
  QMenu* FMenuEncoding = nullptr;  // owned by the menu bar
  // The encoding name the settings file holds, as it stands; nullopt while it holds none.
  std::optional<std::string> FStoredEncoding;
  TFindBar* FFindBar;  // owned by the window
  std::unique_ptr<TWorker> FFindWorker;
  TFinder FFinder;  // after its worker, which must outlive it
  std::optional<TFoundPlace> FFound;
  // The active watch phrases, as the view marks them and the marked-line search finds them;
  // null while none is active.
  std::shared_ptr<const TPhraseMatcher> FMarkedPhrases;
};

// The file-system paths of a drop, or nullopt unless it carries only local files or folders.
[[nodiscard]] std::optional<std::vector<std::string>> LocalDropPaths(const QMimeData& data);

}  // namespace quorv
