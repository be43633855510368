#include "follower/matching_lines.h"

#include <algorithm>
#include <chrono>
#include <span>
#include <utility>

#include "chars/shown_chars.h"
#include "follower/needle_search.h"
#include "text/line_splitter.h"

namespace quorv {
namespace {

// Bytes read at a time: large enough that a read costs little per byte, small enough that the
// bytes are still in the processor's cache when they are judged.
constexpr std::size_t KPiece = std::size_t{1} << 20;
// The least time between two hand-overs of the lines found while a scan runs.
constexpr auto KPublishEvery = std::chrono::milliseconds(50);

bool Findable(const TNeedle& needle) {
  return !needle.Bytes.empty() &&
         needle.Bytes.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

}  // namespace

// The scan proper, on the worker's thread: splits the bytes as they arrive and judges each
// line once it has ended (the last line begun when the bytes end, as it stands).
class TLineScanJob::TScan final : public TByteSink {
public:
  TScan(TLineScanJob& job, const TWorker::TWake& wake)
      : FJob(job), FWake(wake), FQuery(job.FRequest.Query), FLine(job.FRequest.FirstLine) {
    // The find text counts after every entry of the list, those that cannot match included,
    // as TMatchingLines sizes its counts.
    FFindTextSlot = FQuery.Rules ? static_cast<std::uint32_t>(FQuery.Rules->Count()) : 0;
    if (FQuery.Rules && FQuery.Rules->Empty()) FQuery.Rules.reset();
    std::erase_if(FQuery.Needles, [](const TNeedle& needle) { return !Findable(needle); });
    for (const TNeedle& needle : FQuery.Needles) {
      FSearches.emplace_back(needle.Bytes, FQuery.IgnoreAsciiCase);
    }
    FOut.Counts.assign(FFindTextSlot + 1, 0);
  }

  std::span<char> Room(std::size_t want) override {
    FBuffer.resize(std::min(want, KPiece));
    return FBuffer;
  }

  bool Take(std::size_t got) override {
    FPiece = std::string_view(FBuffer.data(), got);
    FNextHit.assign(FSearches.size(), TNeedleSearch::npos);
    FHitKnown.assign(FSearches.size(), false);
    SplitPiece(FSplit, FPiece.data(), FPiece.size(), TNulRule::Gap, *this);
    if (FSplit.Open) {
      // The line goes on in the next piece: its bytes so far are kept.
      FCarry.append(FPiece.substr(FBegin));
      FBegin = 0;
      FCarried = true;
    }
    FDone += got;
    Publish(false);
    return !FJob.FCancelled.load(std::memory_order_relaxed);
  }

  // SplitPiece's sink.
  void Begin(std::size_t at) {
    Release();
    FBegin = at;
    FCarried = false;
    FCarry.clear();
    FHeld = TLineScanResult::TTail{FLine++, FPieceStart() + at, std::nullopt, {}};
  }
  void Finish(std::size_t at, std::size_t /*lineEnd*/) {
    if (FCarried) {
      FCarry.append(FPiece.substr(0, at));
      Judge(FCarry, false, std::nullopt);
    } else {
      Judge(FPiece.substr(FBegin, at - FBegin), false, FBegin);
    }
  }
  void WidenEnd() {}

  // The bytes ended: the line begun last is judged as it stands, and everything handed over.
  TLineScanResult End(TLineScanResult::TOutcome outcome) {
    if (outcome == TLineScanResult::TOutcome::Done && FSplit.Open && FHeld) {
      Judge(FCarry, true, std::nullopt);
    }
    TLineScanResult out = std::move(FOut);
    out.Outcome = outcome;
    out.Done = FDone;
    out.Tail = std::move(FHeld);
    return out;
  }

  // Hands over what was found since the last time, at most every KPublishEvery unless `now`.
  void Publish(bool now) {
    const auto time = std::chrono::steady_clock::now();
    if (!now && time - FPublished < KPublishEvery) return;
    FPublished = time;
    {
      const std::lock_guard lock(FJob.FMutex);
      TLineScanResult& pending = FJob.FPending;
      pending.Lines.insert(pending.Lines.end(), FOut.Lines.begin(), FOut.Lines.end());
      if (pending.Counts.size() < FOut.Counts.size()) pending.Counts.resize(FOut.Counts.size());
      for (std::size_t i = 0; i < FOut.Counts.size(); ++i) pending.Counts[i] += FOut.Counts[i];
      pending.Done = FDone;
    }
    FOut.Lines.clear();
    std::fill(FOut.Counts.begin(), FOut.Counts.end(), 0);
    FWake();
  }

private:
  [[nodiscard]] std::uint64_t FPieceStart() const noexcept { return FJob.FRequest.From + FDone; }

