/*
 * Keeps a view in step with a file that grows, shrinks or is replaced. Polls and change notices
 * meet in one look at the path, which either does nothing, loads the file whole or reads what was
 * added. Reads run as jobs on the worker, and FRunning holds the current one; a wake from another
 * job is dropped. When a read ends, its lines are spliced in, the size, tail, scanner and tally
 * for the next read are stored, and the window is told, alerts last.
 */
#include "follower/follower.h"

#include <algorithm>
#include <utility>

namespace quorv {
namespace {

// Lines of `lines` that have their line end: a later read starts after them.
std::size_t FinishedCount(const TFileLines& lines) noexcept {
  // With three lines and the last unfinished this gives 2, the line that later bytes may lengthen;
  // with all three ended it gives 3, the first line to come.
  return lines.Count() - (lines.LastLineOpen() ? 1 : 0);
}

}  // namespace

TFollower::TFollower(TFollowerWindow& window, const TFileSystem& files, TWorker& worker,
                     TChangeWatch* changes)
    : FWindow(window),
      FFiles(files),
      FWorker(worker),
      FChanges(changes),
      FLines(std::make_shared<TFileLines>()) {}

TFollower::~TFollower() {
  // The watch's callback captures this follower, so it is replaced by an empty one before the
  // members go.
  if (FChanges) FChanges->Watch({}, {});
  CancelRead();
}

// Loading, Failed and Idle leave the timer alone, so a load keeps the setting it began with and
// LoadFailed can still tell from it which state comes next.
void TFollower::Enter(TFollowState next) {
  FState = next;
  switch (next) {
    case TFollowState::Pending:
    case TFollowState::Following:
      SetTimer(true);
      FWindow.UpdateCaption();
      break;
    case TFollowState::Stopped:
      SetTimer(false);
      break;
    case TFollowState::Idle:
    case TFollowState::Loading:
    case TFollowState::Failed:
      break;
  }
  if (next != TFollowState::Loading) FProgress = {};
  FWindow.StatusChanged();
}

void TFollower::SetTimer(bool enabled) {
  FTimerEnabled = enabled;
  FWindow.SetTimerEnabled(enabled);
}

void TFollower::SetWatchList(TWatchList list) {
  FWatchList = std::move(list);
  auto matcher = std::make_shared<const TRuleMatcher>(FWatchList);
  // This also drops the scanner and the unfinished line's state, which belong to the old entries.
  // A read already running keeps its own matcher, and TakeBackMatching refuses what it returns.
  FMatching = {};
  if (!matcher->Empty()) FMatching.Matcher = std::move(matcher);
  // The text was tallied by other entries: a reload counts as a new log.
  FTally.Clear();
  FTallied.reset();
}

void TFollower::ClearWatchList() { SetWatchList({}); }

void TFollower::BeginOpen() {
  CancelRead();
  FLines = std::make_shared<TFileLines>();
  FMatching.Open.reset();
  Enter(TFollowState::Stopped);
}

void TFollower::OpenFile(std::string path) {
  FFilePath = std::move(path);
  // The user chose this file: a failure to read it is news, whatever failed before.
  FFailing = false;
  WatchChanges();
  LoadFile(FFilePath);
}

void TFollower::WatchChanges() {
  const bool notified = FChanges && FChanges->Watch(FFilePath, [this] { ChangeNoticed(); });
  if (notified == FNotified) return;
  FNotified = notified;
  FWindow.StatusChanged();
}

void TFollower::ChangeNoticed() {
  if (FRunning) {
    // However many notices arrive during a read, they leave one flag and so one look.
    FChangedMeanwhile = true;
    return;
  }
  PollTick();
}

void TFollower::LookIfChangedMeanwhile() {
  if (FRunning || !FChangedMeanwhile) return;
  // Cleared before the poll, because the poll may start a read during which new notices set it
  // again.
  FChangedMeanwhile = false;
  PollTick();
}

void TFollower::LoadFile(const std::string& path) { Load(path, false); }

// `match` is false for a file the user chose and true for loads a poll starts, whose lines can
// raise alerts.
void TFollower::Load(const std::string& path, bool match) {
  CancelRead();
  const std::shared_ptr<TOpenFile> file = FFiles.Exists(path) ? FFiles.Open(path) : nullptr;
  // A file gone between the look and the open (a rotation renamed it) is missing as well.
  if (!file && !FFiles.Exists(path)) {
    Enter(TFollowState::Pending);
    return;
  }
  // Measured on the opened file rather than the path, so size and identity belong to the very file
  // that is read even if the path is renamed meanwhile.
  const std::optional<TFileProbe> probe = file ? file->Probe() : std::nullopt;
  if (!probe) {
    LoadFailed();
    return;
  }
  FLines = std::make_shared<TFileLines>(file);
  FMatching.Open.reset();
  TReadJob::TRequest request;
  request.File = file;
  request.To = probe->Size;
  request.ShowProgress = true;
  if (match) request.Matching = LendMatching();
  AskTally(request, false);
  // Set before Enter, which reports the status and clears the progress for every state but
  // Loading.
  FProgress = {0, probe->Size};
  Enter(TFollowState::Loading);
  Start(TReadKind::Load, FLines, *probe, std::move(request));
}

void TFollower::LoadFailed() {
  FLines = std::make_shared<TFileLines>();
  ReadFailed();
  // With the timer on, Failed makes each poll load again, while FFailing keeps the message from
  // repeating. With it off no poll would come, so the state is Stopped.
  Enter(FTimerEnabled ? TFollowState::Failed : TFollowState::Stopped);
}

void TFollower::ReadFailed() {
  if (FFailing) return;
  FFailing = true;
  FWindow.ShowMessage(KUnknownFileMessage);
  FWindow.StatusChanged();
}

TFollower::TLook TFollower::Look() const {
  if (FRunning) return {TPollFinding::Busy, {}};
  switch (FState) {
    case TFollowState::Idle:
    case TFollowState::Loading:
    case TFollowState::Stopped:
      return {TPollFinding::Waiting, {}};
    case TFollowState::Pending:
      return {FFiles.Exists(FFilePath) ? TPollFinding::Appeared : TPollFinding::Absent, {}};
    case TFollowState::Failed:
      return {TPollFinding::Retry, {}};
    case TFollowState::Following:
      break;
  }
  const std::optional<TFileProbe> probe = FFiles.Probe(FFilePath);
  if (!probe) return {TPollFinding::Gone, {}};
  const auto found = [&probe](TPollFinding finding) { return TLook{finding, *probe}; };
  // Identity comes before size: another file of exactly the old size would otherwise pass as
  // unchanged.
  if (FIdentity && probe->Identity != *FIdentity) return found(TPollFinding::Replaced);
  // With a last size of 100, a probe of 100 is Unchanged, 40 is Shrunk and 130 goes on to the
  // check of the tail.
  if (probe->Size == FLastSize) return found(TPollFinding::Unchanged);
  if (probe->Size < FLastSize) return found(TPollFinding::Shrunk);
  // What stands before the last size is unknown (a read ended short): read it whole.
  if (!FTail.Known) return found(TPollFinding::Replaced);
  return found(TPollFinding::Grown);
}

void TFollower::PollTick() {
  const TLook look = Look();
  switch (look.Finding) {
    case TPollFinding::Busy:
    case TPollFinding::Waiting:
    case TPollFinding::Absent:
    case TPollFinding::Gone:
    case TPollFinding::Unchanged:
      return;
    case TPollFinding::Appeared:
    case TPollFinding::Retry:
    case TPollFinding::Shrunk:
    case TPollFinding::Replaced:
      Load(FFilePath, true);
      return;
    case TPollFinding::Grown:
      ReadGrowth(look.Probe.Size);
      return;
  }
}

// Reads on from the file already open, not from the path. FIdentity has a value here because Grown
// is found only while Following, a state entered only by FinishLoad, which sets it.
void TFollower::ReadGrowth(std::uint64_t newSize) {
  TReadJob::TRequest request;
  request.File = FLines->File();
  request.Lines = FLines->Index().Continuation();
  request.To = newSize;
  request.Tail = FTail.Bytes;
  request.Matching = LendMatching();
  AskTally(request, true);
  Start(TReadKind::Growth, FLines, TFileProbe{newSize, *FIdentity}, std::move(request));
}

void TFollower::Start(TReadKind kind, std::shared_ptr<TFileLines> lines, const TFileProbe& probe,
                      TReadJob::TRequest request) {
  // Copied first, since the request is moved into the job on the next line.
  std::shared_ptr<const TRuleMatcher> tallied = request.Tally;
  auto job = std::make_shared<TReadJob>(std::move(request));
  FRunning = TRunning{kind, job, std::move(lines), probe, std::move(tallied)};
  // The task and the wake share ownership of the job, so a cancelled job lives on until the worker
  // is done with it.
  FWorker.Run([job](const TWorker::TWake& wake) { job->Run(wake); },
              FWakeGuard.Bind([this, job] { ReadWoken(job); }));
}

// A scanner lent to the cancelled read is not taken back; the next LendMatching builds a new one.
void TFollower::CancelRead() {
  if (!FRunning) return;
  FRunning->Job->Cancel();
  FRunning.reset();
  FProgress = {};
}

void TFollower::ReadWoken(const std::shared_ptr<TReadJob>& job) {
  if (!FRunning || FRunning->Job != job) return;  // cancelled: its results are dropped
  // The result first: once it is there, the progress taken after it holds every line.
  std::optional<TReadJob::TResult> result = job->TakeResult();
  TReadJob::TProgress progress = job->TakeProgress();
  TRunning& running = *FRunning;
  if (!result) {
    // Growth is shown only once its read has ended; only a load shows its lines piece by piece.
    if (running.Kind != TReadKind::Load) return;
    // Show the lines indexed so far while the load goes on.
    if (progress.Lines) {
      // Counted before the splice, because an unfinished last line may be lengthened by it and
      // must be redrawn too.
      const std::size_t firstChanged = FinishedCount(*running.Lines);
      running.Lines->Splice(std::move(*progress.Lines));
      Show(running.Lines, firstChanged);
    }
    FProgress.Done = progress.Done;
    FWindow.StatusChanged();
    return;
  }
  if (progress.Lines) {
    // The lines still waiting in the progress come before those in the result, so the result is
    // spliced onto them.
    result->Lines = [&] {
      TLineIndex lines = std::move(*progress.Lines);
      lines.Splice(std::move(result->Lines));
      return lines;
    }();
  }
  // FRunning is emptied before Finish, which may start a reload: that read must find the place
  // free and must not be wiped out afterwards.
  TRunning finished = std::move(running);
  FRunning.reset();
  Finish(std::move(finished), std::move(*result));
  LookIfChangedMeanwhile();
}

void TFollower::Finish(TRunning running, TReadJob::TResult result) {
  switch (result.Outcome) {
    case TReadJob::TOutcome::Cancelled:
      return;
    case TReadJob::TOutcome::Failed:
      if (running.Kind == TReadKind::Load) {
        LoadFailed();
      } else {
        // A failed growth keeps the lines and FLastSize, so a later poll that still finds the file
        // larger asks for the same bytes again.
        ReadFailed();
      }
      return;
    case TReadJob::TOutcome::Rewritten:
      Load(FFilePath, true);
      return;
    case TReadJob::TOutcome::Read:
      if (running.Kind == TReadKind::Load) {
        FinishLoad(running, result);
      } else {
        FinishGrowth(running, result);
      }
      return;
  }
}

void TFollower::FinishLoad(const TRunning& running, TReadJob::TResult& result) {
  const std::size_t firstChanged = FinishedCount(*running.Lines);
  running.Lines->Splice(std::move(result.Lines));
  FLastSize = running.Probe.Size;
  FIdentity = running.Probe.Identity;
  // Without a tail, Known stays false, and the next poll that finds the file larger loads it
  // whole.
  FTail = result.Tail ? TTail{std::move(*result.Tail), true} : TTail{};
  FFailing = false;
  TakeBackMatching(std::move(result.Matching));
  TallyLoad(running, result);
  Show(running.Lines, firstChanged);
  FWindow.ScrollToEnd();
  Enter(TFollowState::Following);
  for (const TAlert& alert : result.Alerts) FWindow.RaiseAlert(alert);
}

void TFollower::FinishGrowth(const TRunning& running, TReadJob::TResult& result) {
  const std::size_t firstChanged = FinishedCount(*running.Lines);
  running.Lines->Splice(std::move(result.Lines));
  FLastSize = running.Probe.Size;
  FTail = result.Tail ? TTail{std::move(*result.Tail), true} : TTail{};
  TakeBackMatching(std::move(result.Matching));
  TallyGrowth(running, result);
  if (FFailing) {
    FFailing = false;
    FWindow.StatusChanged();
  }
  Show(running.Lines, firstChanged);
  FWindow.ScrollToEnd();
  FWindow.StatusChanged();
  for (const TAlert& alert : result.Alerts) FWindow.RaiseAlert(alert);
}

void TFollower::AskTally(TReadJob::TRequest& request, bool continues) const {
  if (!FMatching.Matcher) return;
  if (continues) {
    // A text whose earlier lines were not tallied by these entries stays untallied.
    if (FTallied != FMatching.Matcher) return;
    request.TallyOpen = FTally.Open();
  }
  request.Tally = FMatching.Matcher;
}

void TFollower::TallyLoad(const TRunning& running, TReadJob::TResult& result) {
  const bool rewrite = running.Tallied && running.Tallied == FTallied && FTally.Known() &&
                       result.Tally.FirstLine == FTally.FirstLine();
  if (rewrite && !result.Alerts.empty()) {
    const std::vector<std::size_t> added = FTally.Added(result.Tally);
    std::erase_if(result.Alerts, [&added](const TAlert& alert) {
      return !std::binary_search(added.begin(), added.end(), alert.Line);
    });
  }
  FTally.Reset(result.Tally);
  FTallied = running.Tallied;
}

void TFollower::TallyGrowth(const TRunning& running, const TReadJob::TResult& result) {
  // A watch list set during the read has emptied FTallied, so the counts by the old entries are
  // not added.
  if (!running.Tallied || running.Tallied != FTallied) {
    FTally.Clear();
    FTallied.reset();
    return;
  }
  FTally.Add(result.Tally);
}

void TFollower::Show(const std::shared_ptr<TFileLines>& lines, std::size_t firstChanged) {
  // The view is handed each lines object once, then told only what changed in it. A firstChanged
  // equal to the count means nothing was added, and no call is made.
  if (FShown != lines) {
    FWindow.SetLines(lines);
    FShown = lines;
  } else if (firstChanged < lines->Count()) {
    FWindow.LinesChanged(firstChanged);
  }
}

TMatching TFollower::LendMatching() {
  if (!FMatching.Matcher) return {};
  TMatching lent;
  lent.Matcher = FMatching.Matcher;
  if (FMatching.Scanner) {
    lent.Scanner = std::move(FMatching.Scanner);
    // Emptied by exchange, because an optional that was only moved from still holds a value.
    lent.Open = std::exchange(FMatching.Open, std::nullopt);
  } else {
    lent.Scanner = std::make_unique<TRuleScanner>(*FMatching.Matcher);
  }
  return lent;
}

void TFollower::TakeBackMatching(TMatching matching) {
  // A read that began before the watch list changed hands back the old one's scanner.
  if (!matching.Matcher || matching.Matcher != FMatching.Matcher) return;
  FMatching.Scanner = std::move(matching.Scanner);
  FMatching.Open = matching.Open;
}

}  // namespace quorv
