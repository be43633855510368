#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "follower/file_lines.h"
#include "follower/read_job.h"
#include "follower/worker.h"
#include "platform/change_watch.h"
#include "platform/file_access.h"
#include "text/line_buffer.h"
#include "watch/watch_rule.h"

namespace quorv {

// The one message for every file that cannot be opened or read.
inline constexpr std::string_view KUnknownFileMessage = "I do not know file.";

// What the follower needs of its window. Calls arrive on the follower's thread, one at a time.
class TFollowerWindow {
public:
  virtual ~TFollowerWindow() = default;
  // The view shows `lines` from now on, whole. The follower may later hold other lines of its
  // own while the view keeps these.
  virtual void SetLines(std::shared_ptr<const TLineSource> lines) = 0;
  // The lines the view shows grew: lines from `firstChanged` on are new, or (the first) longer.
  virtual void LinesChanged(std::size_t firstChanged) = 0;
  virtual void ScrollToEnd() = 0;
  virtual void SetTimerEnabled(bool enabled) = 0;
  // The caption shows the followed path (FilePath()).
  virtual void UpdateCaption() = 0;
  virtual void ShowMessage(std::string_view text) = 0;
  // A new line holds a watch-list entry; called once per (line, entry) pair, after the line is
  // shown.
  virtual void RaiseAlert(const TAlert& alert) = 0;
  // State(), Failing() or Progress() changed.
  virtual void StatusChanged() = 0;
};

enum class TFollowState {
  Idle,       // no file chosen, timer off
  Pending,    // waiting for the chosen file to exist
  Loading,    // the chosen file is being read whole
  Following,  // the file is loaded and polled
  Failed,     // its load failed; while the timer runs, each poll tries again
  Stopped,    // timer off: File > Open began, or a load failed while the timer was off
};

// What a poll finds at the followed path, before it acts.
enum class TPollFinding {
  Busy,       // a read is still running: this poll does nothing
  Waiting,    // nothing to look at (no file chosen, or the timer is off)
  Absent,     // a pending file still does not exist
  Appeared,   // a pending file now exists
  Retry,      // the last load failed: load again
  Gone,       // the followed file is not there (deleted, or a rotation renamed it)
  Unchanged,  // same file, same size
  Grown,      // same file, larger: read what was added
  Shrunk,     // same file, smaller: read it whole
  Replaced,   // another file at the path, or one whose last bytes are unknown: read it whole
};

// Bytes read of the file being loaded.
struct TLoadProgress {
  std::uint64_t Done = 0;
  std::uint64_t Size = 0;
};

// The followed file: its full load, the once-a-second poll that appends new lines or reloads,
// and the watch-phrase alerts. The file's text stays in the file (TFileLines); reads run on the
// worker, their results are applied on the follower's thread, one read at a time.
//
// Guarantees beyond a plain size watch: sizes are 64-bit; a grown file is read only up to the
// size just probed, so no byte is shown or matched twice; an unfinished last line is shown at
// once and later bytes extend it (a CR and LF split over two reads end one line); a run of NUL
// bytes is a gap, never an end of the text; a different file at the path (another device or
// inode), or one whose bytes before the last size changed (found before and again after the
// new bytes are read), is reloaded whole; a file gone between the look and the open counts as
// missing; only regular files are opened, so a FIFO or device never blocks; a failure that
// lasts is reported once.
//
// A change the file system tells of (through the change watch given, if any) looks at once, as
// a poll does; while a read runs, the changes told meanwhile make one look after it. The
// once-a-second poll stays, for files whose changes are not told: a lost or late notification
// only delays what the next poll finds.
class TFollower {
public:
  // `changes` null: only polls find the file's changes.
  TFollower(TFollowerWindow& window, const TFileSystem& files, TWorker& worker,
            TChangeWatch* changes = nullptr);
  // A running read is cancelled and the watch silenced; the worker and the watch must outlive
  // the follower.
  ~TFollower();
  TFollower(const TFollower&) = delete;
  TFollower& operator=(const TFollower&) = delete;

  [[nodiscard]] const std::string& FilePath() const noexcept { return FFilePath; }
  [[nodiscard]] std::uint64_t LastSize() const noexcept { return FLastSize; }
  [[nodiscard]] TFollowState State() const noexcept { return FState; }
  // True from a read failure that was reported until a read succeeds: meanwhile failures are
  // not reported again.
  [[nodiscard]] bool Failing() const noexcept { return FFailing; }
  [[nodiscard]] TLoadProgress Progress() const noexcept { return FProgress; }
  // True while the file system tells of the followed path's changes; false: only the
  // once-a-second poll finds them.
  [[nodiscard]] bool Notified() const noexcept { return FNotified; }
  // The followed file's lines, where they lie in the file and the file they are read from.
  [[nodiscard]] const TFileLines& Lines() const noexcept { return *FLines; }
  // The active watch list; an alert names its entry by index.
  [[nodiscard]] const TWatchList& WatchList() const noexcept { return FWatchList; }
  // The matcher of the active watch list, the very one the reads match new lines with; null
  // while no entry can match. It never changes once built (SetWatchList makes a new one), so
  // a holder may keep using it after the list changes, and any thread may use it at once with
  // the others through its const members, as the follower's reads do on the worker's thread.
  [[nodiscard]] std::shared_ptr<const TRuleMatcher> ActiveMatcher() const noexcept {
    return FMatching.Matcher;
  }

