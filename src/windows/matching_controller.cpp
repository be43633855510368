/*
 * Keeps the list of matching lines in step with the followed file, the find bar and the pane's
 * options. A change to what is looked for goes through Rebuild, which makes a new query and starts
 * the list afresh, while appended text goes through LinesChanged and merely extends it. Results
 * come back through ListChanged, and both ways end by building the rows, then updating the header
 * and the current row. FShown gates this work, so a hidden pane holds an empty list.
 */
#include "windows/matching_controller.h"

#include <utility>

#include <QEvent>
#include <QLocale>
#include <QSaveFile>

#include "layout/display_text.h"
#include "layout/find_needles.h"
#include "windows/find_bar.h"
#include "windows/log_view.h"
#include "windows/status_line.h"
#include "windows/window_messages.h"

namespace quorv {

TMatchingController::TMatchingController(const TFollower& follower, TLogView& view, TFindBar& bar,
                                         TMatchingPane& pane, std::unique_ptr<TWorker> worker)
    : FFollower(follower),
      FView(view),
      FBar(bar),
      FPane(pane),
      FWorker(std::move(worker)),
      FLines(*FWorker, [this] { ListChanged(); }),
      FRows(FLines, view) {
  FPane.SetRows(FRows);
  connect(&FPane, &TMatchingPane::OptionsChanged, this, &TMatchingController::QueryChanged);
  connect(&FPane, &TMatchingPane::ContextChanged, this, [this] {
    ShowRows(true);
    FollowCaret();
  });
  // The list may still name a line that the view no longer shows, so the number is checked before
  // the view is moved.
  connect(&FPane, &TMatchingPane::LineChosen, this, [this](quint64 line) {
    if (line < FView.ShownLineCount()) FView.SelectLineCentred(line);
  });
  connect(&FView, &TLogView::CaretMoved, this, &TMatchingController::FollowCaret);
  connect(&FBar, &TFindBar::TextChanged, this, &TMatchingController::FindTextChanged);
  // Showing or hiding the bar changes the query, since Query leaves out the text of a hidden bar.
  FBar.installEventFilter(this);
  ShowHeader();
}

TMatchingController::~TMatchingController() = default;

void TMatchingController::SetShown(bool shown) {
  if (shown == FShown) return;
  // Set before Rebuild, which returns at once while FShown is false.
  FShown = shown;
  if (shown) {
    Rebuild();
    return;
  }
  FLines.Clear();
  // Drops this object's share of the file, so a hidden pane does not keep it alive.
  FFile.reset();
  ShowRows(true);
}

void TMatchingController::LinesReplaced() { Rebuild(); }

void TMatchingController::LinesChanged() {
  if (!FShown) return;
  const TFileLines& lines = FFollower.Lines();
  // Growing is right just for the same file with no less text. If the list reached byte 500 and
  // the index now ends at 300, what was listed no longer holds and the scan starts over.
  if (lines.File() != FFile || lines.Index().End() < FLines.End()) {
    Rebuild();
    return;
  }
  FLines.Grow(lines.Index().End());
  // Context rows reach into the new lines whether or not a scan lists any of them.
  if (FRows.Context() > 0) ListChanged();
}

void TMatchingController::QueryChanged() { Rebuild(); }

void TMatchingController::FindTextChanged() {
  if (FPane.Choice() != TMatchingChoice::Rules) Rebuild();
}

bool TMatchingController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &FBar && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
    FindTextChanged();
  }
  // The event is watched, not consumed: the base returns false, so the bar still handles it.
  return QObject::eventFilter(watched, event);
}

// Colours affect painting and not which lines match, so a repaint is enough and no scan is
// started.
void TMatchingController::SetColours(std::vector<std::optional<std::uint32_t>> colours) {
  FRows.SetColours(std::move(colours));
  FPane.List().viewport()->update();
}

// Rules are left out when just the find text is wanted, and needles when just rules are wanted or
// the bar is hidden or blank. With neither set the query is empty, which ShowHeader reports. The
// needles are made for the view's encoding, so a change of encoding needs a new query.
TLineQuery TMatchingController::Query() const {
  TLineQuery query;
  const TMatchingChoice choice = FPane.Choice();
  if (choice != TMatchingChoice::FindText) query.Rules = FFollower.ActiveMatcher();
  if (choice != TMatchingChoice::Rules && !FBar.isHidden() && !FBar.Text().isEmpty()) {
    const TEncodingChoice encoding = FView.Encoding();
    query.Needles = FindNeedles(FBar.Text(), encoding);
    query.IgnoreAsciiCase = !FBar.MatchCase();
    if (encoding) query.StartsChar = CharStartTest(*encoding);
  }
  query.Inverse = FPane.Inverse();
  return query;
}

