#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "follower/file_search.h"
#include "follower/follower.h"
#include "follower/worker.h"
#include "layout/text_position.h"

namespace quorv {

class TFindBar;
class TLogView;
class TStatusLine;

// Find in the followed file: the find bar's requests, find next and previous, and the search
// for lines holding an active watch phrase. Searches run one at a time on `worker`, off the
// window's thread, a new one replacing one under way; what is found is selected in the view.
// The find bar tells how a text search went, the status line how a marked-line search went.
// Every reference must outlive this.
class TFindController final : public QObject {
  Q_OBJECT

public:
  TFindController(const TFollower& follower, TLogView& view, TFindBar& bar, TStatusLine& status,
                  std::unique_ptr<TWorker> worker);

  // Search > Find: opens the find bar with the focus in it.
  void Open();
  // Find next or previous: searches the whole followed file for the bar's text, from the last
  // place found while the view still selects it, else from the caret's line, wrapping around
  // once; the view selects what is found, the bar says when nothing is or the search wrapped.
  void Find(TFindDirection direction);
  // The next line after the caret's, or the last before it, that holds an active watch phrase,
  // searched in the whole file and wrapping around once; the view selects the phrase, and the
  // status line says when the search wrapped or found no such line.
  void FindMarkedLine(TFindDirection direction);
  // The view marks every place of the bar's text, in the view's encoding, while the bar is
  // open; nothing while it is closed.
  void ShowFoundMarks();

private:
  // What a search looked for: the find bar's text, or a line holding an active phrase.
  enum class TSought { Text, MarkedLine };
  // The place the last text search found, as the view selected it.
  struct TFoundPlace {
    std::uint64_t Start = 0;  // in the file
    std::uint64_t End = 0;
    TTextPosition Anchor;
    TTextPosition Caret;
  };

  void Close();
  std::uint64_t FindStart(TFindDirection direction) const;
  void FindDone(const TFindResult& result, TFindDirection direction, TSought sought,
                const std::shared_ptr<TOpenFile>& searched);
  void Say(TSought sought, const QString& message);

  const TFollower& FFollower;
  TLogView& FView;
  TFindBar& FBar;
  TStatusLine& FStatus;
  std::unique_ptr<TWorker> FWorker;
  TFinder FFinder;  // after its worker, which must outlive it
  std::optional<TFoundPlace> FFound;
};

}  // namespace quorv
