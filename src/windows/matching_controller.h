#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "follower/follower.h"
#include "follower/matching_lines.h"
#include "follower/worker.h"
#include "windows/matching_pane.h"

namespace quorv {

class TFindBar;
class TLogView;

// The matching-lines pane at work: while it is shown it lists the lines of the followed file
// that hold an active rule or the find bar's text (as the pane's options say), scanned on
// `worker` off the window's thread. A new file, another encoding, other rules, find text or
// options list afresh; lines the follower appends are judged as they come, never the text
// before them again. The view's caret line is the pane's current row; choosing a row puts the
// view on its line. While the pane is hidden nothing is scanned. Every reference must outlive
// this.
class TMatchingController final : public QObject {
  Q_OBJECT

public:
  TMatchingController(const TFollower& follower, TLogView& view, TFindBar& bar, TMatchingPane& pane,
                      std::unique_ptr<TWorker> worker);
  ~TMatchingController() override;

  // The pane was shown or hidden.
  void SetShown(bool shown);
  [[nodiscard]] bool Shown() const noexcept { return FShown; }
  // The follower's lines were replaced (another file, a reload), or grew.
  void LinesReplaced();
  void LinesChanged();
  // What is looked for may have changed: the watch list, the find text or the encoding.
  void QueryChanged();
  // Each watch-list entry's colour, as the view is given them.
  void SetColours(std::vector<std::optional<std::uint32_t>> colours);

  // Writes the pane's rows (lines as they stand in the file, "--" between runs) into the file
  // at `path`, replacing it whole; the system's reason when it could not.
  [[nodiscard]] std::optional<QString> Save(const QString& path) const;

  [[nodiscard]] const TMatchingLines& Lines() const noexcept { return FLines; }
  [[nodiscard]] const TMatchingRows& Rows() const noexcept { return FRows; }

protected:
  // The find bar shown or hidden.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  [[nodiscard]] TLineQuery Query() const;
  void FindTextChanged();
  void Rebuild();
  void ListChanged();
  // Builds the rows and shows them: afresh (`reset`), or grown.
  void ShowRows(bool reset);
  void ShowHeader();
  void FollowCaret();

  const TFollower& FFollower;
  TLogView& FView;
  TFindBar& FBar;
  TMatchingPane& FPane;
  std::unique_ptr<TWorker> FWorker;
  TMatchingLines FLines;  // after its worker, which must outlive it
  TMatchingRows FRows;
  std::shared_ptr<TOpenFile> FFile;  // the file the list was built from
  bool FShown = false;
  bool FRebuilding = false;  // within Rebuild: the rows are reset after it
};

}  // namespace quorv
