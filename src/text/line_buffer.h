#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/line_source.h"
#include "text/line_splitter.h"

namespace quorv {

// Frees a line buffer's block of memory the way it was allocated (large blocks are mapped and
// asked for huge pages).
struct TChunkFree {
  std::size_t Size = 0;
  bool Mapped = false;
  void operator()(void* data) const noexcept;
};

// An ordered list of byte-string lines, never sorted, duplicates allowed.
//
// Splitting rules: CR LF, a lone LF and a lone CR each end one line; LF followed by CR ends
// two; text that ends with a line end yields no empty line after it; a final piece without a
// line end is a line; the first NUL byte ends the text, and nothing after it is looked at.
// A line never holds CR, LF or NUL.
//
// Storage: the bytes live in large chunks and each line costs one 64-bit entry in an index that
// also grows in blocks, so growing never copies what is already stored (only an unfinished last
// line may move, once, when a chunk fills). A line's bytes are contiguous in one chunk.
class TLineBuffer final : public TLineSource {
public:
  // What one continuation changed: the lines from FirstChanged to the end are new, or (the
  // first of them, when the last line was unfinished) longer than before.
  struct TContinued {
    std::size_t FirstChanged = 0;
    bool StoppedAtNul = false;  // a NUL ended the text: the rest of this read is not looked at
  };

  TLineBuffer();
  ~TLineBuffer();
  TLineBuffer(TLineBuffer&&) noexcept;
  TLineBuffer& operator=(TLineBuffer&&) noexcept;
  // Buffers can be huge; a copy is made only on purpose, through Append.
  TLineBuffer(const TLineBuffer&) = delete;
  TLineBuffer& operator=(const TLineBuffer&) = delete;

  std::size_t Count() const noexcept override { return FLineCount; }
  bool Empty() const noexcept { return FLineCount == 0; }
  // Line `index` (< Count()) without its line end. Valid until the buffer changes.
  std::string_view Line(std::size_t index) const noexcept;
  // True while the last line has had no line end: continuing the text extends it.
  bool LastLineOpen() const noexcept override { return FSplit.Open; }
  std::uint64_t LineLength(std::size_t index) const noexcept override { return Line(index).size(); }
  std::uint64_t LongestLineLength() const noexcept override;

  void Clear() noexcept;
  // Adds one finished line. `line` must hold no CR, LF or NUL.
  void Add(std::string_view line);
  // Adds the lines of `source` in order; `source` is unchanged.
  void Append(const TLineBuffer& source);
  // Replaces the contents by the lines of `bytes`.
  void Split(std::string_view bytes);
  // Every line followed by CR LF; the empty text for an empty buffer.
  std::string Join() const;

  // Continues the text with `bytes`, as if they followed what was split or continued before:
  // an unfinished last line is extended, and a CR that ended the previous bytes followed by an
  // LF at the start of these is one line end. After StoppedAtNul the last line is finished.
  TContinued Continue(std::string_view bytes);

  // Zero-copy form of Continue for reading a file straight into the buffer: Reserve gives
  // writable room for at most `want` bytes (never empty when want > 0), Commit continues the
  // text with the first `used` bytes of that room. Nothing else may change the buffer between
  // the two calls.
  std::span<char> Reserve(std::size_t want);
  TContinued Commit(std::size_t used);

  // Bytes held in chunks and index blocks, for memory accounting.
  std::size_t AllocatedBytes() const noexcept;

private:
  std::string_view ReadLine(std::size_t index, std::uint64_t from,
                            std::size_t length) const override;

  struct TChunk {
    std::unique_ptr<char[], TChunkFree> Data;
    std::size_t Capacity = 0;
    std::size_t Used = 0;
    std::uint64_t Base = 0;  // position of Data[0] in the text's stored bytes
  };

  // Index entry: start position of a line (low 62 bits) and the line-end length of the line
  // before it (top 2 bits), so a line ends where the next starts, less that length.
  static constexpr unsigned KTermShift = 62;
  static constexpr std::uint64_t KPosMask = (std::uint64_t{1} << KTermShift) - 1;
  // Index block k holds KFirstBlock << k entries, so the index doubles without moving.
  static constexpr std::size_t KFirstBlock = 512;
  static constexpr std::size_t BlockOf(std::size_t index) noexcept {
    return static_cast<std::size_t>(std::bit_width(index / KFirstBlock + 1)) - 1;
  }
  static constexpr std::size_t BlockStart(std::size_t block) noexcept {
    return KFirstBlock * ((std::size_t{1} << block) - 1);
  }

  std::uint64_t Entry(std::size_t index) const noexcept {
    const std::size_t block = BlockOf(index);
    return FBlocks[block][index - BlockStart(block)];
  }
  void PushEntry(std::uint64_t position, unsigned termBefore);
  const TChunk& ChunkAt(std::uint64_t position) const noexcept;
  // Makes the last chunk hold at least `room` free bytes, moving an unfinished last line along
  // so that its bytes stay contiguous.
  void EnsureRoom(std::size_t room);
  std::uint64_t OpenLineStart() const noexcept;

  std::vector<TChunk> FChunks;
  std::vector<std::unique_ptr<std::uint64_t[], TChunkFree>> FBlocks;
  std::size_t FLineCount = 0;
  std::uint64_t FEnd = 0;      // stored bytes so far
  unsigned FLastTerm = 0;      // line-end length of the last line
  std::uint64_t FLongest = 0;  // the longest finished line
  TSplitState FSplit;
};

}  // namespace quorv
