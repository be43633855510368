#include "follower/file_search.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <utility>

#include "chars/shown_chars.h"
#include "follower/needle_search.h"

namespace quorv {
namespace {

// Bytes read at a time: large enough that a read costs little per byte, small enough that the
// bytes are still in the processor's cache when they are searched.
constexpr std::size_t KPiece = std::size_t{1} << 20;
// Bytes read at a time while looking for a hit's line start and end.
constexpr std::size_t KLineStep = 4096;
// A line is searched for watch-list entries in parts of at most this many bytes: matches across
// the cut are missed in longer lines, whose bytes are not all kept.
constexpr std::size_t KLongestRuleLine = std::size_t{16} << 20;

bool IsLineEndOrNul(char c) noexcept { return c == '\r' || c == '\n' || c == '\0'; }

bool Findable(const TNeedle& needle) {
  return !needle.Bytes.empty() &&
         std::none_of(needle.Bytes.begin(), needle.Bytes.end(), IsLineEndOrNul);
}

}  // namespace

bool HitShownWhole(std::string_view line, std::size_t start, TNeedleForm form, bool open) noexcept {
  const bool utf8 = FormOf(line, open).Encoding == TEncoding::Utf8;
  switch (form) {
    case TNeedleForm::Any:
      return utf8 || StartsShownChar(TEncoding::Cp932, line, start);
    case TNeedleForm::Utf8:
      return utf8;
    case TNeedleForm::Cp932:
      return !utf8 && StartsShownChar(TEncoding::Cp932, line, start);
    case TNeedleForm::Chosen:
      break;
  }
  return false;
}

TFindJob::TFindJob(TFindRequest request) : FRequest(std::move(request)) {
  std::erase_if(FRequest.Needles, [](const TNeedle& needle) { return !Findable(needle); });
  if (FRequest.Rules && FRequest.Rules->Empty()) FRequest.Rules.reset();
  for (const TNeedle& needle : FRequest.Needles) {
    FSearches.emplace_back(needle.Bytes, FRequest.IgnoreAsciiCase);
    FLongest = std::max(FLongest, needle.Bytes.size());
  }
}

void TFindJob::Run(const TWorker::TWake& wake) {
  TFindResult result = Search();
  {
    const std::lock_guard lock(FMutex);
    FResult = result;
  }
  wake();
}

std::optional<TFindResult> TFindJob::TakeResult() {
  const std::lock_guard lock(FMutex);
  return std::exchange(FResult, std::nullopt);
}

TFindResult TFindJob::Search() {
  TFindResult result;
  if ((FSearches.empty() && !FRequest.Rules) || !FRequest.File) return result;
  const std::uint64_t from = std::min(FRequest.From, FRequest.End);
  const bool forward = FRequest.Direction == TFindDirection::Forward;
  // Forward: [from, End), then [0, from); backward: [0, from), then [from, End).
  const std::array<std::pair<std::uint64_t, std::uint64_t>, 2> parts =
      forward ? std::array{std::pair{from, FRequest.End}, std::pair{std::uint64_t{0}, from}}
              : std::array{std::pair{std::uint64_t{0}, from}, std::pair{from, FRequest.End}};
  for (std::size_t part = 0; part < parts.size(); ++part) {
    const auto [begin, end] = parts[part];
    switch (FRequest.Rules ? ScanRules(begin, end, forward) : Scan(begin, end, forward)) {
      case TScan::Found:
        return {TFindResult::TOutcome::Found, FHit.Offset, FHit.Length, part == 1};
      case TScan::Failed:
        return {TFindResult::TOutcome::Failed, 0, 0, false};
      case TScan::Cancelled:
        return {TFindResult::TOutcome::Cancelled, 0, 0, false};
      case TScan::Absent:
        break;
    }
  }
  return result;
}

TFindJob::TScan TFindJob::Scan(std::uint64_t from, std::uint64_t to, bool forward) {
  if (from >= to) return TScan::Absent;
  // A hit starting before `to` may end up to FLongest - 1 bytes after it; each piece is
  // searched together with that many bytes of its neighbour (`carry`), so no hit is missed
  // where pieces meet.
  const std::uint64_t end = std::min(FRequest.End, to + (FLongest - 1));
  const std::size_t overlap = FLongest - 1;
  FBuffer.resize(KPiece + overlap);
  std::size_t carry = 0;
  std::uint64_t next = forward ? from : end;  // the next byte to read, or one past it
  while (forward ? next < end : next > from) {
    if (FCancelled.load(std::memory_order_relaxed)) return TScan::Cancelled;
    const auto want = static_cast<std::size_t>(
        std::min<std::uint64_t>(KPiece, forward ? end - next : next - from));
    const std::uint64_t at = forward ? next : next - want;
    if (!forward) {
      // The bytes after this piece, kept at the buffer's start, go after it.
      std::memmove(FBuffer.data() + want, FBuffer.data(), carry);
    }
    const std::optional<std::size_t> got =
        FRequest.File->ReadAt(at, std::span(FBuffer.data() + (forward ? carry : 0), want));
    if (!got) return TScan::Failed;
    if (*got == 0 && forward) return TScan::Absent;  // the file ends sooner now
    // Backward, a short read (the file was cut) leaves no bytes after the piece to join.
    const std::size_t joined = forward || *got == want ? carry : 0;
    const std::uint64_t base = forward ? at - carry : at;
    const std::string_view piece(FBuffer.data(), *got + joined);
    const std::size_t startsBefore =
        to > base ? static_cast<std::size_t>(std::min<std::uint64_t>(to - base, piece.size())) : 0;
    const std::optional<THit> hit = BestIn(piece, base, startsBefore, forward);
    if (FReadFailed) return TScan::Failed;
    if (hit) {
      FHit = *hit;
      return TScan::Found;
    }
    carry = std::min(overlap, piece.size());
    if (forward) {
      std::memmove(FBuffer.data(), piece.data() + piece.size() - carry, carry);
      next += *got;
    } else {
      next = at;
    }
  }
  return TScan::Absent;
}

std::optional<std::uint64_t> TFindJob::LineStart(std::uint64_t at) {
  std::array<char, KLineStep> step{};
  std::uint64_t start = at;
  while (start > 0 && at - start <= KLongestCheckedLine) {
    const std::uint64_t from = start - std::min<std::uint64_t>(start, KLineStep);
    const std::optional<std::size_t> got =
        FRequest.File->ReadAt(from, std::span(step.data(), static_cast<std::size_t>(start - from)));
    if (!got) return std::nullopt;
    const std::string_view bytes(step.data(), *got);
    const auto last = std::find_if(bytes.rbegin(), bytes.rend(), IsLineEndOrNul);
    if (last != bytes.rend()) return from + static_cast<std::uint64_t>(bytes.rend() - last);
    if (*got < start - from) return start;  // the file was cut meanwhile
    start = from;
  }
  return start;
}

TFindJob::TScan TFindJob::ScanRules(std::uint64_t from, std::uint64_t to, bool forward) {
  if (from >= to) return TScan::Absent;
  const std::optional<std::uint64_t> start = LineStart(from);
  if (!start) return TScan::Failed;
  const TRuleMatcher& rules = *FRequest.Rules;
  std::optional<THit> best;
  // Searches one line, at `base` in the file; true when the search is over.
  const auto searchLine = [&](std::string_view line, std::uint64_t base) {
    if (base >= to) return true;
    rules.Occurrences(line, [&](std::uint32_t, std::size_t begin, std::size_t end) {
      const THit hit{base + begin, end - begin};
      if (hit.Offset < from || hit.Offset >= to) return;
      if (!best || (forward ? hit.Offset < best->Offset : hit.Offset > best->Offset)) best = hit;
    });
    return forward && best.has_value();
  };
  FBuffer.resize(KPiece);
  std::string line;  // the bytes of the line begun in an earlier piece
  std::uint64_t lineStart = *start;
  std::uint64_t next = *start;
  bool over = false;
  while (!over && next < FRequest.End) {
    if (FCancelled.load(std::memory_order_relaxed)) return TScan::Cancelled;
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(KPiece, FRequest.End - next));
    const std::optional<std::size_t> got =
        FRequest.File->ReadAt(next, std::span(FBuffer.data(), want));
    if (!got) return TScan::Failed;
    if (*got == 0) break;  // the file ends sooner now
    std::string_view piece(FBuffer.data(), *got);
    const std::uint64_t pieceStart = next;
    next += *got;
    for (std::size_t at = 0; !over;) {
      const auto stop = std::find_if(piece.begin() + static_cast<std::ptrdiff_t>(at), piece.end(),
                                     IsLineEndOrNul);
      const std::string_view part =
          piece.substr(at, static_cast<std::size_t>(stop - piece.begin()) - at);
      if (stop == piece.end()) {
        line.append(part);
        if (line.size() >= KLongestRuleLine) {
          over = searchLine(line, lineStart);
          lineStart += line.size();
          line.clear();
        }
        break;
      }
      if (line.empty()) {
        over = searchLine(part, pieceStart + at);
      } else {
        line.append(part);
        over = searchLine(line, lineStart);
        line.clear();
      }
      at = static_cast<std::size_t>(stop - piece.begin()) + 1;
      lineStart = pieceStart + at;
    }
  }
  if (!over && !line.empty()) searchLine(line, lineStart);
  if (!best) return TScan::Absent;
  FHit = *best;
  return TScan::Found;
}

