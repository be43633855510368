#include "windows/alert_dispatcher.h"

#include <utility>

#include <QWidget>

#include "layout/alert_notice.h"
#include "windows/log_view.h"
#include "windows/watch_words_form.h"

namespace quorv {

TAlertDispatcher::TAlertDispatcher(const TFollower& follower, TWatchWordsForm& watchWords,
                                   TLogView& view, QWidget& window, TAlertSeams seams)
    : FFollower(follower),
      FWatchWords(watchWords),
      FView(view),
      FWindow(window),
      FSeams(std::move(seams)) {}

void TAlertDispatcher::Raise(const TAlert& alert) {
  FWatchWords.RaiseAlert(FSeams.Now());
  if (FBatch.Count++ == 0) {
    QMetaObject::invokeMethod(
        this, [this] { Finish(); }, Qt::QueuedConnection);
  }
  FBatch.Last = alert;
  const TWatchList& list = FFollower.WatchList();
  if (alert.Rule < list.size()) {
    FBatch.Phrase = list[alert.Rule].Match;
  } else {
    FBatch.Phrase.reset();
  }
  FBatch.Lines = &FFollower.Lines();
}

void TAlertDispatcher::Finish() {
  const TBatch alerts = std::exchange(FBatch, {});
  FWatchWords.SelectPhrase(alerts.Phrase);
  FSeams.AskAttention(FWindow);
  // The line counts among the lines shown unless other lines came meanwhile.
  const TLineSource& lines = FFollower.Lines();
  const bool lineShown = alerts.Lines == &lines && alerts.Last.Line < lines.Count();
  if (!FNotifier) FNotifier = FSeams.MakeNotifier ? FSeams.MakeNotifier() : MakeDesktopNotifier();
  FNotifier->Notify(
      AlertNotice(alerts.Phrase.value_or(std::string()), FFollower.FilePath(),
                  lineShown ? NoticeLineText(lines, alerts.Last.Line, FView.Encoding()) : QString(),
                  alerts.Count));
  if (lineShown) {
    FLastLine = alerts.Last.Line;
    FView.MarkAlertLine(FLastLine);
    emit Alerted(alerts.Last.Line);
  }
}

}  // namespace quorv
