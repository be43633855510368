#include "follower/read_job.h"

#include <algorithm>
#include <new>
#include <span>
#include <utility>

namespace quorv {
namespace {

constexpr std::size_t KReadPiece = std::size_t{8} << 20;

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

// Takes the file piece by piece, continuing the lines with each piece. Two buffers take turns,
// so that the next piece is read while the last one is split.
class TReadJob::TSink final : public TByteSink {
public:
  TSink(TReadJob& job, const TWorker::TWake& wake)
      : FJob(job),
        FWake(wake),
        FBuffers{std::make_unique<char[]>(KReadPiece), std::make_unique<char[]>(KReadPiece)} {}

  std::span<char> Room(std::size_t want) override {
    return {FBuffers[FRooms++ % 2].get(), std::min(want, KReadPiece)};
  }

  bool Take(std::size_t got) override {
    const std::string_view piece(FBuffers[FTaken++ % 2].get(), got);
    TLineIndex& lines = FJob.FRequest.Lines;
    const std::uint64_t pieceStart = lines.End();
    lines.Continue(piece);
    if (FJob.FRequest.Matching.Matcher) FJob.MatchPiece(pieceStart, piece);
    RollTail(Tail, piece);
    FJob.Publish(FWake);
    return !FJob.FCancelled.load(std::memory_order_relaxed) && !FJob.FMatchFailed;
  }

  void Zeros(std::uint64_t count) override {
    TLineIndex& lines = FJob.FRequest.Lines;
    const std::uint64_t start = lines.End();
    lines.ContinueWithNuls(count);
    if (FJob.FRequest.Matching.Matcher) FJob.MatchPiece(start, {});
    RollTail(Tail, std::string(static_cast<std::size_t>(std::min<std::uint64_t>(count, KTailSize)),
                               '\0'));
    FJob.Publish(FWake);
  }

  std::string Tail;

private:
  TReadJob& FJob;
  const TWorker::TWake& FWake;
  std::unique_ptr<char[]> FBuffers[2];
  std::size_t FRooms = 0;  // rooms handed out
  std::size_t FTaken = 0;  // rooms taken back
};

TReadJob::TReadJob(TRequest request) : FRequest(std::move(request)), FFrom(FRequest.Lines.End()) {}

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

  TSink sink(*this, wake);
  const std::optional<TRangeRead> read =
      ReadRange(*FRequest.File, from, FRequest.To, sink, KReadPiece);
  if (!read) {
    FWork.Outcome = TOutcome::Failed;
    return;
  }
  if (FCancelled.load(std::memory_order_relaxed)) {
    FWork.Outcome = TOutcome::Cancelled;
    return;
  }
  if (FMatchFailed) {
    FWork.Outcome = TOutcome::Failed;
    return;
  }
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
  FWork.Arrived = read->Arrived;
  if (read->Arrived == FRequest.To - from) {
    // Fewer bytes than the file's size when the read began: it was cut short meanwhile, and
    // what stands before the end is unknown.
    std::string tail = FRequest.Tail && sink.Tail.size() < KTailSize ? *FRequest.Tail + sink.Tail
                                                                     : std::move(sink.Tail);
    if (tail.size() > KTailSize) tail.erase(0, tail.size() - KTailSize);
    FWork.Tail = std::move(tail);
  }
  FWork.Lines = std::move(lines);
  FWork.Matching = std::move(FRequest.Matching);
}

void TReadJob::MatchPiece(std::uint64_t pieceStart, std::string_view piece) {
  const TLineIndex& lines = FRequest.Lines;
  TMatching& matching = FRequest.Matching;
  TLineScanner& scanner = *matching.Scanner;
  const std::uint64_t pieceEnd = pieceStart + piece.size();
  for (std::size_t line = FMatchFrom; line < lines.Count(); ++line) {
    const TLineIndex::TRange range = lines.Range(line);
    std::uint64_t from = std::max(range.Start, pieceStart);
    if (matching.Open && matching.Open->Line == line && matching.Open->FedTo == from) {
      // The scanner goes on where it stopped in this line.
    } else {
      scanner.BeginLine();
      // The part of the line before this piece was matched by an earlier read, but the scanner
      // no longer stands there: it sees that part again, and phrases in it raise nothing.
      if (range.Start < from && !FeedSilently(range.Start, from)) {
        FMatchFailed = true;
        return;
      }
    }
    const std::uint64_t end = std::min(range.End, pieceEnd);
    if (end > from) {
      FFound.clear();
      scanner.Feed(piece.substr(static_cast<std::size_t>(from - pieceStart),
                                static_cast<std::size_t>(end - from)),
                   FFound);
      for (const std::uint32_t phrase : FFound) FWork.Alerts.push_back({line, phrase});
    }
    matching.Open.reset();
    if (line + 1 == lines.Count() && lines.LastLineOpen()) matching.Open = TScanPoint{line, end};
  }
  FMatchFrom = lines.LastLineOpen() ? lines.Count() - 1 : lines.Count();
}

bool TReadJob::FeedSilently(std::uint64_t from, std::uint64_t to) {
  class TFeed final : public TByteSink {
  public:
    explicit TFeed(TLineScanner& scanner) : FScanner(scanner) {}
    std::span<char> Room(std::size_t want) override {
      FBytes.resize(std::min(want, std::size_t{1} << 20));
      return FBytes;
    }
    bool Take(std::size_t got) override {
      FScanner.Feed(std::string_view(FBytes.data(), got), FIgnored);
      FIgnored.clear();
      return true;
    }

  private:
    TLineScanner& FScanner;
    std::string FBytes;
    std::vector<std::uint32_t> FIgnored;
  } feed(*FRequest.Matching.Scanner);
  const std::optional<TRangeRead> read = ReadRange(*FRequest.File, from, to, feed);
  return read && read->Arrived == to - from;
}

void TReadJob::Publish(const TWorker::TWake& wake) {
  std::optional<TLineIndex> part;
  if (FRequest.ShowProgress) part = FRequest.Lines.TakeFinished();
  {
    const std::lock_guard lock(FMutex);
    FDone = FRequest.Lines.End() - FFrom;
    if (part) {
      if (FPublished) {
        FPublished->Splice(std::move(*part));
      } else {
        FPublished = std::move(part);
      }
    }
  }
  wake();
}

TReadJob::TProgress TReadJob::TakeProgress() {
  const std::lock_guard lock(FMutex);
  TProgress progress;
  progress.Lines = std::exchange(FPublished, std::nullopt);
  progress.Done = FDone;
  return progress;
}

std::optional<TReadJob::TResult> TReadJob::TakeResult() {
  const std::lock_guard lock(FMutex);
  return std::exchange(FResult, std::nullopt);
}

}  // namespace quorv
