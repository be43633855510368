/*
 * Tallies matching lines as a text arrives in pieces, then compares texts by the hashes of those
 * lines. Construction picks the line to stand in, Took scans from there and moves the point on as
 * lines end, and TakeResult adds the unfinished last line. Hashing and whole-line matching share
 * ReadBack for bytes that came before the current piece. TTextTally folds the results into counts
 * per hash, which Added uses up line by line to find what a rewrite brought in.
 */
#include "follower/line_tally.h"

#include <algorithm>
#include <string>
#include <utility>

namespace quorv {
namespace {

constexpr TLineHash KHashStart = 14695981039346656037ull;
constexpr TLineHash KHashPrime = 1099511628211ull;

TLineHash Hashed(TLineHash hash, std::string_view bytes) noexcept {
  for (const char byte : bytes) {
    // Where char is signed, byte 0x80 would otherwise widen to 0xFFFFFFFFFFFFFF80 and flip the
    // upper bits of the hash.
    hash ^= static_cast<unsigned char>(byte);
    hash *= KHashPrime;
  }
  return hash;
}

// The part of a line's bytes [range.Start, range.End) that `piece`, at pieceStart, holds.
std::string_view InPiece(TLineIndex::TRange range, std::uint64_t pieceStart,
                         std::string_view piece) {
  const std::uint64_t from = std::max(range.Start, pieceStart);
  const std::uint64_t to = std::min(range.End, pieceStart + piece.size());
  // For a line [90, 120) and a 50-byte piece at 100, from is 100 and to is 120, which gives
  // piece.substr(0, 20). Without an overlap the unsigned to - from could wrap, so that case leaves
  // first.
  if (to <= from) return {};
  return piece.substr(static_cast<std::size_t>(from - pieceStart),
                      static_cast<std::size_t>(to - from));
}

}  // namespace

TLineTally::TLineTally(const TRuleMatcher& matcher, TOpenFile& file, const TLineIndex& lines,
                       std::optional<TTallyPoint> open, bool firstLine)
    : FMatcher(matcher), FFile(file), FFirstLine(firstLine) {
  if (!lines.LastLineOpen()) {
    Begin(lines.Count());
    return;
  }
  Begin(lines.Count() - 1);
  if (open && open->Line == FPoint.Line && open->FedTo == lines.End()) {
    FPoint = *open;
  } else {
    // With no point to resume from, the line can still be tallied if it has no bytes yet;
    // otherwise its start was missed and it is passed over.
    FSeen = lines.Range(FPoint.Line).Start == lines.End();
  }
}

void TLineTally::Begin(std::size_t line) {
  // The fresh point also resets the matcher state, which keeps a plain entry from matching across
  // a line end.
  FPoint = TTallyPoint{};
  FPoint.Line = line;
  FSeen = true;
}

void TLineTally::Took(const TLineIndex& lines, std::uint64_t pieceStart, std::string_view piece,
                      const std::vector<std::size_t>* holding) {
  const std::uint64_t pieceEnd = pieceStart + piece.size();
  for (std::size_t line = FPoint.Line; line < lines.Count(); ++line) {
    if (line != FPoint.Line) Begin(line);
    const TLineIndex::TRange range = lines.Range(line);
    const std::uint64_t from = std::max(range.Start, pieceStart);
    const std::uint64_t to = std::min(range.End, pieceEnd);
    if (holding) {
      // The binary search needs `holding` in ascending order.
      FPoint.Holds = std::binary_search(holding->begin(), holding->end(), line);
    } else if (to > from) {
      FPoint.State = FMatcher.ScanPlain(FPoint.State,
                                        piece.substr(static_cast<std::size_t>(from - pieceStart),
                                                     static_cast<std::size_t>(to - from)),
                                        [this](std::uint32_t) { FPoint.Holds = true; });
    }
    FPoint.FedTo = range.End;
    const bool finished = line + 1 < lines.Count() || !lines.LastLineOpen();
    const bool first = FFirstLine && line == 0;
    if (!finished || !FSeen) continue;
    bool holds = FPoint.Holds;
    if (!holds && !holding && FMatcher.JudgesWholeLines()) {
      const std::optional<bool> whole = HoldsWhole(range, pieceStart, piece);
      if (!whole) continue;
      holds = *whole;
    }
    // The text's first line is hashed even when it holds no entry.
    if (!holds && !first) continue;
    const std::optional<TLineHash> hash = HashOf(range, pieceStart, piece);
    if (!hash) continue;
    if (holds) FTally.Lines.push_back({line, *hash});
    if (first) FTally.FirstLine = hash;
  }
  // Steps past a finished last line, so that the next call does not tally it again.
  if (!lines.LastLineOpen()) Begin(lines.Count());
}

template <class TTake>
bool TLineTally::ReadBack(std::uint64_t from, std::uint64_t to, TTake&& take) const {
  if (from >= to) return true;
  std::string bytes(
      static_cast<std::size_t>(std::min<std::uint64_t>(to - from, std::uint64_t{1} << 20)), '\0');
  for (std::uint64_t at = from; at < to;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(to - at, bytes.size()));
    const std::optional<std::size_t> got = FFile.ReadAt(at, {bytes.data(), want});
    // A short read just continues at the next byte, but zero bytes before `to` must fail, or the
    // loop would never advance.
    if (!got || *got == 0) return false;
    take(std::string_view(bytes.data(), *got));
    at += *got;
  }
  return true;
}

