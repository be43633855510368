#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "follower/needle_search.h"
#include "follower/rule_matcher.h"
#include "follower/worker.h"
#include "platform/file_access.h"

namespace quorv {

// Which lines a needle's bytes are meant for. Unless every line is read in one encoding the
// user chose, a line is shown as UTF-8 when it is well-formed UTF-8 (an unfinished last line
// may end inside a character), otherwise as CP932.
enum class TNeedleForm {
  Any,     // bytes that read the same in both (ASCII)
  Utf8,    // the UTF-8 bytes of text that reads otherwise in CP932
  Cp932,   // the CP932 bytes of text that reads otherwise in UTF-8
  Chosen,  // the bytes of text in the encoding chosen for every line (see TFindRequest)
};

struct TNeedle {
  std::string Bytes;  // not empty; a needle holding CR, LF or NUL is never found
  TNeedleForm Form = TNeedleForm::Any;
};

// True when the needle of `form` (not Chosen) found at byte `start` of `line` (a whole line,
// without its line end; `open` when later bytes may still extend it) is text that the line
// shows: the line is shown in the needle's form and the hit begins at one of its characters.
[[nodiscard]] bool HitShownWhole(std::string_view line, std::size_t start, TNeedleForm form,
                                 bool open) noexcept;

enum class TFindDirection { Forward, Backward };

struct TFindRequest {
  std::shared_ptr<TOpenFile> File;
  std::uint64_t End = 0;  // the text searched is the file's bytes [0, End)
  // Forward: the first hit starting at or after From, else (wrapping) the first before it.
  // Backward: the last hit starting before From, else (wrapping) the last at or after it.
  std::uint64_t From = 0;
  TFindDirection Direction = TFindDirection::Forward;
  std::vector<TNeedle> Needles;  // a hit of any of them counts
  bool IgnoreAsciiCase = false;
  // For Chosen needles: true when a character of the chosen encoding starts at byte `at` of
  // `line` (a whole line without its line end). Null: every byte starts one. Called on the
  // worker's thread.
  std::function<bool(std::string_view line, std::size_t at)> StartsChar;
  // When set, the hits are the occurrences of these watch-list entries instead of Needles
  // (TRuleMatcher::Occurrences in each line, as alerts match them, whatever the line shows).
  std::shared_ptr<const TRuleMatcher> Rules;
};

struct TFindResult {
  enum class TOutcome {
    Found,
    NotFound,
    Failed,  // the file could not be read
    Cancelled,
  };
  TOutcome Outcome = TOutcome::NotFound;
  std::uint64_t Offset = 0;  // where the hit starts in the file
  std::size_t Length = 0;
  bool Wrapped = false;  // found only after passing the end (Forward) or the start (Backward)
};

// One search of a file's text for a hit of a needle, never across a line end or a NUL, that
// the line it stands in shows (HitShownWhole; a line longer than KLongestCheckedLine counts
// as shown), or for an occurrence of a watch-list entry (TFindRequest::Rules). The text is read
// in large pieces, so the search costs about a read of the file (a backward search for entries
// reads the whole part it searches, from the start of its first line).
//
// Shared by the thread that starts it and takes its result and the worker's thread that runs it.
class TFindJob {
public:
  static constexpr std::size_t KLongestCheckedLine = std::size_t{1} << 20;

  explicit TFindJob(TFindRequest request);

  // Worker's thread: runs the search once, then calls `wake`.
  void Run(const TWorker::TWake& wake);
  // Any thread: asks a running search to stop soon; it ends Cancelled.
  void Cancel() noexcept { FCancelled.store(true, std::memory_order_relaxed); }
  // The result once the search has ended, once; nullopt before.
  [[nodiscard]] std::optional<TFindResult> TakeResult();

private:
  struct THit {
    std::uint64_t Offset = 0;
    std::size_t Length = 0;
  };
  enum class TScan { Found, Absent, Failed, Cancelled };

  TFindResult Search();
  // The first (Forward) or last hit starting in [from, to), into FHit.
  TScan Scan(std::uint64_t from, std::uint64_t to, bool forward);
  // The first or last hit whose start lies in `piece` (at `base` in the file) before
  // `startsBefore`, looking at the bytes of `piece`.
  std::optional<THit> BestIn(std::string_view piece, std::uint64_t base, std::size_t startsBefore,
                             bool forward);
  // As Scan, for the watch-list entries: line by line, from the start of the line holding `from`
  // to the end of the line holding `to` - 1.
  TScan ScanRules(std::uint64_t from, std::uint64_t to, bool forward);
  // Where the line holding byte `at` starts (not further back than KLongestCheckedLine);
  // nullopt when the bytes cannot be read.
  std::optional<std::uint64_t> LineStart(std::uint64_t at);
  // Whether the hit is shown whole; nullopt when its line could not be read.
  std::optional<bool> Shown(const THit& hit, TNeedleForm form);

  TFindRequest FRequest;
  std::vector<TNeedleSearch> FSearches;
  std::size_t FLongest = 0;  // bytes of the longest needle
  std::atomic<bool> FCancelled{false};
  bool FReadFailed = false;
  THit FHit;
  std::vector<char> FBuffer;
  std::string FLine;

  std::mutex FMutex;  // guards FResult
  std::optional<TFindResult> FResult;
};

// Runs searches on a worker for a thread of its own (the window's): one at a time, a new one
// cancelling the last.
class TFinder {
public:
  using TDone = std::function<void(const TFindResult&)>;

  // The worker must outlive the finder.
  explicit TFinder(TWorker& worker) : FWorker(worker) {}
  ~TFinder() { Cancel(); }
  TFinder(const TFinder&) = delete;
  TFinder& operator=(const TFinder&) = delete;

  // Starts a search; `done` is called on the owner's thread with its result, unless it is
  // cancelled first (by Cancel, another Find or the finder's end).
  void Find(TFindRequest request, TDone done);
  void Cancel();
  [[nodiscard]] bool Running() const noexcept { return FRunning != nullptr; }

private:
  TWorker& FWorker;
  std::shared_ptr<TFindJob> FRunning;
  TDone FDone;
  TWakeGuard FWakeGuard;  // a search's news that arrives after the finder's end is dropped
};

}  // namespace quorv
