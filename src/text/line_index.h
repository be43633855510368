#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "text/line_splitter.h"

namespace quorv {

// Where the lines of a text that stays in its file lie: each line as a byte range of the file,
// in about two bytes a line, so that a file of any size can be followed with little memory.
//
// The text is split by SplitPiece with NUL runs as gaps. Lines are numbered from 0 in the whole
// text; an index made by Continuation() holds only the lines from its FirstLine() on and is
// appended to the index it continues by Splice, which lets one thread split new text while
// another reads the lines already indexed. The split begins afresh after a line end or a NUL,
// so parts of a text that begin there can be indexed side by side and joined by Append.
class TLineIndex {
public:
  struct TRange {
    std::uint64_t Start = 0;
    std::uint64_t End = 0;  // one past the line's last byte
    bool operator==(const TRange&) const = default;
  };

  TLineIndex() = default;
  // An index of the text from byte `start` on, where a line end or a NUL stands just before
  // `start` (or nothing does): its lines are numbered from 0 until Append puts them after the
  // lines of the bytes before.
  explicit TLineIndex(std::uint64_t start) : FLastEnd(start), FOpenStart(start), FEnd(start) {}
  TLineIndex(TLineIndex&&) noexcept = default;
  TLineIndex& operator=(TLineIndex&&) noexcept = default;
  // An index can be large; it is moved, never copied.
  TLineIndex(const TLineIndex&) = delete;
  TLineIndex& operator=(const TLineIndex&) = delete;

  // Lines so far, an open last line included.
  [[nodiscard]] std::size_t Count() const noexcept {
    return FFirstLine + FFinished + (FSplit.Open ? 1 : 0);
  }
  // The number of the first line this index holds: 0 unless it was made by Continuation().
  [[nodiscard]] std::size_t FirstLine() const noexcept { return FFirstLine; }
  // True while the last line has had no line end: the next bytes may make it longer.
  [[nodiscard]] bool LastLineOpen() const noexcept { return FSplit.Open; }
  // Bytes of the text split so far: the next bytes continue it at this offset.
  [[nodiscard]] std::uint64_t End() const noexcept { return FEnd; }
  // Where line `line` (FirstLine() <= line < Count()) lies in the text.
  [[nodiscard]] TRange Range(std::size_t line) const noexcept;
  // The length of the longest line this index holds.
  [[nodiscard]] std::uint64_t Longest() const noexcept {
    return FSplit.Open ? std::max(FLongest, FEnd - FOpenStart) : FLongest;
  }
  // The first line (>= FirstLine()) that ends after `offset`: the line holding the byte at
  // `offset`, or the next line when that byte is a line end or lies in a gap; Count() when no
  // line ends after it. Costs a binary search and the decoding of a few entries.
  [[nodiscard]] std::size_t LineEndingAfter(std::uint64_t offset) const noexcept;

  // Continues the text with its next `bytes`, which lie at End().
  void Continue(std::string_view bytes);
  // Continues the text with `count` NUL bytes (a hole in the file), as Continue would.
  void ContinueWithNuls(std::uint64_t count);

  // An index that goes on where this one stands: it holds no line yet, its first line number
  // follows this index's finished lines, and an open last line of this index goes on in it.
  [[nodiscard]] TLineIndex Continuation() const;
  // Moves this index's finished lines into an index that can be spliced where this one began;
  // this index keeps only its open line, if any, and goes on from there.
  [[nodiscard]] TLineIndex TakeFinished();
  // Appends `next`, which continues this index (made by Continuation() and continued, or taken
  // from such an index by TakeFinished()); an open last line of this index is replaced by
  // what `next` made of it.
  void Splice(TLineIndex&& next);

  // True when an index of the bytes from End() on can be appended: the bytes split so far end
  // with a NUL or a line end that no LF can extend, or there are none.
  [[nodiscard]] bool Appendable() const noexcept { return !FSplit.Open && !FSplit.SwallowLf; }
  // Appends `next`, an index made by TLineIndex(End()) and continued, when Appendable().
  void Append(TLineIndex&& next);

  // Bytes held, for memory accounting.
  [[nodiscard]] std::size_t AllocatedBytes() const noexcept;

private:
  // A run of finished lines: per line, varint (start - end of the line before) and varint
  // (end - start), with a point to start decoding every KSyncLines lines.
  struct TSync {
    std::uint64_t PrevEnd = 0;  // end of the line before the synced one
    std::uint32_t Offset = 0;   // where the synced line's entry starts in Bytes
  };
  // Entry bytes from malloc, so that a piece's room grows and shrinks by realloc: giving back
  // a sealed piece's spare room moves no bytes and touches no fresh memory.
  struct TFreeBytes {
    void operator()(std::uint8_t* bytes) const noexcept { std::free(bytes); }
  };
  using TEntryBytes = std::unique_ptr<std::uint8_t[], TFreeBytes>;
  struct TPiece {
    std::size_t FirstLine = 0;
    std::uint32_t Count = 0;
    std::uint64_t LastEnd = 0;  // end of the piece's last line
    TEntryBytes Bytes;          // entries in the first Used bytes; the rest is room
    std::size_t Used = 0;
    std::size_t Room = 0;
    std::uint64_t Longest = 0;  // the length of its longest line
    std::vector<TSync> Syncs;
  };
  static constexpr std::uint32_t KSyncLines = 32;
  static constexpr std::uint32_t KPieceLines = 1u << 16;

  void AddFinished(std::uint64_t start, std::uint64_t end);
  // A piece that takes no more lines: its room is given back.
  static void Seal(TPiece& piece);
  void AppendPiece(TPiece&& piece);
  static TRange RangeIn(const TPiece& piece, std::size_t index) noexcept;

  std::size_t FFirstLine = 0;
  std::size_t FFinished = 0;     // finished lines held
  std::vector<TPiece> FPieces;   // the finished lines, in order
  std::uint64_t FLastEnd = 0;    // end of the last finished line (or where this index began)
  std::uint64_t FOpenStart = 0;  // start of the open last line, while FSplit.Open
  std::uint64_t FEnd = 0;
  std::uint64_t FLongest = 0;  // of the finished lines
  std::size_t FPieceRoom = 0;  // room to give a new piece: about what a full piece took
  TSplitState FSplit;
};

}  // namespace quorv