std::optional<TLineHash> TLineTally::HashOf(TLineIndex::TRange range, std::uint64_t pieceStart,
                                            std::string_view piece) const {
  TLineHash hash = KHashStart;
  if (!ReadBack(range.Start, std::min(pieceStart, range.End),
                [&](std::string_view bytes) { hash = Hashed(hash, bytes); })) {
    return std::nullopt;
  }
  // The hash takes one byte at a time, so carrying it on from the earlier bytes equals hashing the
  // line in one go.
  return Hashed(hash, InPiece(range, pieceStart, piece));
}

std::optional<bool> TLineTally::HoldsWhole(TLineIndex::TRange range, std::uint64_t pieceStart,
                                           std::string_view piece) const {
  std::vector<std::uint32_t> found;
  const std::string_view part = InPiece(range, pieceStart, piece);
  if (range.Start >= pieceStart) {
    FMatcher.MatchWhole(part, found);
    return !found.empty();
  }
  std::string line;
  if (!ReadBack(range.Start, std::min(pieceStart, range.End),
                [&](std::string_view bytes) { line.append(bytes); })) {
    return std::nullopt;
  }
  line.append(part);
  FMatcher.MatchWhole(line, found);
  return !found.empty();
}

TTally TLineTally::TakeResult(const TLineIndex& lines) {
  TTally tally = std::move(FTally);
  FTally = {};
  if (lines.LastLineOpen() && FPoint.Line + 1 == lines.Count() && FSeen) {
    tally.Open = FPoint;
    const TLineIndex::TRange range = lines.Range(FPoint.Line);
    // With range.End as pieceStart and an empty piece, both helpers read the whole line from the
    // file. If that fails, OpenLine stays empty while Open is still handed on.
    if (FPoint.Holds ||
        (FMatcher.JudgesWholeLines() && HoldsWhole(range, range.End, {}).value_or(false))) {
      if (const std::optional<TLineHash> hash = HashOf(range, range.End, {})) {
        tally.OpenLine = TTalliedLine{FPoint.Line, *hash};
      }
    }
  }
  return tally;
}

void TTextTally::Clear() noexcept { *this = TTextTally{}; }

void TTextTally::Reset(const TTally& tally) {
  Clear();
  FKnown = true;
  Add(tally);
}

void TTextTally::Add(const TTally& tally) {
  FCounts.reserve(FCounts.size() + tally.Lines.size());
  for (const TTalliedLine& line : tally.Lines) ++FCounts[line.Hash];
  if (tally.FirstLine) FFirstLine = tally.FirstLine;
  // Replaced, not kept: the open line may have grown, or have finished and been counted among
  // Lines above.
  FOpenLine = tally.OpenLine ? std::optional(tally.OpenLine->Hash) : std::nullopt;
  FOpen = tally.Open;
}

std::vector<std::size_t> TTextTally::Added(const TTally& next) const {
  // A copy, because matches use it up: if this text held a line twice and `next` has it at 3, 8
  // and 12, only 12 is added.
  std::unordered_map<TLineHash, std::size_t> held = FCounts;
  if (FOpenLine) ++held[*FOpenLine];
  std::vector<std::size_t> added;
  const auto take = [&](const TTalliedLine& line) {
    const auto found = held.find(line.Hash);
    if (found != held.end() && found->second > 0) {
      --found->second;
    } else {
      added.push_back(line.Line);
    }
  };
  for (const TTalliedLine& line : next.Lines) take(line);
  if (next.OpenLine) take(*next.OpenLine);
  return added;
}

}  // namespace quorv
