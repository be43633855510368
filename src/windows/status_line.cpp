#include "windows/status_line.h"

#include <QLabel>

#include "windows/display_text.h"
#include "windows/load_progress.h"
#include "windows/window_messages.h"

namespace quorv {
namespace {

// "1 line", "12,345 lines": the count in the locale's digits with the noun it needs.
QString Counted(std::uint64_t count, const char* one, const char* many, const QLocale& locale) {
  return locale.toString(static_cast<qulonglong>(count)) + QLatin1Char(' ') +
         QLatin1String(count == 1 ? one : many);
}

QString StateText(const TStatusFacts& facts) {
  switch (facts.State) {
    case TFollowState::Idle:
      return QStringLiteral("no file");
    case TFollowState::Pending:
      return QStringLiteral("waiting for the file to exist");
    case TFollowState::Loading:
      return LoadProgressText(facts.Progress);
    case TFollowState::Following:
      if (!facts.Failing) return QStringLiteral("following");
      break;
    case TFollowState::Failed:
      break;
    case TFollowState::Stopped:
      return QStringLiteral("stopped");
  }
  return DecodeForDisplay(KUnknownFileMessage);
}

}  // namespace

TStatusTexts StatusTexts(const TStatusFacts& facts, const QLocale& locale) {
  TStatusTexts texts;
  texts.State = StateText(facts);
  if (!facts.Notified &&
      (facts.State == TFollowState::Following || facts.State == TFollowState::Pending)) {
    texts.State += QStringLiteral(", ") + QLatin1String(KLookingOnceASecondMessage);
  }
  if (!facts.Following) {
    texts.Paused = facts.NewLinesBelow == 0
                       ? QStringLiteral("paused")
                       : QStringLiteral("paused: ") + Counted(facts.NewLinesBelow, "new line below",
                                                              "new lines below", locale);
  }
  if (facts.State == TFollowState::Following || facts.State == TFollowState::Loading) {
    texts.Counts = Counted(facts.Lines, "line", "lines", locale);
    if (facts.State == TFollowState::Following) {
      texts.Counts +=
          QStringLiteral(", ") + locale.formattedDataSize(static_cast<qint64>(facts.Size));
    }
  }
  texts.Watching = facts.Phrases == 0 ? QStringLiteral("watching off")
                                      : QStringLiteral("watching ") +
                                            Counted(facts.Phrases, "phrase", "phrases", locale);
  return texts;
}

TStatusLine::TStatusLine(QWidget* parent)
    : QStatusBar(parent),
      FState(new QLabel(this)),
      FPaused(new QLabel(this)),
      FCounts(new QLabel(this)),
      FWatching(new QLabel(this)) {
  setObjectName(QStringLiteral("StatusLine"));
  setFocusPolicy(Qt::NoFocus);
  const struct {
    QLabel* Label;
    const char* Name;
  } parts[] = {{FState, "state"}, {FPaused, "paused"}, {FCounts, "lines"}, {FWatching, "watching"}};
  for (const auto& part : parts) {
    part.Label->setObjectName(QLatin1String(part.Name));
    part.Label->setAccessibleName(QLatin1String(part.Name));
    part.Label->setFocusPolicy(Qt::NoFocus);
    part.Label->setTextFormat(Qt::PlainText);
    // Its own width when there is room; a longer text is cut rather than widening the window,
    // which would not narrow again and would store the wider geometry.
    part.Label->setMinimumWidth(1);
    part.Label->hide();
  }
  addWidget(FState, 1);
  addPermanentWidget(FPaused);
  addPermanentWidget(FCounts);
  addPermanentWidget(FWatching);
}

void TStatusLine::Show(const TStatusFacts& facts) {
  const TStatusTexts texts = StatusTexts(facts, QLocale());
  if (texts == FTexts) return;  // the state's text is never empty, so the first Show shows
  FTexts = texts;
  const auto put = [](QLabel* label, const QString& text) {
    label->setText(text);
    label->setVisible(!text.isEmpty());
  };
  put(FState, texts.State);
  put(FPaused, texts.Paused);
  put(FCounts, texts.Counts);
  put(FWatching, texts.Watching);
}

}  // namespace quorv
