#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include "follower/follower.h"
#include "watch/alert_pacer.h"
#include "windows/desktop_notifier.h"

class QWidget;

namespace quorv {

class TCommandRunner;
class TLogView;
class TWatchWordsForm;

// What alerts reach beyond the program's windows; tests replace them.
struct TAlertSeams {
  // The local time stamped on an alert; it also paces rolled-up alerts and silences.
  std::function<QDateTime()> Now;
  // Where alerts are told to the desktop, made at the first alert; null: the desktop's
  // notification service.
  std::function<std::unique_ptr<TNotifier>()> MakeNotifier;
  // Asks the desktop to draw the user's attention to the window.
  std::function<void(QWidget&)> AskAttention;
  // Plays the desktop's event sound; null: PlayEventSound.
  std::function<void()> PlaySound;
  // A rule's Command as the program and its arguments; null: no command is run.
  std::function<std::vector<std::string>(const std::string& command)> CommandArgs;
};

// Takes the follower's alerts and does what each entry of the active list asks, paced by a
// TAlertPacer (rolled-up storms, noticed silences):
// - an alert of kind `window` brings the watch-words window up with the time at once; `notify`
//   and `window` ask for attention and tell one notice on the desktop per poll, once the poll's
//   alerts are all in (the event loop's next turn), naming the entry of the last of them with
//   the start of its line; the view marks that line while it still shows it; the watch-words
//   list selects the entry of the last `window` alert; `mark` raises nothing;
// - a match rolled into an alert under way raises nothing: it replaces the notice with the
//   alert's count; every rolled-up count is told by RuleAlertChanged;
// - whatever the kind, Sound plays the event sound once per poll and Command runs once per
//   alert, rolled up or not, with the matched line and a line end on its input (at most one
//   instance of a rule's command at a time; its failures are told by StatusChanged);
// - a silence comes due on a single-shot timer and alerts as its rule's kind says.
// Every reference must outlive this.
class TAlertDispatcher final : public QObject {
  Q_OBJECT

public:
  TAlertDispatcher(const TFollower& follower, TWatchWordsForm& watchWords, TLogView& view,
                   QWidget& window, TAlertSeams seams);
  ~TAlertDispatcher() override;

  // One alert of the poll under way, in the follower's lines as they are now.
  void Raise(const TAlert& alert);
  // The view was given other lines: the last alert's line no longer counts among them.
  void LinesReplaced() noexcept { FLastLine.reset(); }
  // The line of the last alert, among the lines the view shows; nullopt before the first alert
  // and after the view is given other lines.
  std::optional<std::size_t> LastAlertLine() const noexcept { return FLastLine; }

  // The follower's active list changed: alerts under way and silences start afresh.
  void WatchListChanged();
  // The follower's state changed: silences are watched while it loads or follows a file.
  void FollowStateChanged();
  // The silence timer's time came: tells the silences due now and waits for the next.
  void TimerQuietTimer();

  // When the nearest silence is due; nullopt when none is watched.
  std::optional<QDateTime> QuietCheck() const;
  // The last failure of a rule's command, naming the rule, until that command next succeeds;
  // empty when none.
  const QString& CommandFailure() const noexcept { return FCommandFailure; }
  const QTimer& QuietTimer() const noexcept { return FQuietTimer; }

signals:
  // The alerts of a poll are all in; `line` is the last alert's line (LastAlertLine).
  void Alerted(quint64 line);
  // Entry `rule`'s alert changed: `text` tells its rolled-up count or its silence.
  void RuleAlertChanged(std::size_t rule, QString text);
  // QuietCheck or CommandFailure changed.
  void StatusChanged();

private:
  // The alerts of the poll under way.
  struct TBatch {
    bool Pending = false;   // Finish is to come
    std::size_t Count = 0;  // matches that notify, rolled up or not
    bool Started = false;   // an alert that notifies began: attention is asked
    bool Sound = false;
    std::optional<TAlert> Last;             // the last match that notifies
    std::optional<std::string> WindowName;  // the entry of the last `window` alert
    std::vector<std::size_t> RolledUp;      // entries whose rolled-up count changed
    const TLineSource* Lines = nullptr;     // the lines its line number counts in
  };

  void Finish();
  void NoticeSilence(std::size_t rule, const QDateTime& now);
  void RunCommand(const TWatchRule& rule, std::optional<std::size_t> line);
  void Notify(const TNotice& notice);
  void PlaySound();
  QString RolledUpText(std::size_t rule) const;
  void ArmQuietTimer();
  TPaceTime PaceTime(const QDateTime& when) const;

  const TFollower& FFollower;
  TWatchWordsForm& FWatchWords;
  TLogView& FView;
  QWidget& FWindow;
  TAlertSeams FSeams;
  TBatch FBatch;
  std::optional<std::size_t> FLastLine;
  std::unique_ptr<TNotifier> FNotifier;
  TAlertPacer FPacer;
  // The count and start of each entry's rolled-up alert, as the pacer told them last.
  std::vector<TPacedMatch> FRolled;
  std::optional<TQuietDeadline> FQuietDue;
  QTimer FQuietTimer;
  // The runners of the rules' commands by rule name, kept across changes of the list so that
  // a command still running is neither killed nor started twice.
  std::map<std::string, std::unique_ptr<TCommandRunner>> FRunners;
  QString FCommandFailure;
  std::string FFailedRule;
};

}  // namespace quorv
