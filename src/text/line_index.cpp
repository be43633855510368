/*
 * Records where lines lie in a text without keeping its bytes: each finished line is stored as two
 * varints, the gap since the previous line's end and the line's length. Continue sends bytes
 * through SplitPiece to AddFinished, which packs the entries into pieces; Range and
 * LineEndingAfter find a piece by binary search and decode from a sync point. The open last line
 * has no entry; FOpenStart and FEnd mark it. Continuation, TakeFinished, Splice and Append pass
 * pieces and this state between adjoining indexes.
 */
#include "text/line_index.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <utility>

namespace quorv {
namespace {

// The longest varint: ten bytes for 64 bits.
constexpr std::size_t KMaxVarint = 10;

std::uint8_t* PutVarint(std::uint8_t* p, std::uint64_t value) noexcept {
  while (value >= 0x80) {
    *p++ = static_cast<std::uint8_t>(value | 0x80);
    value >>= 7;
  }
  *p++ = static_cast<std::uint8_t>(value);
  return p;
}

std::uint64_t GetVarint(const std::uint8_t*& p) noexcept {
  std::uint64_t value = *p & 0x7F;
  for (unsigned shift = 7; *p++ & 0x80; shift += 7) value |= std::uint64_t{*p & 0x7Fu} << shift;
  return value;
}

// Gives the piece `room` bytes of room for entries, keeping those it holds.
template <class TBytes>
void Resize(TBytes& bytes, std::size_t room) {
  auto* fresh =
      static_cast<std::uint8_t*>(std::realloc(bytes.get(), std::max<std::size_t>(room, 1)));
  // A failed realloc leaves the old block alive and still owned by `bytes`, so the entries survive
  // the throw. After a success the old pointer must be released, not freed.
  if (fresh == nullptr) throw std::bad_alloc();
  (void)bytes.release();
  bytes.reset(fresh);
}

}  // namespace

TLineIndex::TRange TLineIndex::Range(std::size_t line) const noexcept {
  assert(line >= FFirstLine && line < Count());
  if (FSplit.Open && line + 1 == Count()) return {FOpenStart, FEnd};
  // Pieces can be part full after AppendPiece, so the piece is searched for and not computed from
  // the line number.
  const auto piece =
      std::upper_bound(FPieces.begin(), FPieces.end(), line,
                       [](std::size_t n, const TPiece& p) { return n < p.FirstLine; }) -
      1;
  return RangeIn(*piece, line - piece->FirstLine);
}

std::size_t TLineIndex::LineEndingAfter(std::uint64_t offset) const noexcept {
  const auto piece =
      std::upper_bound(FPieces.begin(), FPieces.end(), offset,
                       [](std::uint64_t at, const TPiece& p) { return at < p.LastEnd; });
  if (piece == FPieces.end()) {
    return FSplit.Open && FEnd > offset ? Count() - 1 : Count();
  }
  // Every line before a synced one ends at or before its PrevEnd.
  auto sync = std::upper_bound(piece->Syncs.begin(), piece->Syncs.end(), offset,
                               [](std::uint64_t at, const TSync& s) { return at < s.PrevEnd; });
  // The first sync can lie past `offset`, when the offset falls on the line end between two
  // indexes joined by Append; decoding then begins at the piece's first line. The loop below needs
  // no bound, because the chosen piece has LastEnd > offset.
  if (sync != piece->Syncs.begin()) --sync;
  const std::uint8_t* p = piece->Bytes.get() + sync->Offset;
  std::uint64_t end = sync->PrevEnd;
  for (auto line = static_cast<std::size_t>(sync - piece->Syncs.begin()) * KSyncLines;; ++line) {
    end += GetVarint(p);
    end += GetVarint(p);
    if (end > offset) return piece->FirstLine + line;
  }
}

TLineIndex::TRange TLineIndex::RangeIn(const TPiece& piece, std::size_t index) noexcept {
  const TSync& sync = piece.Syncs[index / KSyncLines];
  const std::uint8_t* p = piece.Bytes.get() + sync.Offset;
  TRange range{0, sync.PrevEnd};
  for (std::size_t i = index - index % KSyncLines;; ++i) {
    range.Start = range.End + GetVarint(p);
    range.End = range.Start + GetVarint(p);
    if (i == index) return range;
  }
}

void TLineIndex::Seal(TPiece& piece) {
  if (piece.Room != piece.Used) {
    Resize(piece.Bytes, piece.Used);
    piece.Room = piece.Used;
  }
  piece.Syncs.shrink_to_fit();
}

void TLineIndex::AddFinished(std::uint64_t start, std::uint64_t end) {
  assert(start >= FLastEnd && end >= start);
  if (FPieces.empty() || FPieces.back().Count == KPieceLines) {
    // Room as much as the last full piece took, which a file's next lines mostly need too.
    if (!FPieces.empty()) {
      FPieceRoom = FPieces.back().Used + FPieces.back().Used / 8;
      Seal(FPieces.back());
    }
    const std::size_t room = FPieceRoom;
    TPiece& fresh = FPieces.emplace_back();
    fresh.FirstLine = FFirstLine + FFinished;
    Resize(fresh.Bytes, room);
    fresh.Room = room;
  }
  TPiece& piece = FPieces.back();
  if (piece.Count % KSyncLines == 0) {
    piece.Syncs.push_back({FLastEnd, static_cast<std::uint32_t>(piece.Used)});
  }
  // Two varints of ten bytes are the worst case for an entry. A piece made while FPieceRoom is 0
  // gets 256 bytes here and doubles from then on.
  if (piece.Room - piece.Used < 2 * KMaxVarint) {
    piece.Room = std::max<std::size_t>(2 * piece.Room, 256);
    Resize(piece.Bytes, piece.Room);
  }
  std::uint8_t* p = piece.Bytes.get() + piece.Used;
  p = PutVarint(p, start - FLastEnd);
  p = PutVarint(p, end - start);
  piece.Used = static_cast<std::size_t>(p - piece.Bytes.get());
  piece.Longest = std::max(piece.Longest, end - start);
  FLongest = std::max(FLongest, end - start);
  ++piece.Count;
  piece.LastEnd = end;
  FLastEnd = end;
  ++FFinished;
}

void TLineIndex::Continue(std::string_view bytes) {
  struct TSink {
    TLineIndex& Index;
    std::uint64_t Base;
    void Begin(std::size_t at) { Index.FOpenStart = Base + at; }
    void Finish(std::size_t at, std::size_t) { Index.AddFinished(Index.FOpenStart, Base + at); }
    // Nothing to change: the line ended before its CR, and the LF only widens the gap to the next
    // one. "ab\r" then "\ncd\n" gives the ranges 0 to 2 and 4 to 6, the second stored as 2 and 2.
    void WidenEnd() {}
  } sink{*this, FEnd};
  SplitPiece(FSplit, bytes.data(), bytes.size(), TNulRule::Gap, sink);
  FEnd += bytes.size();
}

void TLineIndex::ContinueWithNuls(std::uint64_t count) {
  if (count == 0) return;
  // The hole ends an open line at its first byte. FLastEnd does not move over the hole, which so
  // becomes part of the next line's gap.
  if (FSplit.Open) AddFinished(FOpenStart, FEnd);
  FSplit = {};
  FEnd += count;
}

TLineIndex TLineIndex::Continuation() const {
  TLineIndex next;
  next.FFirstLine = FFirstLine + FFinished;
  next.FLastEnd = FLastEnd;
  next.FOpenStart = FOpenStart;
  next.FEnd = FEnd;
  next.FSplit = FSplit;
  return next;
}

TLineIndex TLineIndex::TakeFinished() {
  TLineIndex part;
  part.FFirstLine = FFirstLine;
  part.FFinished = std::exchange(FFinished, 0);
  part.FPieces = std::exchange(FPieces, {});
  part.FLastEnd = FLastEnd;
  part.FEnd = FLastEnd;
  part.FLongest = std::exchange(FLongest, 0);
  FFirstLine = part.FFirstLine + part.FFinished;
  return part;
}

void TLineIndex::Splice(TLineIndex&& next) {
  assert(next.FFirstLine == FFirstLine + FFinished);
  for (TPiece& piece : next.FPieces) AppendPiece(std::move(piece));
  assert(FFinished == next.FFirstLine + next.FFinished - FFirstLine);
  // Taken over only after the pieces, as merged lines are coded against FLastEnd. This index's
  // open line is never added by itself: it is either finished in the pieces of `next` or still
  // open in its state.
  FLastEnd = next.FLastEnd;
  FOpenStart = next.FOpenStart;
  FEnd = next.FEnd;
  FSplit = next.FSplit;
  next = TLineIndex{};
}

void TLineIndex::Append(TLineIndex&& next) {
  assert(Appendable() && next.FFirstLine == 0);
  const std::size_t first = FFirstLine + FFinished;
  next.FFirstLine = first;
  for (TPiece& piece : next.FPieces) piece.FirstLine += first;
  // Before its first line, `next` counts from where it began; the last line ended here.
  if (next.FFinished == 0) next.FLastEnd = FLastEnd;
  Splice(std::move(next));
}

void TLineIndex::AppendPiece(TPiece&& piece) {
  // Merging decodes and codes each line again, so it is kept to pieces of under 32768 lines that
  // still fit in the last one.
  const bool merge = !FPieces.empty() && FPieces.back().Count + piece.Count <= KPieceLines &&
                     piece.Count < KPieceLines / 2;
  if (merge) {
    // Small pieces (a poll's few lines) join the last one, so that following a log for days
    // does not pile up pieces.
    const std::uint8_t* p = piece.Bytes.get();
    std::uint64_t end = piece.Syncs.front().PrevEnd;
    for (std::uint32_t i = 0; i < piece.Count; ++i) {
      const std::uint64_t start = end + GetVarint(p);
      end = start + GetVarint(p);
      AddFinished(start, end);
    }
    return;
  }
  // AddFinished writes only to the last piece, so the one about to stop being last takes no more
  // lines.
  if (!FPieces.empty()) Seal(FPieces.back());
  FFinished += piece.Count;
  FLongest = std::max(FLongest, piece.Longest);
  FLastEnd = piece.LastEnd;
  FPieces.push_back(std::move(piece));
}

std::size_t TLineIndex::AllocatedBytes() const noexcept {
  std::size_t total = FPieces.capacity() * sizeof(TPiece);
  for (const TPiece& piece : FPieces) {
    total += piece.Room + piece.Syncs.capacity() * sizeof(TSync);
  }
  return total;
}

}  // namespace quorv
