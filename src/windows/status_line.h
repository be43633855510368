#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include <QDateTime>
#include <QLocale>
#include <QStatusBar>
#include <QString>

#include "follower/follower.h"

class QLabel;

namespace quorv {

struct TCountNoun;

// "1 line", "12,345 lines": the count in the locale's digits with the noun it needs.
[[nodiscard]] QString Counted(std::uint64_t count, const TCountNoun& noun, const QLocale& locale);

// What the main window's status line tells of the follower, the watch list and the view.
struct TStatusFacts {
  TFollowState State = TFollowState::Idle;
  bool Failing = false;
  TLoadProgress Progress;
  bool Notified = true;                 // the file system tells of the followed file's changes
  std::size_t Lines = 0;                // lines held of the followed file
  std::uint64_t Size = 0;               // bytes of it read
  std::size_t Phrases = 0;              // entries of the active watch list
  bool Rules = false;                   // at least one of them is a rule, not a plain phrase
  std::optional<QDateTime> QuietCheck;  // when the nearest silence of a rule is due
  QString CommandFailure;               // the last failure of a rule's command, naming the rule
  bool Following = true;                // the view follows the end of the file
  std::uint64_t NewLinesBelow = 0;      // lines that arrived while it did not
};

// The status line's parts as text; a part that has nothing to tell is empty.
struct TStatusTexts {
  QString State;     // following, waiting, loading with progress, stopped, the failure
  QString Paused;    // while the view does not follow the end
  QString Counts;    // lines and size of the followed file, while it is read
  QString Watching;  // how many phrases or rules are watched, or that watching is off, and
                     // the nearest silence's deadline
  QString Command;   // a rule's command that failed
  bool operator==(const TStatusTexts&) const = default;
};

TStatusTexts StatusTexts(const TStatusFacts& facts, const QLocale& locale);

// The status line under the main window's view: one label per part, each hidden while empty.
// It never takes the focus. Show costs a few short texts, so it may run on every change.
class TStatusLine final : public QStatusBar {
  Q_OBJECT

public:
  explicit TStatusLine(QWidget* parent = nullptr);

  void Show(const TStatusFacts& facts);
  [[nodiscard]] const TStatusTexts& Texts() const noexcept { return FTexts; }

private:
  TStatusTexts FTexts;
  QLabel* FState;
  QLabel* FPaused;
  QLabel* FCounts;
  QLabel* FWatching;
  QLabel* FCommand;
};

}  // namespace quorv
