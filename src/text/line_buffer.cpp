/*
 * Keeps split text in memory as raw bytes in chunks, beside an index with one packed entry a line.
 * Text enters through Reserve and Commit, which Continue and Split use too, and ready lines
 * through Add. SplitPiece reports line starts and ends to the sink in Commit, which writes the
 * entries. An entry carries the line-end length of the line before it, so FLastTerm holds that
 * length until the next line begins. FEnd ties chunks and index together and must grow with the
 * last chunk's Used.
 */
#include "text/line_buffer.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

namespace quorv {
namespace {

constexpr std::size_t KMinChunk = 256;
constexpr std::size_t KMaxChunk = std::size_t{64} << 20;
// Room smaller than this at the end of a chunk is not handed out; a fresh chunk is taken.
constexpr std::size_t KMinReserve = std::size_t{64} << 10;

// Chunks from this size on are mapped straight from the system (and, on Linux, asked for huge
// pages): filling a large file's bytes then costs a few hundred page faults a gigabyte instead
// of a quarter million, and freeing them returns the memory at once.
constexpr std::size_t KMappedChunk = std::size_t{2} << 20;

}  // namespace

void TChunkFree::operator()(void* data) const noexcept {
  if (Mapped) {
#ifdef _WIN32
    ::VirtualFree(data, 0, MEM_RELEASE);
#else
    ::munmap(data, Size);
#endif
  } else {
    ::operator delete(data);
  }
}

namespace {

// `count` elements of T, uninitialised.
template <class T>
std::unique_ptr<T[], TChunkFree> Allocate(std::size_t count) {
  const std::size_t bytes = count * sizeof(T);
  // The size alone picks the source, and Mapped records the choice so that TChunkFree releases the
  // memory the same way. Index block 9 is the first to reach the limit: 512 << 9 entries of 8
  // bytes are exactly 2 MiB.
  if (bytes < KMappedChunk) return {static_cast<T*>(::operator new(bytes)), {bytes, false}};
#ifdef _WIN32
  void* data = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (data == nullptr) throw std::bad_alloc();
#else
  void* data = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (data == MAP_FAILED) throw std::bad_alloc();
  ::madvise(data, bytes, MADV_HUGEPAGE);
#endif
  return {static_cast<T*>(data), {bytes, true}};
}

}  // namespace

TLineBuffer::TLineBuffer() = default;
TLineBuffer::~TLineBuffer() = default;
TLineBuffer::TLineBuffer(TLineBuffer&&) noexcept = default;
TLineBuffer& TLineBuffer::operator=(TLineBuffer&&) noexcept = default;

std::string_view TLineBuffer::Line(std::size_t index) const noexcept {
  assert(index < FLineCount);
  const std::uint64_t start = Entry(index) & KPosMask;
  const std::uint64_t end = index + 1 < FLineCount
                                ? (Entry(index + 1) & KPosMask) - (Entry(index + 1) >> KTermShift)
                                : FEnd - FLastTerm;
  if (end == start) return {};
  const TChunk& chunk = ChunkAt(start);
  return {chunk.Data.get() + (start - chunk.Base), static_cast<std::size_t>(end - start)};
}

std::string_view TLineBuffer::ReadLine(std::size_t index, std::uint64_t from,
                                       std::size_t length) const {
  const std::string_view line = Line(index);
  if (from >= line.size()) return {};
  return line.substr(static_cast<std::size_t>(from), length);
}

const TLineBuffer::TChunk& TLineBuffer::ChunkAt(std::uint64_t position) const noexcept {
  // The last chunk whose base is not past `position`; an emptied chunk shares its base with
  // the next one, so taking the last such chunk skips it.
  auto it = std::upper_bound(FChunks.begin(), FChunks.end(), position,
                             [](std::uint64_t pos, const TChunk& c) { return pos < c.Base; });
  return *(it - 1);
}

void TLineBuffer::Clear() noexcept {
  FChunks.clear();
  FBlocks.clear();
  FLineCount = 0;
  FEnd = 0;
  FLastTerm = 0;
  FLongest = 0;
  FSplit = {};
}

void TLineBuffer::PushEntry(std::uint64_t position, unsigned termBefore) {
  assert(position <= KPosMask && termBefore <= 2);
  assert(FLineCount == 0 || position >= (Entry(FLineCount - 1) & KPosMask));
  const std::size_t block = BlockOf(FLineCount);
  if (block == FBlocks.size()) FBlocks.push_back(Allocate<std::uint64_t>(KFirstBlock << block));
  FBlocks[block][FLineCount - BlockStart(block)] =
      position | (std::uint64_t{termBefore} << KTermShift);
  ++FLineCount;
}

std::uint64_t TLineBuffer::OpenLineStart() const noexcept {
  return Entry(FLineCount - 1) & KPosMask;
}

void TLineBuffer::EnsureRoom(std::size_t room) {
  if (!FChunks.empty() && FChunks.back().Capacity - FChunks.back().Used >= room) return;
  const std::size_t carried = FSplit.Open ? static_cast<std::size_t>(FEnd - OpenLineStart()) : 0;
  // A fresh chunk is as large as all the bytes so far, within the two limits. With 1000 bytes
  // stored, all one open line, and room 100, the choices below are 1100, 1000 and 2000, so the
  // chunk gets 2000 bytes.
  const std::size_t growth = std::clamp(static_cast<std::size_t>(FEnd), KMinChunk, KMaxChunk);
  TChunk fresh;
  // Room for the carried line to double, so that a line that keeps growing moves O(log n) times.
  fresh.Capacity = std::max({carried + room, growth, 2 * carried});
  fresh.Data = Allocate<char>(fresh.Capacity);
  // The carried bytes keep their positions in the text, so the index entry of the open line stays
  // right without a rewrite.
  fresh.Base = FEnd - carried;
  if (carried > 0) {
    TChunk& last = FChunks.back();
    std::memcpy(fresh.Data.get(), last.Data.get() + (last.Used - carried), carried);
    // Taken off the old chunk, or the same positions would lie in two chunks; a chunk that held
    // nothing but the open line is dropped.
    last.Used -= carried;
    fresh.Used = carried;
    if (last.Used == 0) FChunks.pop_back();
  }
  FChunks.push_back(std::move(fresh));
}

void TLineBuffer::Add(std::string_view line) {
  assert(split_detail::FindStop(line.data(), line.size()) == line.size());
  FSplit = {};
  // With FSplit already reset, nothing is carried. Even an empty line needs this call, as
  // FChunks.back() below must exist.
  EnsureRoom(line.size());
  TChunk& last = FChunks.back();
  PushEntry(FEnd, FLastTerm);
  if (!line.empty()) std::memcpy(last.Data.get() + last.Used, line.data(), line.size());
  last.Used += line.size();
  FEnd += line.size();
  FLastTerm = 0;
  FLongest = std::max<std::uint64_t>(FLongest, line.size());
}

std::uint64_t TLineBuffer::LongestLineLength() const noexcept {
  return FSplit.Open ? std::max(FLongest, FEnd - OpenLineStart()) : FLongest;
}

void TLineBuffer::Append(const TLineBuffer& source) {
  for (std::size_t i = 0; i < source.Count(); ++i) Add(source.Line(i));
}

void TLineBuffer::Split(std::string_view bytes) {
  Clear();
  Continue(bytes);
}

std::string TLineBuffer::Join() const {
  std::size_t total = 0;
  for (std::size_t i = 0; i < FLineCount; ++i) total += Line(i).size() + 2;
  std::string text;
  text.reserve(total);
  for (std::size_t i = 0; i < FLineCount; ++i) {
    text.append(Line(i));
    text.append("\r\n");
  }
  return text;
}

TLineBuffer::TContinued TLineBuffer::Continue(std::string_view bytes) {
  TContinued result{FSplit.Open ? FLineCount - 1 : FLineCount, false};
  while (!bytes.empty()) {
    const std::span<char> room = Reserve(bytes.size());
    std::memcpy(room.data(), bytes.data(), room.size());
    const TContinued part = Commit(room.size());
    bytes.remove_prefix(room.size());
    if (part.StoppedAtNul) {
      result.StoppedAtNul = true;
      break;
    }
  }
  return result;
}

// May give less than `want`, so Continue loops. With 70 KiB free, a want of 100 KiB gets those 70,
// since 64 KiB is enough to stay in the chunk; the other 30 KiB then take a fresh one. A view of
// the open last line can become invalid here already, as EnsureRoom may move that line.
std::span<char> TLineBuffer::Reserve(std::size_t want) {
  if (want == 0) return {};
  const bool fits = !FChunks.empty() &&
                    FChunks.back().Capacity - FChunks.back().Used >= std::min(want, KMinReserve);
  if (!fits) EnsureRoom(std::min(want, KMaxChunk));
  TChunk& last = FChunks.back();
  return {last.Data.get() + last.Used, std::min(want, last.Capacity - last.Used)};
}

TLineBuffer::TContinued TLineBuffer::Commit(std::size_t used) {
  TContinued result{FSplit.Open ? FLineCount - 1 : FLineCount, false};
  TChunk& chunk = FChunks.back();
  struct TSink {
    TLineBuffer& Lines;
    std::uint64_t Base;
    void Begin(std::size_t at) {
      Lines.PushEntry(Base + at, Lines.FLastTerm);
      Lines.FLastTerm = 0;
    }
    void Finish(std::size_t at, std::size_t length) {
      Lines.FLastTerm = static_cast<unsigned>(length);
      Lines.FLongest = std::max(Lines.FLongest, Base + at - Lines.OpenLineStart());
    }
    void WidenEnd() { Lines.FLastTerm = 2; }
  } sink{*this, FEnd};
  const std::size_t kept =
      SplitPiece(FSplit, chunk.Data.get() + chunk.Used, used, TNulRule::EndsText, sink);
  result.StoppedAtNul = kept < used;
  // Bytes past `kept` are not counted, so the next Reserve hands their room out again.
  chunk.Used += kept;
  FEnd += kept;
  return result;
}

std::size_t TLineBuffer::AllocatedBytes() const noexcept {
  // BlockStart of the block count is the sum of the entries in all blocks: 3 blocks give 512 * 7 =
  // 3584.
  std::size_t total = BlockStart(FBlocks.size()) * sizeof(std::uint64_t);
  for (const TChunk& c : FChunks) total += c.Capacity;
  return total;
}

}  // namespace quorv