  // The line held is followed by another: it is listed now, if at all.
  void Release() {
    if (!FHeld) return;
    if (FHeld->Listed) {
      FOut.Lines.push_back(*FHeld->Listed);
      for (const std::uint32_t entry : FHeld->Holds) ++FOut.Counts[entry];
    }
    FHeld.reset();
  }

  // Judges the held line's bytes `line` (`open`: later bytes may extend it); `inPiece`: where
  // they start in the current piece, when they all lie in it.
  void Judge(std::string_view line, bool open, std::optional<std::size_t> inPiece) {
    std::vector<std::uint32_t>& holds = FHeld->Holds;
    holds.clear();
    if (const TRuleMatcher* rules = FQuery.Rules.get()) {
      // The line is whole here, so the matcher is asked directly, with no copy of its bytes.
      rules->ScanPlain({}, line, [&](std::uint32_t entry) { holds.push_back(entry); });
      if (rules->JudgesWholeLines()) rules->MatchWhole(line, holds);
      if (holds.size() > 1) {
        std::sort(holds.begin(), holds.end());
        holds.erase(std::unique(holds.begin(), holds.end()), holds.end());
      }
    }
    if (HoldsNeedle(line, open, inPiece)) holds.push_back(FFindTextSlot);
    if (FQuery.Inverse) {
      if (holds.empty()) FHeld->Listed = TListedLine(FHeld->Line, TListedLine::KNone);
      holds.clear();
    } else if (!holds.empty()) {
      FHeld->Listed = TListedLine(
          FHeld->Line, holds.front() == FFindTextSlot ? TListedLine::KFindText : holds.front());
    }
  }

  [[nodiscard]] bool HoldsNeedle(std::string_view line, bool open,
                                 std::optional<std::size_t> inPiece) {
    TShape shape;
    for (std::size_t k = 0; k < FSearches.size(); ++k) {
      for (std::size_t at = 0;;) {
        std::size_t found = TNeedleSearch::npos;
        if (inPiece) {
          const std::size_t hit = NextHit(k, *inPiece + at);
          if (hit != TNeedleSearch::npos && hit + FSearches[k].Size() <= *inPiece + line.size()) {
            found = hit - *inPiece;
          }
        } else if (const std::size_t next = FSearches[k].FindFirst(line.substr(at));
                   next != TNeedleSearch::npos) {
          found = at + next;
        }
        if (found == TNeedleSearch::npos) break;
        if (Shown(line, found, FQuery.Needles[k].Form, open, shape)) return true;
        at = found + 1;
      }
    }
    return false;
  }

  // The first hit of needle `k` at or after `from` in the current piece. The piece is searched
  // once per needle, not line by line: a hit found is kept until a later line passes it (lines
  // ask with `from` never going back within a piece).
  [[nodiscard]] std::size_t NextHit(std::size_t k, std::size_t from) {
    if (FHitKnown[k] && (FNextHit[k] == TNeedleSearch::npos || FNextHit[k] >= from)) {
      return FNextHit[k];
    }
    const std::size_t next = FSearches[k].FindFirst(FPiece.substr(from));
    FNextHit[k] = next == TNeedleSearch::npos ? next : from + next;
    FHitKnown[k] = true;
    return FNextHit[k];
  }

  // What the line being judged shows, worked out once however many hits ask: whether it is
  // shown as UTF-8, and the CP932 character start reached so far, which hits of one needle
  // only move forward.
  struct TShape {
    std::optional<bool> Utf8;
    std::size_t Walked = 0;
  };

  // HitShownWhole, or StartsChar for Chosen needles, at a cost per line rather than per hit;
  // as find takes them, every hit of a line too long for find to check counts.
  [[nodiscard]] bool Shown(std::string_view line, std::size_t at, TNeedleForm form, bool open,
                           TShape& shape) const {
    if (line.size() > TFindJob::KLongestCheckedLine) return true;
    if (form == TNeedleForm::Chosen) return !FQuery.StartsChar || FQuery.StartsChar(line, at);
    if (!shape.Utf8) shape.Utf8 = FormOf(line, open).Encoding == TEncoding::Utf8;
    const auto startsCp932Char = [&] {
      if (at < shape.Walked) shape.Walked = 0;
      while (shape.Walked < at) {
        shape.Walked += ShownCharLength(TEncoding::Cp932, line.substr(shape.Walked));
      }
      return shape.Walked == at;
    };
    switch (form) {
      case TNeedleForm::Any:
        return *shape.Utf8 || startsCp932Char();
      case TNeedleForm::Utf8:
        return *shape.Utf8;
      case TNeedleForm::Cp932:
        return !*shape.Utf8 && startsCp932Char();
      case TNeedleForm::Chosen:
        break;
    }
    return false;
  }

