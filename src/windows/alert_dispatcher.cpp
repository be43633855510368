/*
 * Turns matches and silences into windows, notifications, sounds and commands. Raise takes one
 * match at a time and gathers it in FBatch; the first match queues Finish, which runs from the
 * event loop and gives the batch at most one sound, one notification and one attention request,
 * while commands start in Raise itself. Silences go another way: FPacer holds their deadlines, a
 * single-shot timer waits for the nearest, and NoticeSilence tells each one due. FPacer and
 * FRolled are indexed like the follower's watch list, so WatchListChanged has to run whenever that
 * list changes.
 */
#include "windows/alert_dispatcher.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include <QFile>
#include <QLocale>
#include <QWidget>

#include "layout/alert_notice.h"
#include "windows/command_runner.h"
#include "windows/event_sound.h"
#include "windows/log_view.h"
#include "windows/watch_words_form.h"
#include "windows/window_messages.h"

namespace quorv {
namespace {

// The longest the silence timer waits at once: a deadline further off is waited for in steps.
constexpr std::chrono::milliseconds KLongestQuietWait = std::chrono::hours(1);

QString Decoded(const std::string& bytes) {
  return QFile::decodeName(QByteArray::fromStdString(bytes));
}

}  // namespace

TAlertDispatcher::TAlertDispatcher(const TFollower& follower, TWatchWordsForm& watchWords,
                                   TLogView& view, QWidget& window, TAlertSeams seams)
    : FFollower(follower),
      FWatchWords(watchWords),
      FView(view),
      FWindow(window),
      FSeams(std::move(seams)) {
  FQuietTimer.setSingleShot(true);
  connect(&FQuietTimer, &QTimer::timeout, this, &TAlertDispatcher::TimerQuietTimer);
  WatchListChanged();
  FollowStateChanged();
}

TAlertDispatcher::~TAlertDispatcher() = default;

TPaceTime TAlertDispatcher::PaceTime(const QDateTime& when) const {
  return TPaceTime(std::chrono::milliseconds(when.toMSecsSinceEpoch()));
}

void TAlertDispatcher::Raise(const TAlert& alert) {
  const QDateTime now = FSeams.Now();
  // Only the first match of a batch finds Pending false and queues Finish, whose reset of FBatch
  // lets the next batch queue it again.
  if (!std::exchange(FBatch.Pending, true)) {
    QMetaObject::invokeMethod(
        this, [this] { Finish(); }, Qt::QueuedConnection);
  }
  const TWatchList& list = FFollower.WatchList();
  // An index outside the list leaves `rule` null: the alert is then treated as a Window one,
  // without rollup, sound or command.
  const TWatchRule* rule = alert.Rule < list.size() ? &list[alert.Rule] : nullptr;
  const TPacedMatch paced = FPacer.Matched(alert.Rule, PaceTime(now));
  // A silence's deadline moved: Finish sets the timer again.
  if (paced.Kind == TPacedMatch::TKind::Silent) return;
  if (rule && rule->Rollup > 0 && alert.Rule < FRolled.size()) {
    FRolled[alert.Rule] = paced;
    if (std::find(FBatch.RolledUp.begin(), FBatch.RolledUp.end(), alert.Rule) ==
        FBatch.RolledUp.end()) {
      FBatch.RolledUp.push_back(alert.Rule);
    }
  }
  const TAlertKind kind = rule ? rule->Alert : TAlertKind::Window;
  // Counted before the return for Joins, so the notice covers joined matches too; what follows
  // that return happens only when an alert starts.
  if (kind != TAlertKind::Mark) {
    ++FBatch.Count;
    FBatch.Last = alert;
    // Kept for its address alone: Finish compares it and does not read through it.
    FBatch.Lines = &FFollower.Lines();
  }
  if (paced.Kind == TPacedMatch::TKind::Joins) return;
  if (kind == TAlertKind::Window) {
    FWatchWords.RaiseAlert(now);
    if (rule) {
      FBatch.WindowName = ShownName(*rule);
    } else {
      FBatch.WindowName.reset();
    }
  }
  FBatch.Started = FBatch.Started || kind != TAlertKind::Mark;
  if (rule) {
    FBatch.Sound = FBatch.Sound || rule->Sound;
    RunCommand(*rule, alert.Line);
  }
}

void TAlertDispatcher::Finish() {
  // Taken out and reset first, so a match raised during the calls below opens a new batch instead
  // of changing this one.
  const TBatch alerts = std::exchange(FBatch, {});
  ArmQuietTimer();
  if (alerts.Sound) PlaySound();
  for (const std::size_t rule : alerts.RolledUp) emit RuleAlertChanged(rule, RolledUpText(rule));
  // Last is empty when the batch held only silent or Mark matches. Sound and rollup counts come
  // earlier because a Mark rule can have them too.
  if (!alerts.Last) return;
  if (alerts.Started) {
    FWatchWords.SelectPhrase(alerts.WindowName);
    FSeams.AskAttention(FWindow);
  }
  const TAlert& last = *alerts.Last;
  const TWatchList& list = FFollower.WatchList();
  const std::string name = last.Rule < list.size() ? ShownName(list[last.Rule]) : std::string();
  // The line counts among the lines shown unless other lines came meanwhile.
  const TLineSource& lines = FFollower.Lines();
  const bool lineShown = alerts.Lines == &lines && last.Line < lines.Count();
  const QString lineText =
      lineShown ? NoticeLineText(lines, last.Line, FView.Encoding()) : QString();
  const bool rolledUp =
      std::find(alerts.RolledUp.begin(), alerts.RolledUp.end(), last.Rule) != alerts.RolledUp.end();
  // For a rolled-up rule the line added below gives the count of the whole alert, which may span
  // several batches, so this batch's own count is not passed.
  TNotice notice = AlertNotice(name, FFollower.FilePath(), lineText, rolledUp ? 1 : alerts.Count);
  if (rolledUp) notice.Body += QLatin1Char('\n') + RolledUpText(last.Rule);
  Notify(notice);
  if (lineShown) {
    FLastLine = last.Line;
    FView.MarkAlertLine(FLastLine);
    emit Alerted(last.Line);
  }
}

// `rule` must be a valid index of both FRolled and the watch list; neither is checked here.
QString TAlertDispatcher::RolledUpText(std::size_t rule) const {
  const TPacedMatch& rolled = FRolled[rule];
  return RollupText(ShownName(FFollower.WatchList()[rule]), rolled.Count,
                    QDateTime::fromMSecsSinceEpoch(rolled.Since.time_since_epoch().count()),
                    QLocale());
}

void TAlertDispatcher::PlaySound() {
  if (FSeams.PlaySound) {
    FSeams.PlaySound();
  } else {
    PlayEventSound();
  }
}

void TAlertDispatcher::Notify(const TNotice& notice) {
  // Made at the first notice and kept for the later ones.
  if (!FNotifier) FNotifier = FSeams.MakeNotifier ? FSeams.MakeNotifier() : MakeDesktopNotifier();
  FNotifier->Notify(notice);
}

void TAlertDispatcher::WatchListChanged() {
  const QDateTime now = FSeams.Now();
  FPacer.SetList(FFollower.WatchList(), PaceTime(now));
  FRolled.assign(FFollower.WatchList().size(), {});
  // The poll's counts under way belong to the list before.
  FBatch.RolledUp.clear();
  ArmQuietTimer();
}

void TAlertDispatcher::FollowStateChanged() {
  const TFollowState state = FFollower.State();
  // Loading counts as following, so going from Loading to Following leaves the Quiet clocks
  // running: SetFollowing ignores a state it already has.
  FPacer.SetFollowing(state == TFollowState::Loading || state == TFollowState::Following,
                      PaceTime(FSeams.Now()));
  ArmQuietTimer();
}

void TAlertDispatcher::TimerQuietTimer() {
  const QDateTime now = FSeams.Now();
  // Due may return nothing: a silence 2.5 hours off is waited for in steps of 1 h, 1 h and 30 min,
  // and the first two only set the timer again.
  for (const std::size_t rule : FPacer.Due(PaceTime(now))) NoticeSilence(rule, now);
  ArmQuietTimer();
}

void TAlertDispatcher::NoticeSilence(std::size_t index, const QDateTime& now) {
  const TWatchList& list = FFollower.WatchList();
  if (index >= list.size()) return;
  const TWatchRule& rule = list[index];
  const QString text = QuietText(ShownName(rule), rule.Quiet, rule.Match.empty());
  emit RuleAlertChanged(index, text);
  // A Mark rule's silence is told by the signal alone, before any sound or command.
  if (rule.Alert == TAlertKind::Mark) return;
  if (rule.Alert == TAlertKind::Window) {
    FWatchWords.RaiseAlert(now);
    FWatchWords.SelectPhrase(ShownName(rule));
  }
  FSeams.AskAttention(FWindow);
  if (rule.Sound) PlaySound();
  Notify(AlertNotice(ShownName(rule), FFollower.FilePath(), text, 1));
  RunCommand(rule, std::nullopt);
}

void TAlertDispatcher::RunCommand(const TWatchRule& rule, std::optional<std::size_t> line) {
  if (rule.Command.empty() || !FSeams.CommandArgs) return;
  const std::string& name = ShownName(rule);
  // Runners are kept by shown name, not by index, so one can serve on after the list changes, and
  // its signals are connected just once, when it is made.
  std::unique_ptr<TCommandRunner>& runner = FRunners[name];
  if (!runner) {
    runner = std::make_unique<TCommandRunner>(this);
    runner->setObjectName(Decoded(name));
    // Capturing `name` copies the string, though it is a reference into the rule, so the slot does
    // not depend on the rule still existing.
    connect(runner.get(), &TCommandRunner::Failed, this, [this, name](const QString& reason) {
      FCommandFailure = QString::fromUtf8(KRuleStatusMessage).arg(Decoded(name), reason);
      FFailedRule = name;
      emit StatusChanged();
    });
    connect(runner.get(), &TCommandRunner::Succeeded, this, [this, name] {
      // Only a success of the rule whose failure is shown takes the message away.
      if (FCommandFailure.isEmpty() || FFailedRule != name) return;
      FCommandFailure.clear();
      emit StatusChanged();
    });
  }
  std::vector<TCommandRunner::TVariable> variables{
      {QStringLiteral("QUORV_RULE"), Decoded(name)},
      {QStringLiteral("QUORV_FILE"), Decoded(FFollower.FilePath())}};
  QByteArray input;
  const TLineSource& lines = FFollower.Lines();
  if (line && *line < lines.Count()) {
    variables.emplace_back(QStringLiteral("QUORV_LINE_NUMBER"), QString::number(*line + 1));
    const std::string_view bytes = lines.LineBytes(*line);
    // The bytes are copied, as the view is valid only until the next call on the source.
    input = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())) + '\n';
  }
  runner->Run(FSeams.CommandArgs(rule.Command), input, variables);
}

void TAlertDispatcher::ArmQuietTimer() {
  const std::optional<TQuietDeadline> next = FPacer.NextDeadline();
  if (!next) {
    FQuietTimer.stop();
  } else {
    const auto wait = next->When - PaceTime(FSeams.Now());
    // A deadline already past gives a negative wait, raised to 0 so that the timer fires as soon
    // as the event loop runs.
    FQuietTimer.start(std::clamp<std::chrono::milliseconds>(wait, std::chrono::milliseconds(0),
                                                            KLongestQuietWait));
  }
  // Setting the timer again for the same deadline, as after a capped wait, emits nothing.
  if (next != FQuietDue) {
    FQuietDue = next;
    emit StatusChanged();
  }
}

// Answers from the deadline ArmQuietTimer stored last, the one StatusChanged was emitted for.
std::optional<QDateTime> TAlertDispatcher::QuietCheck() const {
  if (!FQuietDue) return std::nullopt;
  return QDateTime::fromMSecsSinceEpoch(FQuietDue->When.time_since_epoch().count());
}

}  // namespace quorv