std::optional<TFindJob::THit> TFindJob::BestIn(std::string_view piece, std::uint64_t base,
                                               std::size_t startsBefore, bool forward) {
  std::optional<THit> best;
  for (std::size_t k = 0; k < FSearches.size(); ++k) {
    const TNeedleSearch& search = FSearches[k];
    const std::size_t length = search.Size();
    // Hits start in [0, startsBefore) and end within `piece`.
    std::string_view area = piece.substr(0, std::min(piece.size(), startsBefore + length - 1));
    std::size_t skipped = 0;  // bytes of `piece` before `area` (forward)
    for (;;) {
      std::size_t found = forward ? search.FindFirst(area) : search.FindLast(area);
      if (found == TNeedleSearch::npos) break;
      found += skipped;
      const THit hit{base + found, length};
      if (best && (forward ? hit.Offset >= best->Offset : hit.Offset <= best->Offset)) break;
      const std::optional<bool> shown = Shown(hit, FRequest.Needles[k].Form);
      if (!shown) {
        FReadFailed = true;
        return std::nullopt;
      }
      if (*shown) {
        best = hit;
        break;
      }
      if (forward) {
        area.remove_prefix(found + 1 - skipped);
        skipped = found + 1;
      } else {
        area = area.substr(0, found + length - 1);
      }
    }
  }
  return best;
}

