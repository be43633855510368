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

#include "follower/file_lines.h"
#include "follower/file_search.h"
#include "follower/rule_matcher.h"
#include "follower/worker.h"
#include "platform/file_access.h"

namespace quorv {

// Which lines of a text are listed: those that hold an entry of `Rules` or a hit of a needle
// that the line shows (as find takes them: HitShownWhole, or StartsChar for Chosen needles),
// or with `Inverse` those that hold none of them.
struct TLineQuery {
  std::shared_ptr<const TRuleMatcher> Rules;  // null: no entry is looked for
  std::vector<TNeedle> Needles;               // empty: no find text is looked for
  bool IgnoreAsciiCase = false;
  // As TFindRequest::StartsChar; called on the worker's thread.
  std::function<bool(std::string_view line, std::size_t at)> StartsChar;
  bool Inverse = false;

  // True when nothing is looked for: no line is listed (not even with Inverse).
  [[nodiscard]] bool Empty() const noexcept {
    return (!Rules || Rules->Empty()) && Needles.empty();
  }
};

// One row of the list in 8 bytes: a line's number (below 2^40) and what the row shows of it.
class TListedLine {
public:
  // Kinds beyond an entry's index (entries are numbered below KSeparator).
  static constexpr std::uint32_t KFindText = 0xFFFFFF;  // the line holds the find text only
  static constexpr std::uint32_t KNone = 0xFFFFFE;      // the line holds nothing (Inverse)
  static constexpr std::uint32_t KContext = 0xFFFFFD;   // a line shown around a listed one
  // Between runs of lines; Line() is the first line of the run after it, so that rows stay in
  // line order.
  static constexpr std::uint32_t KSeparator = 0xFFFFFC;

  TListedLine() = default;
  TListedLine(std::uint64_t line, std::uint32_t kind) noexcept
      : FPacked((line << 24) | (kind & 0xFFFFFF)) {}

  [[nodiscard]] std::uint64_t Line() const noexcept { return FPacked >> 24; }
  // The first watch-list entry the line holds (its colour), or one of the kinds above.
  [[nodiscard]] std::uint32_t Kind() const noexcept {
    return static_cast<std::uint32_t>(FPacked & 0xFFFFFF);
  }
  [[nodiscard]] bool IsEntry() const noexcept { return Kind() < KSeparator; }
  bool operator==(const TListedLine&) const = default;

private:
  std::uint64_t FPacked = 0;
};

// Listed lines kept in blocks of a fixed size: appending never moves what is stored, so a long
// list grows without copying itself and never holds twice its size, even for a moment.
class TListedLineBlocks {
public:
  void Append(const std::vector<TListedLine>& lines);
  void Clear() noexcept;
  [[nodiscard]] std::size_t Size() const noexcept { return FSize; }
  [[nodiscard]] TListedLine operator[](std::size_t index) const noexcept {
    return FBlocks[index >> KShift][index & KMask];
  }
  [[nodiscard]] std::size_t AllocatedBytes() const noexcept;

private:
  static constexpr unsigned KShift = 12;  // 4096 lines, 32 KiB a block
  static constexpr std::size_t KBlockLines = std::size_t{1} << KShift;
  static constexpr std::size_t KMask = KBlockLines - 1;

  std::vector<std::unique_ptr<TListedLine[]>> FBlocks;
  std::size_t FSize = 0;
};

// What a scan of a part of the text found.
struct TLineScanResult {
  enum class TOutcome { Done, Failed, Cancelled };
  TOutcome Outcome = TOutcome::Done;
  // The listed lines before the last line the scan began, in order.
  std::vector<TListedLine> Lines;
  // Per entry of the query's Rules, then one for the find text: how many of those lines hold it.
  std::vector<std::uint64_t> Counts;
  // The last line the scan began (the next scan begins there again, as more bytes may extend
  // it or complete its line end): its number, where it starts, whether it is listed and what
  // it holds. Without it (no line began) the next scan begins where this one did.
  struct TTail {
    std::uint64_t Line = 0;
    std::uint64_t Start = 0;
    std::optional<TListedLine> Listed;
    std::vector<std::uint32_t> Holds;  // its entries, and Counts.size() - 1 for the find text
  };
  std::optional<TTail> Tail;
  std::uint64_t Done = 0;  // bytes scanned
};

// One scan of the bytes [From, To) of a file, split into lines as the follower splits them (NUL
// runs are gaps), for the lines a query lists. From is where line FirstLine starts: the file's
// start or the start of a line an earlier scan began.
//
// Shared by the thread that starts it and takes its results and the worker's thread that runs
// it; TakeProgress hands over the lines found so far while it runs.
class TLineScanJob {
public:
  struct TRequest {
    std::shared_ptr<TOpenFile> File;
    TLineQuery Query;
    std::uint64_t From = 0;
    std::uint64_t FirstLine = 0;
    std::uint64_t To = 0;
  };

  explicit TLineScanJob(TRequest request);

