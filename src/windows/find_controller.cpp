/*
 * Builds a search request from the lines indexed so far and either the bar's text or the active
 * matcher, and hands it to one TFinder whose callback ends in FindDone. FindDone checks that the
 * file is still the same and that the place still lies in a line before it selects it and tells
 * the outcome. FFound keeps the last text match with the selection made for it, from which
 * FindStart goes on. Both kinds of search share the finder, so starting one replaces the other.
 */
#include "windows/find_controller.h"

#include <utility>
#include <vector>

#include "layout/display_text.h"
#include "layout/find_needles.h"
#include "windows/find_bar.h"
#include "windows/log_view.h"
#include "windows/status_line.h"
#include "windows/window_messages.h"

namespace quorv {
namespace {

constexpr int KStatusMessageMs = 5000;  // how long the status line tells a marked-line search

}  // namespace

TFindController::TFindController(const TFollower& follower, TLogView& view, TFindBar& bar,
                                 TStatusLine& status, std::unique_ptr<TWorker> worker)
    : FFollower(follower),
      FView(view),
      FBar(bar),
      FStatus(status),
      FWorker(std::move(worker)),
      FFinder(*FWorker) {
  connect(&FBar, &TFindBar::FindRequested, this, &TFindController::Find);
  connect(&FBar, &TFindBar::TextChanged, this, &TFindController::ShowFoundMarks);
  connect(&FBar, &TFindBar::Closed, this, &TFindController::Close);
}

void TFindController::Open() {
  FBar.Open();
  ShowFoundMarks();
}

// Runs on the bar's Closed signal, after the bar has hidden itself. FFound is kept, so a later
// find next can still go on from the selected match.
void TFindController::Close() {
  FFinder.Cancel();
  FView.SetFoundText({}, false);
  FView.setFocus();
}

void TFindController::ShowFoundMarks() {
  FView.SetFoundText(
      FBar.isHidden() ? std::vector<TNeedle>() : FindNeedles(FBar.Text(), FView.Encoding()),
      !FBar.MatchCase());
}

void TFindController::Find(TFindDirection direction) {
  FBar.show();
  const TEncodingChoice encoding = FView.Encoding();
  std::vector<TNeedle> needles = FindNeedles(FBar.Text(), encoding);
  // With nothing to look for, the request just opens the bar for typing.
  if (FBar.Text().isEmpty()) {
    FBar.Open();
    return;
  }
  if (needles.empty()) {  // the chosen encoding has no bytes for the text
    // An earlier search must not report over the message set next.
    FFinder.Cancel();
    FBar.ShowMessage(QString::fromUtf8(KNotFoundMessage));
    return;
  }
  const TFileLines& lines = FFollower.Lines();
  TFindRequest request;
  request.File = lines.File();
  // Fixes the range now: lines indexed while the search runs are outside it.
  request.End = lines.Index().End();
  request.From = FindStart(direction);
  request.Direction = direction;
  request.Needles = std::move(needles);
  request.IgnoreAsciiCase = !FBar.MatchCase();
  if (encoding) request.StartsChar = CharStartTest(*encoding);
  // Shown before the search starts, so that an outcome that comes at once is not overwritten.
  FBar.ShowMessage(QString::fromUtf8(KSearchingMessage));
  // The bar may have been hidden until now, with its marks cleared.
  ShowFoundMarks();
  FFinder.Find(std::move(request),
               [this, direction, searched = lines.File()](const TFindResult& result) {
                 FindDone(result, direction, TSought::Text, searched);
               });
}

void TFindController::FindMarkedLine(TFindDirection direction) {
  std::shared_ptr<const TRuleMatcher> rules = FFollower.ActiveMatcher();
  if (!rules) {
    Say(TSought::MarkedLine, QString::fromUtf8(KNoMarkedLineMessage));
    return;
  }
  const TFileLines& lines = FFollower.Lines();
  const std::size_t caretLine = FView.CaretPosition().Line;
  // From the start of the line after the caret's, or back from the start of the caret's.
  const std::size_t line = direction == TFindDirection::Forward ? caretLine + 1 : caretLine;
  TFindRequest request;
  request.File = lines.File();
  request.End = lines.Index().End();
  request.From = line < lines.Count() ? lines.Index().Range(line).Start : request.End;
  request.Direction = direction;
  request.Rules = std::move(rules);
  // This search replaces a find under way, which then says nothing more.
  if (FFinder.Running()) FBar.ShowMessage(QString());
  FFinder.Find(std::move(request),
               [this, direction, searched = lines.File()](const TFindResult& result) {
                 FindDone(result, direction, TSought::MarkedLine, searched);
               });
}

void TFindController::Say(TSought sought, const QString& message) {
  if (sought == TSought::Text) {
    FBar.ShowMessage(message);
  } else if (message.isEmpty()) {
    FStatus.clearMessage();
  } else {
    FStatus.showMessage(message, KStatusMessageMs);
  }
}

// While the selection is exactly the last match, say bytes 120 to 125, forward goes on from 125
// and backward from 120. Once the caret or the anchor has moved, both start at the beginning of
// the caret's line.
std::uint64_t TFindController::FindStart(TFindDirection direction) const {
  if (FFound && FView.AnchorPosition() == FFound->Anchor &&
      FView.CaretPosition() == FFound->Caret) {
    return direction == TFindDirection::Forward ? FFound->End : FFound->Start;
  }
  const TFileLines& lines = FFollower.Lines();
  const std::size_t line = FView.CaretPosition().Line;
  return line < lines.Count() ? lines.Index().Range(line).Start : lines.Index().End();
}

void TFindController::FindDone(const TFindResult& result, TFindDirection direction, TSought sought,
                               const std::shared_ptr<TOpenFile>& searched) {
  const TFileLines& lines = FFollower.Lines();
  if (lines.File() != searched) {
    // Another file was loaded meanwhile: search it instead.
    if (sought == TSought::Text) {
      Find(direction);
    } else {
      FindMarkedLine(direction);
    }
    return;
  }
  const QString notFound =
      QString::fromUtf8(sought == TSought::Text ? KNotFoundMessage : KNoMarkedLineMessage);
  switch (result.Outcome) {
    case TFindResult::TOutcome::Cancelled:
      return;
    case TFindResult::TOutcome::Failed:
      Say(sought, DecodeForDisplay(KUnknownFileMessage));
      return;
    case TFindResult::TOutcome::NotFound:
      Say(sought, notFound);
      return;
    case TFindResult::TOutcome::Found:
      break;
  }
  // The index may have changed while the search ran, so the match must still lie wholly within one
  // of its lines.
  const std::size_t line = lines.Index().LineEndingAfter(result.Offset);
  const std::uint64_t end = result.Offset + result.Length;
  if (line >= lines.Count() || lines.Index().Range(line).Start > result.Offset ||
      lines.Index().Range(line).End < end) {
    Say(sought, notFound);  // the file changed meanwhile
    return;
  }
  // SelectBytes takes offsets within the line: a match of 5 bytes at 120 in a line that starts at
  // 100 becomes 20 to 25.
  const std::uint64_t lineStart = lines.Index().Range(line).Start;
  FView.SelectBytes(line, result.Offset - lineStart, end - lineStart);
  if (sought == TSought::Text) {
    // Read back after SelectBytes, so that FindStart compares with the selection the view really
    // made. A marked-line search leaves FFound alone.
    FFound = TFoundPlace{result.Offset, end, FView.AnchorPosition(), FView.CaretPosition()};
  }
  const char* wrapped =
      direction == TFindDirection::Forward ? KWrappedToTopMessage : KWrappedToBottomMessage;
  Say(sought, result.Wrapped ? QString::fromUtf8(wrapped) : QString());
}

}  // namespace quorv