std::optional<bool> TFindJob::Shown(const THit& hit, TNeedleForm form) {
  if (form == TNeedleForm::Chosen && !FRequest.StartsChar) return true;
  const std::optional<std::uint64_t> lineStart = LineStart(hit.Offset);
  if (!lineStart) return std::nullopt;
  const std::uint64_t start = *lineStart;
  if (hit.Offset - start > KLongestCheckedLine) return true;
  std::array<char, KLineStep> step{};
  // On to the line's end.
  std::uint64_t end = hit.Offset + hit.Length;
  for (bool found = false; !found && end < FRequest.End;) {
    if (end - start > KLongestCheckedLine) return true;
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(FRequest.End - end, KLineStep));
    const std::optional<std::size_t> got = FRequest.File->ReadAt(end, std::span(step.data(), want));
    if (!got) return std::nullopt;
    const std::string_view bytes(step.data(), *got);
    const auto first = std::find_if(bytes.begin(), bytes.end(), IsLineEndOrNul);
    found = first != bytes.end() || *got < want;
    end += static_cast<std::uint64_t>(first - bytes.begin());
  }
  if (end - start > KLongestCheckedLine) return true;
  FLine.resize(static_cast<std::size_t>(end - start));
  const std::optional<std::size_t> got = FRequest.File->ReadAt(start, std::span(FLine));
  if (!got) return std::nullopt;
  if (*got != FLine.size()) return false;  // the file was cut meanwhile
  const auto at = static_cast<std::size_t>(hit.Offset - start);
  if (form == TNeedleForm::Chosen) return !FRequest.StartsChar || FRequest.StartsChar(FLine, at);
  return HitShownWhole(FLine, at, form, end == FRequest.End);
}

void TFinder::Find(TFindRequest request, TDone done) {
  Cancel();
  auto job = std::make_shared<TFindJob>(std::move(request));
  FRunning = job;
  FDone = std::move(done);
  auto woken = [this, job] {
    if (FRunning != job) return;  // cancelled: its result is dropped
    std::optional<TFindResult> result = job->TakeResult();
    if (!result) return;
    FRunning.reset();
    std::exchange(FDone, nullptr)(*result);
  };
  FWorker.Run([job](const TWorker::TWake& wake) { job->Run(wake); },
              FWakeGuard.Bind(std::move(woken)));
}

void TFinder::Cancel() {
  if (!FRunning) return;
  FRunning->Cancel();
  FRunning.reset();
  FDone = nullptr;
}

}  // namespace quorv
