#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "follower/line_tally.h"
#include "follower/rule_matcher.h"
#include "follower/worker.h"
#include "platform/file_access.h"
#include "text/line_index.h"

namespace quorv {

// A new line that holds a watch-list entry: the line's number and the entry's index in the list.
struct TAlert {
  std::size_t Line = 0;
  std::uint32_t Rule = 0;
  bool operator==(const TAlert&) const = default;
};

// Where matching stands in an unfinished last line: the scanner has seen the bytes of line
// `Line` before the file offset `FedTo`.
struct TScanPoint {
  std::size_t Line = 0;
  std::uint64_t FedTo = 0;
  bool operator==(const TScanPoint&) const = default;
};

// The watch list's matching as a read takes it over and hands it back: the matcher is shared,
// the scanner belongs to one read at a time.
struct TMatching {
  std::shared_ptr<const TRuleMatcher> Matcher;
  std::unique_ptr<TRuleScanner> Scanner;
  std::optional<TScanPoint> Open;  // the scanner stands in this unfinished line
};

// How many bytes before the end of what was read are kept, to tell a grown file from one
// rewritten in place.
inline constexpr std::size_t KTailSize = 64;
// A load is read in segments side by side only where each gets at least this many bytes.
inline constexpr std::uint64_t KMinSegment = std::uint64_t{32} << 20;

// One read of a followed file into its line index, shared by the follower's thread, which
// starts it and takes its results, and the worker's thread, which runs it.
//
// It splits the bytes [Lines.End(), To) of the file by continuing Lines, matches the new lines
// when it is given a matcher, and for a grown file checks before and after the read that the
// bytes before the old end are still those seen (else the file was rewritten).
//
// A large load (nothing indexed yet, nothing matched or checked) is cut after line ends into a
// few segments that are read and split side by side, a thread each, and joined in order at the
// end; its progress shows the lines of the first segment.
//
// Threads: Run is called once, on the worker's thread, which alone changes the request's lines
// and matching and the result being built. The thread of a later segment writes only its
// segment; of the job it reads the open file (ReadAt, which allows several threads) and the
// atomic flags, and adds to the atomic byte count. TakeProgress and TakeResult are called on
// the follower's thread and meet the worker under FMutex; Cancel may be called from any thread.
class TReadJob {
public:
  struct TRequest {
    std::shared_ptr<TOpenFile> File;
    TLineIndex Lines;  // continued from its End() on
    std::uint64_t To = 0;
    // The bytes that must stand just before Lines.End(); nullopt: nothing to check.
    std::optional<std::string> Tail;
    // A null matcher: the lines are not matched.
    TMatching Matching;
    // Tally the lines that hold one of these entries (TLineTally); null: none.
    std::shared_ptr<const TRuleMatcher> Tally;
    // Where the tally of the read before stood in the unfinished last line of Lines.
    std::optional<TTallyPoint> TallyOpen;
    // Hand over the lines finished so far while the read goes on (TakeProgress).
    bool ShowProgress = false;
    // The least bytes a segment of a load read side by side gets.
    std::uint64_t MinSegment = KMinSegment;
  };
  enum class TOutcome {
    Read,       // as far as the file went, up to To
    Rewritten,  // the bytes before the old end changed: the file must be read whole
    Failed,     // a read failed, or memory ran out
    Cancelled,
  };
  struct TResult {
    TOutcome Outcome = TOutcome::Failed;
    // The lines not yet handed over by TakeProgress (an open last line included).
    TLineIndex Lines;
    std::uint64_t Arrived = 0;  // bytes read
    // The last bytes read, when all bytes up to To arrived; else nullopt.
    std::optional<std::string> Tail;
    std::vector<TAlert> Alerts;  // one per (new line, entry), in order
    TMatching Matching;          // handed back, with the scanner's place in an unfinished line
    TTally Tally;                // of the lines read, when the request asked for it
  };
  struct TProgress {
    std::optional<TLineIndex> Lines;  // finished lines split since the last TakeProgress
    std::uint64_t Done = 0;           // bytes read so far
  };

  explicit TReadJob(TRequest request);

  // Worker's thread: runs the read once; `wake` is called when progress or the result can be
  // taken.
  void Run(const TWorker::TWake& wake);
  // Any thread: asks a running read to stop soon; it ends Cancelled.
  void Cancel() noexcept { FCancelled.store(true, std::memory_order_relaxed); }

  // Follower's thread.
  [[nodiscard]] TProgress TakeProgress();
  // The result once the read has ended, once; nullopt before.
  [[nodiscard]] std::optional<TResult> TakeResult();

private:
  class TSink;
  struct TSegment;

  // How many threads read a load side by side.
  static unsigned Threads();
  void Read(const TWorker::TWake& wake);
  // Read the bytes into FRequest.Lines from its End() on in one go, or in segments side by side;
  // both roll the bytes read into `tail` and give how many arrived, or nullopt when a read
  // failed.
  std::optional<std::uint64_t> ReadRest(const TWorker::TWake& wake, std::string& tail);
  std::optional<std::uint64_t> ReadInSegments(const TWorker::TWake& wake, std::string& tail);
  [[nodiscard]] bool InSegments() const;
  // Where the segments begin: FFrom, then the byte after the first line end or NUL past each
  // further share of the bytes, where the split of the text begins afresh.
  [[nodiscard]] std::vector<std::uint64_t> SegmentStarts() const;
  void ReadSegment(TSegment& segment) noexcept;
  // Matches the lines the last piece, [pieceStart, pieceStart + piece.size()), added to or
  // extended in FLines.
  void MatchPiece(std::uint64_t pieceStart, std::string_view piece);
  // Feeds the scanner the bytes [from, to) of the file without raising anything.
  bool FeedSilently(std::uint64_t from, std::uint64_t to);
  // The read has ended: raises what the unfinished last line holds so far.
  void ReportOpenLine();
  void Publish(const TWorker::TWake& wake);
  // Adds the tally of lines read into the result; its lines follow `lineOffset` lines.
  void AddTally(const TTally& part, std::size_t lineOffset);

  // Set before Run; File and To stay unchanged while segments are read.
  TRequest FRequest;
  std::uint64_t FFrom = 0;  // where the read begins
  // Read by every segment's thread: each stops reading once either is set.
  std::atomic<bool> FCancelled{false};  // set from any thread
  // Set on the worker's thread: a line's earlier part could not be read again.
  std::atomic<bool> FMatchFailed{false};
  // What follows up to FDone, the worker's thread only.
  std::size_t FMatchFrom = 0;  // the first line not yet matched whole
  std::vector<std::uint32_t> FFound;
  std::vector<std::size_t> FHolding;    // lines the last piece matched that hold an entry, in order
  std::optional<TTallyPoint> FTallyAt;  // where the tally stands in FRequest.Lines' open line
  TResult FWork;  // built on the worker's thread, handed over when the read ends

  // Where the lines stood, and when, when progress was last handed over.
  std::uint64_t FPublishedAt = 0;
  std::chrono::steady_clock::time_point FPublishedTime = std::chrono::steady_clock::now();
  // Bytes read so far: added to by every segment's thread, read by the follower's.
  std::atomic<std::uint64_t> FDone{0};

  std::mutex FMutex;  // guards what follows, which the worker's and follower's threads share
  std::optional<TLineIndex> FPublished;
  std::optional<TResult> FResult;
};

}  // namespace quorv