void TMatchingController::Rebuild() {
  if (!FShown) return;
  const TFileLines& lines = FFollower.Lines();
  // Remembered so that LinesChanged can tell growth of this file from a switch to another one.
  FFile = lines.File();
  // FLines may call ListChanged while it is being rebuilt. The flag drops such calls, as they
  // would show the rows as grown when they must be reset, which is done just below.
  FRebuilding = true;
  FLines.Rebuild(FFile, lines.Index().End(), Query());
  FRebuilding = false;
  ShowRows(true);
  ShowHeader();
  FollowCaret();
}

void TMatchingController::ListChanged() {
  if (FRebuilding) return;
  ShowRows(false);
  ShowHeader();
  FollowCaret();
}

void TMatchingController::ShowRows(bool reset) {
  // The rows must be built before the list is told, because RowsChanged reads their new count for
  // its scroll range.
  FRows.Build();
  FPane.List().RowsChanged(reset);
}

// The first state that applies wins: nothing to look for, a failed scan, a scan under way with its
// percentage, then the full counts.
void TMatchingController::ShowHeader() {
  if (FLines.Query().Empty()) {
    FPane.SetHeader(QString::fromUtf8(KMatchingNothingMessage));
    return;
  }
  if (FLines.Failed()) {
    FPane.SetHeader(DecodeForDisplay(KUnknownFileMessage));
    return;
  }
  const QLocale locale;
  QString text = Counted(FLines.Count(), KMatchingLinesNoun, locale);
  if (FLines.Filling()) {
    const std::uint64_t end = FLines.End();
    // An empty range counts as complete, which also avoids dividing by zero; 250 of 1000 bytes
    // gives 25.
    const std::uint64_t percent = end == 0 ? 100 : FLines.Done() * 100 / end;
    FPane.SetHeader(QString::fromUtf8(KMatchingFillingMessage).arg(text, QString::number(percent)));
    return;
  }
  const std::vector<std::uint64_t> counts = FLines.Counts();
  const TWatchList& list = FFollower.WatchList();
  for (std::size_t entry = 0; entry < counts.size(); ++entry) {
    if (counts[entry] == 0) continue;
    // The last count belongs to the find text and those before it to watch-list entries by index:
    // of three counts, 0 and 1 are entries and 2 is the find text.
    const bool findText = entry + 1 == counts.size();
    if (!findText && entry >= list.size()) continue;
    const QString name = findText ? QString::fromUtf8(KMatchingFindTextName)
                                  : DecodeForDisplay(ShownName(list[entry]));
    // In one pass: a name may hold "%2" itself.
    text += QStringLiteral(", ") +
            QString::fromUtf8(KMatchingCountMessage)
                .arg(name, locale.toString(static_cast<qulonglong>(counts[entry])));
  }
  FPane.SetHeader(text);
}

void TMatchingController::FollowCaret() {
  if (!FShown) return;
  // A caret between two listed lines marks the row before it. SetCurrentRow does not scroll, so
  // moving the caret leaves the pane's position alone.
  FPane.List().SetCurrentRow(FRows.Rows().RowAtOrBefore(FView.CaretPosition().Line));
}

// QSaveFile writes to a temporary file and puts it in place on commit, so each early return leaves
// an existing file at `path` as it was.
std::optional<QString> TMatchingController::Save(const QString& path) const {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  const bool written = ExportRows(FRows.Rows(), FFollower.Lines(), [&file](std::string_view bytes) {
    const auto size = static_cast<qint64>(bytes.size());
    // A short write counts as a failure and makes the export report false.
    return file.write(bytes.data(), size) == size;
  });
  if (!written) {
    // The export can fail with no error on the output file, and then the unknown-file message is
    // given. The reason is read before cancelWriting, which sets an error of its own.
    const QString reason = file.error() != QFileDevice::NoError
                               ? file.errorString()
                               : DecodeForDisplay(KUnknownFileMessage);
    file.cancelWriting();
    return reason;
  }
  if (!file.commit()) return file.errorString();
  return std::nullopt;
}

}  // namespace quorv
