#include "follower/read_job.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

namespace quorv {
namespace {

// Pieces small enough that a sink's buffer costs few page faults and stays in the processor's
// cache between the read and the split.
constexpr std::size_t KReadPiece = std::size_t{1} << 20;
// Progress is handed over after at least KPublishBytes, and then after a share of the read or
// once a while has passed: a few times a second, and a few dozen times a read at most.
constexpr std::uint64_t KPublishBytes = std::uint64_t{8} << 20;
constexpr std::uint64_t KPublishShares = 32;
constexpr std::chrono::milliseconds KPublishPeriod{100};
// At most this many threads read a load side by side.
constexpr unsigned KMaxThreads = 4;
// How far after a segment's nominal start a line end or a NUL is looked for.
constexpr std::size_t KBoundarySearch = std::size_t{64} << 10;

void RollTail(std::string& tail, std::string_view bytes) {
  if (bytes.size() >= KTailSize) {
    tail.assign(bytes.substr(bytes.size() - KTailSize));
    return;
  }
  tail.append(bytes);
  if (tail.size() > KTailSize) tail.erase(0, tail.size() - KTailSize);
}

enum class TTailCheck { Same, Rewritten, Failed };

TTailCheck CheckTail(TOpenFile& file, std::uint64_t end, const std::string& expected) {
  if (expected.empty()) return TTailCheck::Same;
  std::string now(expected.size(), '\0');
  const std::optional<std::size_t> got = file.ReadAt(end - expected.size(), now);
  if (!got) return TTailCheck::Failed;
  now.resize(*got);
  return now == expected ? TTailCheck::Same : TTailCheck::Rewritten;
}

}  // namespace

// Takes a segment of the file piece by piece into `lines`. The sink of the first segment has
// the follower's wake: it matches the new lines and hands over progress.
class TReadJob::TSink final : public TByteSink {
public:
  TSink(TReadJob& job, TLineIndex& lines, const TWorker::TWake* wake)
      : FJob(job),
        FLines(lines),
        FWake(wake),
        FBuffer(std::make_unique_for_overwrite<char[]>(KReadPiece)) {
    if (const auto& matcher = job.FRequest.Tally) {
      // Only the lines of the first segment, or of a read that continues the text, go on
      // from the tally before; only they can hold the text's first line.
      FTally.emplace(*matcher, *job.FRequest.File, lines, wake ? job.FTallyAt : std::nullopt,
                     wake != nullptr);
    }
  }

  // Once, when the segment has been read.
  [[nodiscard]] TTally TakeTally() { return FTally ? FTally->TakeResult(FLines) : TTally{}; }

  std::span<char> Room(std::size_t want) override {
    return {FBuffer.get(), std::min(want, KReadPiece)};
  }

  bool Take(std::size_t got) override {
    const std::string_view piece(FBuffer.get(), got);
    const std::uint64_t start = FLines.End();
    FLines.Continue(piece);
    RollTail(Tail, piece);
    Took(start, piece, got);
    return !FJob.FCancelled.load(std::memory_order_relaxed) &&
           !FJob.FMatchFailed.load(std::memory_order_relaxed);
  }

  void Zeros(std::uint64_t count) override {
    const std::uint64_t start = FLines.End();
    FLines.ContinueWithNuls(count);
    RollTail(Tail, std::string(static_cast<std::size_t>(std::min<std::uint64_t>(count, KTailSize)),
                               '\0'));
    Took(start, {}, count);
  }

  std::string Tail;  // the last bytes taken

private:
  void Took(std::uint64_t start, std::string_view piece, std::uint64_t count) {
    FJob.FDone.fetch_add(count, std::memory_order_relaxed);
    // The lines a read matches are tallied by what the matching found in them.
    const bool matched = FWake && FJob.FRequest.Matching.Matcher;
    if (matched) FJob.MatchPiece(start, piece);
    if (FTally) FTally->Took(FLines, start, piece, matched ? &FJob.FHolding : nullptr);
    if (FWake) FJob.Publish(*FWake);
  }