  // Makes `list` the active watch list; ClearWatchList empties it.
  void SetWatchList(TWatchList list);
  void ClearWatchList();

  // File > Open was started: a running read stops, the timer stops and the lines are dropped
  // (the view keeps its text).
  void BeginOpen();
  // A file was chosen (dialog or drop): follow `path` from now on and load it.
  void OpenFile(std::string path);
  // Loads `path` whole, or marks it pending when no file is there (a load that succeeds ends
  // any waiting). On failure shows the message and leaves the timer and caption as they were,
  // with no lines held. The text loaded is not matched: it was there before the user chose to
  // follow it.
  void LoadFile(const std::string& path);
  // One poll, unless a read is running: load a pending file that now exists, reload a shrunk,
  // replaced or rewritten file, or append what was added; raise an alert for each new line and
  // phrase it holds. The lines a poll loads whole (a rotated log's new text, a file that came
  // into existence) count as new.
  void PollTick();

private:
  void WatchChanges();
  // The watch told of a change: poll now, or once the running read has ended.
  void ChangeNoticed();
  void LookIfChangedMeanwhile();

  enum class TReadKind { Load, Growth };
  struct TRunning {
    TReadKind Kind = TReadKind::Load;
    std::shared_ptr<TReadJob> Job;
    std::shared_ptr<TFileLines> Lines;            // where the read's lines go
    TFileProbe Probe;                             // the file as it was when the read began
    std::shared_ptr<const TRuleMatcher> Tallied;  // the entries the read tallies lines by
  };
  struct TLook {
    TPollFinding Finding = TPollFinding::Waiting;
    TFileProbe Probe;  // what was measured at the path, when it was
  };
  struct TTail {
    std::string Bytes;  // the file's bytes just before FLastSize
    bool Known = false;
  };

  // What a poll finds, measuring the followed file when that is needed.
  TLook Look() const;
  // The one place the state changes; sets what belongs to the new state.
  void Enter(TFollowState next);
  void SetTimer(bool enabled);
  void Load(const std::string& path, bool match);
  void LoadFailed();
  void ReadGrowth(std::uint64_t newSize);
  void Start(TReadKind kind, std::shared_ptr<TFileLines> lines, const TFileProbe& probe,
             TReadJob::TRequest request);
  void CancelRead();
  // The worker's news about the running read: progress, or its end.
  void ReadWoken(const std::shared_ptr<TReadJob>& job);
  void Finish(TRunning running, TReadJob::TResult result);
  void FinishLoad(const TRunning& running, TReadJob::TResult& result);
  void FinishGrowth(const TRunning& running, TReadJob::TResult& result);
  // Asks `request` to tally its lines by the active entries, going on from the text's tally
  // when it continues the text.
  void AskTally(TReadJob::TRequest& request, bool continues) const;
  // Keeps the tally of the text a load read, and drops the alerts of a rewrite of the text
  // before (the same first line) for lines that text held.
  void TallyLoad(const TRunning& running, TReadJob::TResult& result);
  void TallyGrowth(const TRunning& running, const TReadJob::TResult& result);
  void ReadFailed();
  // Hands the matching to a read, when an entry can match; empty otherwise.
  TMatching LendMatching();
  void TakeBackMatching(TMatching matching);
  void Show(const std::shared_ptr<TFileLines>& lines, std::size_t firstChanged);

  TFollowerWindow& FWindow;
  const TFileSystem& FFiles;
  TWorker& FWorker;
  TChangeWatch* FChanges;

  TFollowState FState = TFollowState::Idle;
  bool FTimerEnabled = false;
  bool FFailing = false;
  std::string FFilePath;
  std::uint64_t FLastSize = 0;
  std::optional<TFileIdentity> FIdentity;  // the file FLastSize and FTail belong to
  TTail FTail;
  std::shared_ptr<TFileLines> FLines;
  std::shared_ptr<const TLineSource> FShown;  // what the view was last given
  std::optional<TRunning> FRunning;
  TLoadProgress FProgress;
  TWatchList FWatchList;
  TMatching FMatching;  // Matcher null while no entry can match
  // The matching lines and the first line of the text the last read left, by the entries of
  // FTallied (null: not tallied).
  TTextTally FTally;
  std::shared_ptr<const TRuleMatcher> FTallied;
  bool FNotified = false;
  bool FChangedMeanwhile = false;  // a change was told while a read ran
  // A read's news that arrives after the follower's end is dropped.
  TWakeGuard FWakeGuard;
};

}  // namespace quorv
