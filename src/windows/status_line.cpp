/*
 * Turns the facts about the followed file into five texts and shows each in a label of its own.
 * StatusTexts does the wording without touching a widget, leaving a text empty where there is
 * nothing to say. Show compares the outcome with the texts last shown, returns early if they are
 * equal, and otherwise fills the labels and hides those whose text is empty.
 */
#include "windows/status_line.h"

#include <QLabel>

#include "layout/display_text.h"
#include "layout/load_progress.h"
#include "windows/window_messages.h"

namespace quorv {

// Only exactly 1 takes the singular, so 0 reads as plural. The locale groups the digits: 1234
// becomes "1,234" in US English.
QString Counted(std::uint64_t count, const TCountNoun& noun, const QLocale& locale) {
  return locale.toString(static_cast<qulonglong>(count)) + QLatin1Char(' ') +
         QString::fromUtf8(count == 1 ? noun.One : noun.Many);
}

namespace {

QString StateText(const TStatusFacts& facts) {
  switch (facts.State) {
    case TFollowState::Idle:
      return QString::fromUtf8(KNoFileMessage);
    case TFollowState::Pending:
      return QString::fromUtf8(KWaitingMessage);
    case TFollowState::Loading:
      return LoadProgressText(facts.Progress);
    case TFollowState::Following:
      // A file that is followed but failing leaves the switch and gets the same text as a failed
      // one.
      if (!facts.Failing) return QString::fromUtf8(KFollowingMessage);
      break;
    case TFollowState::Failed:
      break;
    case TFollowState::Stopped:
      return QString::fromUtf8(KStoppedMessage);
  }
  return DecodeForDisplay(KUnknownFileMessage);
}

}  // namespace

TStatusTexts StatusTexts(const TStatusFacts& facts, const QLocale& locale) {
  TStatusTexts texts;
  texts.State = StateText(facts);
  // Added only while a file is followed or awaited, and also when following is failing, since the
  // state alone decides here.
  if (!facts.Notified &&
      (facts.State == TFollowState::Following || facts.State == TFollowState::Pending)) {
    texts.State += QStringLiteral(", ") + QLatin1String(KLookingOnceASecondMessage);
  }
  // Facts.Following is the view's flag, apart from the Following state, so a paused text can stand
  // beside any state. Without new lines below, it is the plain message with no count.
  if (!facts.Following) {
    texts.Paused = facts.NewLinesBelow == 0
                       ? QString::fromUtf8(KPausedMessage)
                       : QString::fromUtf8(KPausedBelowMessage)
                             .arg(Counted(facts.NewLinesBelow, KNewLinesBelowNoun, locale));
  }
  // While loading, the line count stands alone; the size joins it once the file is followed. In
  // the other states the text stays empty and its label is hidden.
  if (facts.State == TFollowState::Following || facts.State == TFollowState::Loading) {
    texts.Counts = Counted(facts.Lines, KLinesNoun, locale);
    if (facts.State == TFollowState::Following) {
      texts.Counts +=
          QStringLiteral(", ") + locale.formattedDataSize(static_cast<qint64>(facts.Size));
    }
  }
  texts.Watching =
      facts.Phrases == 0
          ? QString::fromUtf8(KWatchingOffMessage)
          : QString::fromUtf8(KWatchingMessage)
                .arg(Counted(facts.Phrases, facts.Rules ? KRulesNoun : KPhrasesNoun, locale));
  // Joined to whichever text was chosen above, so the time appears even when the count of phrases
  // is zero.
  if (facts.QuietCheck) {
    texts.Watching +=
        QStringLiteral(", ") + QString::fromUtf8(KQuietCheckMessage)
                                   .arg(facts.QuietCheck->toString(QStringLiteral("HH:mm:ss")));
  }
  // Passed on as it is; an empty one hides the last label.
  texts.Command = facts.CommandFailure;
  return texts;
}

TStatusLine::TStatusLine(QWidget* parent)
    : QStatusBar(parent),
      FState(new QLabel(this)),
      FPaused(new QLabel(this)),
      FCounts(new QLabel(this)),
      FWatching(new QLabel(this)),
      FCommand(new QLabel(this)) {
  setObjectName(QStringLiteral("StatusLine"));
  setFocusPolicy(Qt::NoFocus);
  // Pairs each label with the name that serves both as its object name and as its accessible
  // description, so changing one here changes both.
  const struct {
    QLabel* Label;
    const char* Name;
  } parts[] = {{FState, "state"},
               {FPaused, "paused"},
               {FCounts, "lines"},
               {FWatching, "watching"},
               {FCommand, "command"}};
  for (const auto& part : parts) {
    part.Label->setObjectName(QLatin1String(part.Name));
    part.Label->setTextFormat(Qt::PlainText);
    // A screen reader reads the part's text as its name; the description tells which part.
    part.Label->setAccessibleDescription(QLatin1String(part.Name));
    part.Label->setFocusPolicy(Qt::NoFocus);
    // Its own width when there is room; a longer text is cut rather than widening the window,
    // which would not narrow again and would store the wider geometry.
    part.Label->setMinimumWidth(1);
    // Hidden until Show has a text for it.
    part.Label->hide();
  }
  // The stretch gives the state the spare width. The others are permanent widgets, which sit at
  // the right and are not covered by temporary messages.
  addWidget(FState, 1);
  addPermanentWidget(FPaused);
  addPermanentWidget(FCounts);
  addPermanentWidget(FWatching);
  addPermanentWidget(FCommand);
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
  put(FCommand, texts.Command);
}

}  // namespace quorv