  // Worker's thread: runs the scan once; `wake` is called when progress or the result can be
  // taken.
  void Run(const TWorker::TWake& wake);
  // Any thread.
  void Cancel() noexcept { FCancelled.store(true, std::memory_order_relaxed); }
  // Owner's thread: the lines and counts found since the last call, and the bytes scanned.
  [[nodiscard]] TLineScanResult TakeProgress();
  // Owner's thread: the rest, once the scan has ended (Lines and Counts since the last
  // TakeProgress); nullopt before.
  [[nodiscard]] std::optional<TLineScanResult> TakeResult();

private:
  class TScan;

  TRequest FRequest;
  std::atomic<bool> FCancelled{false};
  std::mutex FMutex;  // guards what follows
  TLineScanResult FPending;
  bool FEnded = false;
  bool FTaken = false;
};

// The lines of the followed text that a query lists, kept up to date on the owner's thread
// (the window's) by scans on a worker: a rebuild scans the text from its start, each growth
// only the new bytes (and the last line again). 8 bytes per listed line; no text is kept.
class TMatchingLines {
public:
  // Called on the owner's thread after the list, its counts or its progress changed.
  using TChanged = std::function<void()>;

  // The worker must outlive this object.
  TMatchingLines(TWorker& worker, TChanged changed);
  ~TMatchingLines();
  TMatchingLines(const TMatchingLines&) = delete;
  TMatchingLines& operator=(const TMatchingLines&) = delete;

  // Lists afresh the lines of `file`'s bytes [0, end) that `query` picks; a running scan stops.
  // An empty query (or a null file) lists nothing.
  void Rebuild(std::shared_ptr<TOpenFile> file, std::uint64_t end, TLineQuery query);
  // The same text grew to `end` bytes: its new lines are judged (after a running scan).
  void Grow(std::uint64_t end);
  // Lists nothing; a running scan stops.
  void Clear();

  [[nodiscard]] const TLineQuery& Query() const noexcept { return FQuery; }
  // True while a rebuild has not reached the end it was given.
  [[nodiscard]] bool Filling() const noexcept { return FFilling; }
  // Bytes scanned so far of those a rebuild was given.
  [[nodiscard]] std::uint64_t Done() const noexcept { return FDone; }
  [[nodiscard]] std::uint64_t End() const noexcept { return FEnd; }
  // True after a scan could not read the file (until the next Rebuild).
  [[nodiscard]] bool Failed() const noexcept { return FFailed; }

  // Listed lines, in line order.
  [[nodiscard]] std::size_t Count() const noexcept;
  [[nodiscard]] TListedLine At(std::size_t index) const noexcept;
  // Per entry of the query's Rules, then one for the find text: the listed lines holding it.
  [[nodiscard]] std::vector<std::uint64_t> Counts() const;
  // The index of the last listed line at or before line `line`; nullopt when none is.
  [[nodiscard]] std::optional<std::size_t> AtOrBefore(std::uint64_t line) const noexcept;
  // Bytes held in memory for the list and its counts.
  [[nodiscard]] std::size_t AllocatedBytes() const noexcept;

private:
  void Start(std::uint64_t from, std::uint64_t firstLine);
  void Woken(const std::shared_ptr<TLineScanJob>& job);
  void Take(TLineScanResult& part);

  TWorker& FWorker;
  TChanged FChanged;
  TLineQuery FQuery;
  std::shared_ptr<TOpenFile> FFile;
  TListedLineBlocks FLines;            // lines before the tail
  std::vector<std::uint64_t> FCounts;  // of FLines
  // The last line a scan began, which the next scan judges again; stale from the moment that
  // scan began until it hands over a line.
  std::optional<TLineScanResult::TTail> FTail;
  bool FTailStale = false;
  std::shared_ptr<TLineScanJob> FRunning;
  std::uint64_t FResumeFrom = 0;  // where the running or last scan began, and its first line
  std::uint64_t FResumeLine = 0;
  std::uint64_t FScanTo = 0;  // where the running or last scan ends
  std::uint64_t FEnd = 0;     // the text's end as last told
  std::uint64_t FDone = 0;
  bool FFilling = false;
  bool FFailed = false;
  TWakeGuard FWakeGuard;
};

// The rows a list shows: its lines, or with `context` > 0 each listed line with up to
// `context` lines before and after it (KContext rows), runs of lines that do not touch kept
// apart by a KSeparator row, as grep -C shows them.
class TListedRows {
public:
  // `lineCount`: lines of the text, so that no context line lies past its end.
  void Build(const TMatchingLines& lines, unsigned context, std::uint64_t lineCount);
  [[nodiscard]] std::size_t Count() const noexcept;
  [[nodiscard]] TListedLine At(std::size_t row) const noexcept;
  // The last row of a line at or before `line`; nullopt when there is none.
  [[nodiscard]] std::optional<std::size_t> RowAtOrBefore(std::uint64_t line) const noexcept;

private:
  const TMatchingLines* FLines = nullptr;
  unsigned FContext = 0;
  std::vector<TListedLine> FRows;  // with context only
};

// Hands `write` each row's line as it stands in the file: its bytes and the line end after it
// (CR LF, CR or LF; none before a NUL gap or the text's end), and "--\n" for a separator, as
// grep prints them. False when a line could not be read or `write` returned false.
[[nodiscard]] bool ExportRows(const TListedRows& rows, const TFileLines& lines,
                              const std::function<bool(std::string_view)>& write);

}  // namespace quorv
