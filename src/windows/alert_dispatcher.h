#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QDateTime>
#include <QObject>

#include "follower/follower.h"
#include "windows/desktop_notifier.h"

class QWidget;

namespace quorv {

class TLogView;
class TWatchWordsForm;

// What alerts reach beyond the program's windows; tests replace them.
struct TAlertSeams {
  // The local time stamped on an alert.
  std::function<QDateTime()> Now;
  // Where alerts are told to the desktop, made at the first alert; null: the desktop's
  // notification service.
  std::function<std::unique_ptr<TNotifier>()> MakeNotifier;
  // Asks the desktop to draw the user's attention to the window.
  std::function<void(QWidget&)> AskAttention;
};

// Takes the follower's alerts and tells them: the watch-words window comes up with the time at
// once; the rest waits until the poll's alerts are all in (the event loop's next turn): the
// watch-words list selects the phrase of the last alert, `window` asks for attention, one
// notice on the desktop tells the phrase and the start of its line, and the view marks that
// line while it still shows it. Every reference must outlive this.
class TAlertDispatcher final : public QObject {
  Q_OBJECT

public:
  TAlertDispatcher(const TFollower& follower, TWatchWordsForm& watchWords, TLogView& view,
                   QWidget& window, TAlertSeams seams);

  // One alert of the poll under way, in the follower's lines as they are now.
  void Raise(const TAlert& alert);
  // The view was given other lines: the last alert's line no longer counts among them.
  void LinesReplaced() noexcept { FLastLine.reset(); }
  // The line of the last alert, among the lines the view shows; nullopt before the first alert
  // and after the view is given other lines.
  std::optional<std::size_t> LastAlertLine() const noexcept { return FLastLine; }

signals:
  // The alerts of a poll are all in; `line` is the last alert's line (LastAlertLine).
  void Alerted(quint64 line);

private:
  void Finish();

  // The alerts of the poll under way.
  struct TBatch {
    std::size_t Count = 0;
    TAlert Last;
    std::optional<std::string> Phrase;   // the last alert's phrase
    const TLineSource* Lines = nullptr;  // the lines its line number counts in
  };

  const TFollower& FFollower;
  TWatchWordsForm& FWatchWords;
  TLogView& FView;
  QWidget& FWindow;
  TAlertSeams FSeams;
  TBatch FBatch;
  std::optional<std::size_t> FLastLine;
  std::unique_ptr<TNotifier> FNotifier;
};

}  // namespace quorv