  TLineScanJob& FJob;
  const TWorker::TWake& FWake;
  TLineQuery FQuery;
  std::vector<TNeedleSearch> FSearches;
  std::uint32_t FFindTextSlot = 0;

  std::vector<char> FBuffer;
  std::string_view FPiece;
  // Per needle, in the current piece: the last hit NextHit found (npos: none left), once known.
  std::vector<std::size_t> FNextHit;
  std::vector<bool> FHitKnown;
  TSplitState FSplit;
  std::uint64_t FLine;  // the number of the next line to begin
  std::uint64_t FDone = 0;
  std::size_t FBegin = 0;  // where the held line begins in the current piece
  bool FCarried = false;   // the held line began in an earlier piece; its bytes are in FCarry
  std::string FCarry;
  std::optional<TLineScanResult::TTail> FHeld;  // the line begun last
  TLineScanResult FOut;                         // found since the last hand-over
  std::chrono::steady_clock::time_point FPublished = std::chrono::steady_clock::now();
};

TLineScanJob::TLineScanJob(TRequest request) : FRequest(std::move(request)) {}

void TLineScanJob::Run(const TWorker::TWake& wake) {
  TScan scan(*this, wake);
  TLineScanResult::TOutcome outcome = TLineScanResult::TOutcome::Done;
  if (FRequest.To > FRequest.From) {
    const std::optional<TRangeRead> read =
        ReadRange(*FRequest.File, FRequest.From, FRequest.To, scan, KPiece);
    if (!read) {
      outcome = TLineScanResult::TOutcome::Failed;
    } else if (FCancelled.load(std::memory_order_relaxed)) {
      outcome = TLineScanResult::TOutcome::Cancelled;
    }
  }
  scan.Publish(true);
  TLineScanResult last = scan.End(outcome);
  {
    const std::lock_guard lock(FMutex);
    FPending.Lines.insert(FPending.Lines.end(), last.Lines.begin(), last.Lines.end());
    if (FPending.Counts.size() < last.Counts.size()) FPending.Counts.resize(last.Counts.size());
    for (std::size_t i = 0; i < last.Counts.size(); ++i) FPending.Counts[i] += last.Counts[i];
    FPending.Outcome = last.Outcome;
    FPending.Tail = std::move(last.Tail);
    FPending.Done = last.Done;
    FEnded = true;
  }
  wake();
}

TLineScanResult TLineScanJob::TakeProgress() {
  const std::lock_guard lock(FMutex);
  TLineScanResult part;
  part.Lines = std::move(FPending.Lines);
  part.Counts = std::move(FPending.Counts);
  part.Done = FPending.Done;
  FPending.Lines.clear();
  FPending.Counts.clear();
  return part;
}

std::optional<TLineScanResult> TLineScanJob::TakeResult() {
  const std::lock_guard lock(FMutex);
  if (!FEnded || FTaken) return std::nullopt;
  FTaken = true;
  return std::exchange(FPending, {});
}

TMatchingLines::TMatchingLines(TWorker& worker, TChanged changed)
    : FWorker(worker), FChanged(std::move(changed)) {}

TMatchingLines::~TMatchingLines() {
  if (FRunning) FRunning->Cancel();
}

void TMatchingLines::Clear() {
  if (FRunning) FRunning->Cancel();
  FRunning.reset();
  FFile.reset();
  FQuery = {};
  FLines.Clear();
  FCounts.clear();
  FTail.reset();
  FTailStale = false;
  FResumeFrom = FResumeLine = 0;
  FScanTo = FEnd = FDone = 0;
  FFilling = false;
  FFailed = false;
}

void TMatchingLines::Rebuild(std::shared_ptr<TOpenFile> file, std::uint64_t end, TLineQuery query) {
  Clear();
  FQuery = std::move(query);
  FEnd = end;
  if (!file || FQuery.Empty()) {
    if (FChanged) FChanged();
    return;
  }
  FFile = std::move(file);
  FCounts.assign((FQuery.Rules ? FQuery.Rules->Count() : 0) + 1, 0);
  FFilling = true;
  Start(0, 0);
  if (FChanged) FChanged();
}

void TMatchingLines::Grow(std::uint64_t end) {
  if (end <= FEnd) return;
  FEnd = end;
  if (!FFile || FRunning) return;  // a running scan goes on to the new end once it ends
  Start(FTail ? FTail->Start : FResumeFrom, FTail ? FTail->Line : FResumeLine);
}

void TMatchingLines::Start(std::uint64_t from, std::uint64_t firstLine) {
  FResumeFrom = from;
  FResumeLine = firstLine;
  FTailStale = FTail.has_value();
  FScanTo = FEnd;
  auto job =
      std::make_shared<TLineScanJob>(TLineScanJob::TRequest{FFile, FQuery, from, firstLine, FEnd});
  FRunning = job;
  FWorker.Run([job](const TWorker::TWake& wake) { job->Run(wake); },
              FWakeGuard.Bind([this, job] { Woken(job); }));
}

void TMatchingLines::Woken(const std::shared_ptr<TLineScanJob>& job) {
  if (FRunning != job) return;  // stopped: its news is dropped
  TLineScanResult part = job->TakeProgress();
  std::optional<TLineScanResult> result = job->TakeResult();
  const std::uint64_t scanned = FResumeFrom + (result ? result->Done : part.Done);
  Take(part);
  if (!result) {
    if (FFilling) FDone = scanned;
    if (FChanged) FChanged();
    return;
  }
  FRunning.reset();
  if (result->Outcome == TLineScanResult::TOutcome::Cancelled) return;
  if (result->Outcome == TLineScanResult::TOutcome::Failed) {
    FFailed = true;
    FFilling = false;
    if (FChanged) FChanged();
    return;
  }
  Take(*result);
  FTailStale = false;
  if (result->Tail) FTail = std::move(result->Tail);
  FDone = std::max(FDone, scanned);
  if (FEnd > FScanTo) {
    Start(FTail ? FTail->Start : FResumeFrom, FTail ? FTail->Line : FResumeLine);
  } else {
    FFilling = false;
  }
  if (FChanged) FChanged();
}

void TMatchingLines::Take(TLineScanResult& part) {
  if (FTailStale && !part.Lines.empty()) {
    // The scan began again at the tail's line: what it finds of that line replaces the tail.
    FTail.reset();
    FTailStale = false;
  }
  FLines.Append(part.Lines);
  for (std::size_t i = 0; i < part.Counts.size() && i < FCounts.size(); ++i) {
    FCounts[i] += part.Counts[i];
  }
}

void TListedLineBlocks::Append(const std::vector<TListedLine>& lines) {
  for (std::size_t taken = 0; taken < lines.size();) {
    if ((FSize & KMask) == 0 && (FSize >> KShift) == FBlocks.size()) {
      FBlocks.push_back(std::make_unique<TListedLine[]>(KBlockLines));
    }
    const std::size_t room = KBlockLines - (FSize & KMask);
    const std::size_t step = std::min(room, lines.size() - taken);
    std::copy_n(lines.begin() + static_cast<std::ptrdiff_t>(taken), step,
                FBlocks[FSize >> KShift].get() + (FSize & KMask));
    taken += step;
    FSize += step;
  }
}

void TListedLineBlocks::Clear() noexcept {
  FBlocks.clear();
  FBlocks.shrink_to_fit();
  FSize = 0;
}

std::size_t TListedLineBlocks::AllocatedBytes() const noexcept {
  return FBlocks.size() * KBlockLines * sizeof(TListedLine) +
         FBlocks.capacity() * sizeof(FBlocks.front());
}

std::size_t TMatchingLines::Count() const noexcept {
  return FLines.Size() + (FTail && !FTailStale && FTail->Listed ? 1 : 0);
}

TListedLine TMatchingLines::At(std::size_t index) const noexcept {
  return index < FLines.Size() ? FLines[index] : *FTail->Listed;
}

std::vector<std::uint64_t> TMatchingLines::Counts() const {
  std::vector<std::uint64_t> counts = FCounts;
  if (FTail && !FTailStale) {
    for (const std::uint32_t entry : FTail->Holds) {
      if (entry < counts.size()) ++counts[entry];
    }
  }
  return counts;
}

std::optional<std::size_t> TMatchingLines::AtOrBefore(std::uint64_t line) const noexcept {
  const std::size_t count = Count();
  std::size_t low = 0;
  std::size_t high = count;  // the first index whose line lies after `line`
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (At(mid).Line() <= line) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  if (low == 0) return std::nullopt;
  return low - 1;
}

std::size_t TMatchingLines::AllocatedBytes() const noexcept {
  return FLines.AllocatedBytes() + FCounts.capacity() * sizeof(std::uint64_t) +
         (FTail ? FTail->Holds.capacity() * sizeof(std::uint32_t) : 0);
}

void TListedRows::Build(const TMatchingLines& lines, unsigned context, std::uint64_t lineCount) {
  FLines = &lines;
  FContext = context;
  FRows.clear();
  if (context == 0) {
    FRows.shrink_to_fit();
    return;
  }
  bool any = false;
  std::uint64_t next = 0;        // the first line not shown yet
  std::uint64_t afterUntil = 0;  // the after-context of the line listed last ends before it
  const auto showContext = [&](std::uint64_t to) {
    for (; next < to; ++next) FRows.emplace_back(next, TListedLine::KContext);
  };
  for (std::size_t i = 0; i < lines.Count(); ++i) {
    const TListedLine listed = lines.At(i);
    const std::uint64_t line = listed.Line();
    showContext(std::min(afterUntil, line));
    const std::uint64_t from = std::max(next, line > context ? line - context : 0);
    if (any && from > next) FRows.emplace_back(from, TListedLine::KSeparator);
    next = from;
    showContext(line);
    FRows.push_back(listed);
    next = line + 1;
    afterUntil = std::min(line + 1 + context, lineCount);
    any = true;
  }
  showContext(afterUntil);
}

std::size_t TListedRows::Count() const noexcept {
  if (!FLines) return 0;
  return FContext == 0 ? FLines->Count() : FRows.size();
}

TListedLine TListedRows::At(std::size_t row) const noexcept {
  return FContext == 0 ? FLines->At(row) : FRows[row];
}

std::optional<std::size_t> TListedRows::RowAtOrBefore(std::uint64_t line) const noexcept {
  if (!FLines) return std::nullopt;
  if (FContext == 0) return FLines->AtOrBefore(line);
  const auto after = std::upper_bound(
      FRows.begin(), FRows.end(), line,
      [](std::uint64_t value, const TListedLine& row) { return value < row.Line(); });
  if (after == FRows.begin()) return std::nullopt;
  return static_cast<std::size_t>(after - FRows.begin()) - 1;
}

bool ExportRows(const TListedRows& rows, const TFileLines& lines,
                const std::function<bool(std::string_view)>& write) {
  const TLineIndex& index = lines.Index();
  TOpenFile* file = lines.File().get();
  std::vector<char> bytes;
  for (std::size_t row = 0; row < rows.Count(); ++row) {
    const TListedLine listed = rows.At(row);
    if (listed.Kind() == TListedLine::KSeparator) {
      if (!write("--\n")) return false;
      continue;
    }
    const std::uint64_t line = listed.Line();
    if (!file || line < index.FirstLine() || line >= index.Count()) return false;
    const TLineIndex::TRange range = index.Range(static_cast<std::size_t>(line));
    // The line's bytes and up to two after it, which may be its line end.
    const std::uint64_t to = std::min(range.End + 2, index.End());
    for (std::uint64_t at = range.Start; at < to;) {
      bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(to - at, KPiece)));
      const std::optional<std::size_t> got = file->ReadAt(at, std::span(bytes));
      if (!got || *got != bytes.size()) return false;
      std::string_view piece(bytes.data(), bytes.size());
      const std::uint64_t pieceEnd = at + piece.size();
      if (pieceEnd > range.End) {
        // The piece ends past the line's bytes: keep only the line end after them.
        const auto inLine = static_cast<std::size_t>(range.End - at);
        const std::string_view after = piece.substr(inLine);
        std::size_t lineEnd = 0;
        if (after.starts_with("\r\n")) {
          lineEnd = 2;
        } else if (!after.empty() && (after[0] == '\r' || after[0] == '\n')) {
          lineEnd = 1;
        }
        piece = piece.substr(0, inLine + lineEnd);
      }
      if (!write(piece)) return false;
      at = pieceEnd;
    }
  }
  return true;
}

}  // namespace quorv