  TReadJob& FJob;
  TLineIndex& FLines;
  const TWorker::TWake* FWake;
  std::unique_ptr<char[]> FBuffer;
  std::optional<TLineTally> FTally;
};

// A segment of a load after the first, read and split by a thread of its own into lines
// numbered from 0, which follow the lines of the segments before it once it is joined.
struct TReadJob::TSegment {
  std::uint64_t Start = 0;
  std::uint64_t End = 0;
  TLineIndex Lines;
  std::optional<TRangeRead> Read;  // nullopt: the read failed
  std::string Tail;
  TTally Tally;
};

TReadJob::TReadJob(TRequest request)
    : FRequest(std::move(request)),
      FFrom(FRequest.Lines.End()),
      FTallyAt(FRequest.TallyOpen),
      FPublishedAt(FFrom) {}

void TReadJob::Run(const TWorker::TWake& wake) {
  try {
    Read(wake);
  } catch (const std::bad_alloc&) {
    FWork = {};
    FWork.Outcome = TOutcome::Failed;
  }
  const std::lock_guard lock(FMutex);
  FResult = std::move(FWork);
}

void TReadJob::Read(const TWorker::TWake& wake) {
  TLineIndex& lines = FRequest.Lines;
  const std::uint64_t from = FFrom;
  const auto outcomeOf = [](TTailCheck check) {
    return check == TTailCheck::Failed ? TOutcome::Failed : TOutcome::Rewritten;
  };
  if (FRequest.Tail) {
    if (const TTailCheck check = CheckTail(*FRequest.File, from, *FRequest.Tail);
        check != TTailCheck::Same) {
      FWork.Outcome = outcomeOf(check);
      return;
    }
  }
  FMatchFrom = lines.LastLineOpen() ? lines.Count() - 1 : lines.Count();

  std::string tail = FRequest.Tail.value_or(std::string());
  const std::optional<std::uint64_t> arrived =
      InSegments() ? ReadInSegments(wake, tail) : ReadRest(wake, tail);
  if (!arrived) {
    FWork.Outcome = TOutcome::Failed;
    return;
  }
  if (FCancelled.load(std::memory_order_relaxed)) {
    FWork.Outcome = TOutcome::Cancelled;
    return;
  }
  if (FMatchFailed.load(std::memory_order_relaxed)) {
    FWork.Outcome = TOutcome::Failed;
    return;
  }
  ReportOpenLine();
  // What was read counts only if the bytes before the old end are still there: a file cut
  // and regrown during the read (copytruncate with a busy writer) gave bytes of another text.
  if (FRequest.Tail) {
    if (const TTailCheck check = CheckTail(*FRequest.File, from, *FRequest.Tail);
        check != TTailCheck::Same) {
      FWork.Outcome = outcomeOf(check);
      FWork.Alerts.clear();
      return;
    }
  }
  FWork.Outcome = TOutcome::Read;
  FWork.Arrived = *arrived;
  // Fewer bytes than the file's size when the read began: it was cut short meanwhile, and
  // what stands before the end is unknown.
  if (*arrived == FRequest.To - from) FWork.Tail = std::move(tail);
  FWork.Lines = std::move(lines);
  FWork.Matching = std::move(FRequest.Matching);
}

std::optional<std::uint64_t> TReadJob::ReadRest(const TWorker::TWake& wake, std::string& tail) {
  TSink sink(*this, FRequest.Lines, &wake);
  const std::optional<TRangeRead> read =
      ReadRange(*FRequest.File, FRequest.Lines.End(), FRequest.To, sink, KReadPiece);
  if (!read) return std::nullopt;
  RollTail(tail, sink.Tail);
  AddTally(sink.TakeTally(), 0);
  return read->Arrived;
}

unsigned TReadJob::Threads() {
  // One thread more than the processors: while one waits for the disk, the others split.
  return std::min(std::max(std::thread::hardware_concurrency(), 1u) + 1, KMaxThreads);
}

bool TReadJob::InSegments() const {
  return !FRequest.Tail && !FRequest.Matching.Matcher && FRequest.Lines.Count() == 0 &&
         FRequest.To - FFrom >= 2 * FRequest.MinSegment;
}

std::optional<std::uint64_t> TReadJob::ReadInSegments(const TWorker::TWake& wake,
                                                      std::string& tail) {
  const std::vector<std::uint64_t> starts = SegmentStarts();
  std::vector<TSegment> later(starts.size() - 1);
  for (std::size_t i = 0; i < later.size(); ++i) {
    later[i].Start = starts[i + 1];
    later[i].End = i + 2 < starts.size() ? starts[i + 2] : FRequest.To;
    later[i].Lines = TLineIndex(later[i].Start);
  }
  std::optional<TRangeRead> first;
  {
    std::vector<std::jthread> threads;
    std::size_t started = 0;
    try {
      for (; started < later.size(); ++started) {
        threads.emplace_back([this, &segment = later[started]] { ReadSegment(segment); });
      }
    } catch (const std::system_error&) {
      // No more threads to be had: the segments left are read in turn below.
    }
    try {
      // The first segment goes straight into the lines, which show its progress.
      TSink sink(*this, FRequest.Lines, &wake);
      first = ReadRange(*FRequest.File, FFrom, starts.size() > 1 ? starts[1] : FRequest.To, sink,
                        KReadPiece);
      RollTail(tail, sink.Tail);
      AddTally(sink.TakeTally(), 0);
    } catch (...) {
      Cancel();  // the load fails: the other segments stop soon
      throw;
    }
    for (std::size_t i = started; i < later.size(); ++i) ReadSegment(later[i]);
  }  // every thread has ended here
  if (!first) return std::nullopt;
  // A segment that arrived short met the file's end, cut meanwhile: the segments after it
  // hold nothing of this file.
  std::uint64_t arrived = first->Arrived;
  bool whole = first->Arrived == (starts.size() > 1 ? starts[1] : FRequest.To) - FFrom;
  for (TSegment& segment : later) {
    if (!whole) break;
    if (!FRequest.Lines.Appendable()) {
      // The bytes before the cut changed since it was chosen: the rest is read in turn.
      const std::optional<std::uint64_t> rest = ReadRest(wake, tail);
      if (!rest) return std::nullopt;
      return arrived + *rest;
    }
    if (!segment.Read) return std::nullopt;
    AddTally(segment.Tally, FRequest.Lines.Count());
    FRequest.Lines.Append(std::move(segment.Lines));
    RollTail(tail, segment.Tail);
    arrived += segment.Read->Arrived;
    whole = segment.Read->Arrived == segment.End - segment.Start;
  }
  return arrived;
}

std::vector<std::uint64_t> TReadJob::SegmentStarts() const {
  std::vector<std::uint64_t> starts{FFrom};
  const std::uint64_t size = FRequest.To - FFrom;
  const std::uint64_t count = std::min<std::uint64_t>(Threads(), size / FRequest.MinSegment);
  std::string window(KBoundarySearch, '\0');
  for (std::uint64_t i = 1; i < count; ++i) {
    const std::uint64_t nominal = FFrom + size / count * i;
    const std::optional<std::size_t> got = FRequest.File->ReadAt(nominal, window);
    if (!got) break;  // the segment before meets the failure
    const std::size_t stop =
        std::string_view(window.data(), *got).find_first_of(std::string_view("\n\0", 2));
    // No line end near: the segment before takes this one's bytes too.
    if (stop != std::string_view::npos) starts.push_back(nominal + stop + 1);
  }
  return starts;
}

void TReadJob::ReadSegment(TSegment& segment) noexcept {
  try {
    TSink sink(*this, segment.Lines, nullptr);
    segment.Read = ReadRange(*FRequest.File, segment.Start, segment.End, sink, KReadPiece);
    segment.Tail = std::move(sink.Tail);
    segment.Tally = sink.TakeTally();
  } catch (const std::bad_alloc&) {
    segment.Read.reset();
  }
}

void TReadJob::MatchPiece(std::uint64_t pieceStart, std::string_view piece) {
  const TLineIndex& lines = FRequest.Lines;
  TMatching& matching = FRequest.Matching;
  TRuleScanner& scanner = *matching.Scanner;
  const std::uint64_t pieceEnd = pieceStart + piece.size();
  FHolding.clear();
  for (std::size_t line = FMatchFrom; line < lines.Count(); ++line) {
    const TLineIndex::TRange range = lines.Range(line);
    std::uint64_t from = std::max(range.Start, pieceStart);
    if (matching.Open && matching.Open->Line == line && matching.Open->FedTo == from) {
      // The scanner goes on where it stopped in this line.
    } else {
      scanner.BeginLine();
      // The part of the line before this piece was matched by an earlier read, but the scanner
      // no longer stands there: it sees that part again, and entries in it raise nothing.
      if (range.Start < from && !FeedSilently(range.Start, from)) {
        FMatchFailed.store(true, std::memory_order_relaxed);
        return;
      }
    }
    const std::uint64_t end = std::min(range.End, pieceEnd);
    if (end > from) {
      scanner.Feed(piece.substr(static_cast<std::size_t>(from - pieceStart),
                                static_cast<std::size_t>(end - from)));
    }
    matching.Open.reset();
    if (line + 1 == lines.Count() && lines.LastLineOpen()) {
      // Reported when the line ends, or what has arrived of it when the read ends.
      matching.Open = TScanPoint{line, end};
    } else {
      FFound.clear();
      scanner.Report(FFound);
      for (const std::uint32_t entry : FFound) FWork.Alerts.push_back({line, entry});
    }
    if (scanner.Holds()) FHolding.push_back(line);
  }
  FMatchFrom = lines.LastLineOpen() ? lines.Count() - 1 : lines.Count();
}

bool TReadJob::FeedSilently(std::uint64_t from, std::uint64_t to) {
  class TFeed final : public TByteSink {
  public:
    explicit TFeed(TRuleScanner& scanner) : FScanner(scanner) {}
    std::span<char> Room(std::size_t want) override {
      FBytes.resize(std::min(want, std::size_t{1} << 20));
      return FBytes;
    }
    bool Take(std::size_t got) override {
      FScanner.Feed(std::string_view(FBytes.data(), got));
      return true;
    }

  private:
    TRuleScanner& FScanner;
    std::string FBytes;
  } feed(*FRequest.Matching.Scanner);
  const std::optional<TRangeRead> read = ReadRange(*FRequest.File, from, to, feed);
  if (!read || read->Arrived != to - from) return false;
  std::vector<std::uint32_t> ignored;
  FRequest.Matching.Scanner->Report(ignored);
  return true;
}

void TReadJob::ReportOpenLine() {
  const TMatching& matching = FRequest.Matching;
  if (!matching.Matcher || !matching.Open) return;
  FFound.clear();
  matching.Scanner->Report(FFound);
  for (const std::uint32_t entry : FFound) FWork.Alerts.push_back({matching.Open->Line, entry});
}

void TReadJob::Publish(const TWorker::TWake& wake) {
  const std::uint64_t since = FRequest.Lines.End() - FPublishedAt;
  if (since < KPublishBytes) return;
  const auto now = std::chrono::steady_clock::now();
  if (since < (FRequest.To - FFrom) / KPublishShares && now - FPublishedTime < KPublishPeriod) {
    return;
  }
  FPublishedAt = FRequest.Lines.End();
  FPublishedTime = now;
  if (FRequest.ShowProgress) {
    TLineIndex part = FRequest.Lines.TakeFinished();
    const std::lock_guard lock(FMutex);
    if (FPublished) {
      FPublished->Splice(std::move(part));
    } else {
      FPublished = std::move(part);
    }
  }
  wake();
}

void TReadJob::AddTally(const TTally& part, std::size_t lineOffset) {
  TTally& tally = FWork.Tally;
  tally.Lines.reserve(tally.Lines.size() + part.Lines.size());
  for (TTalliedLine line : part.Lines) {
    line.Line += lineOffset;
    tally.Lines.push_back(line);
  }
  if (part.FirstLine) tally.FirstLine = part.FirstLine;
  tally.OpenLine = part.OpenLine;
  if (tally.OpenLine) tally.OpenLine->Line += lineOffset;
  tally.Open = part.Open;
  if (tally.Open) tally.Open->Line += lineOffset;
  FTallyAt = tally.Open;
}

TReadJob::TProgress TReadJob::TakeProgress() {
  TProgress progress;
  const std::lock_guard lock(FMutex);
  progress.Lines = std::exchange(FPublished, std::nullopt);
  progress.Done = FDone.load(std::memory_order_relaxed);
  return progress;
}

std::optional<TReadJob::TResult> TReadJob::TakeResult() {
  const std::lock_guard lock(FMutex);
  return std::exchange(FResult, std::nullopt);
}

}  // namespace quorv
