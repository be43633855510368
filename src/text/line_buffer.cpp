#include "text/line_buffer.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

bool IsStop(char c) noexcept { return c == '\r' || c == '\n' || c == '\0'; }

// Index of the first CR, LF or NUL in [p, p + n), or n.
std::size_t FindStop(const char* p, std::size_t n) noexcept {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                     _mm_cmpeq_epi8(v, zero));
    const int mask = _mm_movemask_epi8(hit);
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  for (; i < n; ++i) {
    if (IsStop(p[i])) return i;
  }
  return n;
}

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
  const std::uint64_t start = Entry(index) & KPosMask;
  const std::uint64_t end = index + 1 < FLineCount
                                ? (Entry(index + 1) & KPosMask) - (Entry(index + 1) >> KTermShift)
                                : FEnd - FLastTerm;
  if (end == start) return {};
  const TChunk& chunk = ChunkAt(start);
  return {chunk.Data.get() + (start - chunk.Base), static_cast<std::size_t>(end - start)};
}

std::string_view TLineBuffer::LineBytes(std::size_t index, std::uint64_t from,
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
  FOpen = false;
  FSwallowLf = false;
}

void TLineBuffer::PushEntry(std::uint64_t position, unsigned termBefore) {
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
  const std::size_t carried = FOpen ? static_cast<std::size_t>(FEnd - OpenLineStart()) : 0;
  const std::size_t growth = std::clamp(static_cast<std::size_t>(FEnd), KMinChunk, KMaxChunk);
  TChunk fresh;
  // Room for the carried line to double, so that a line that keeps growing moves O(log n) times.
  fresh.Capacity = std::max({carried + room, growth, 2 * carried});
  fresh.Data = Allocate<char>(fresh.Capacity);
  fresh.Base = FEnd - carried;
  if (carried > 0) {
    TChunk& last = FChunks.back();
    std::memcpy(fresh.Data.get(), last.Data.get() + (last.Used - carried), carried);
    last.Used -= carried;
    fresh.Used = carried;
    if (last.Used == 0) FChunks.pop_back();
  }
  FChunks.push_back(std::move(fresh));
}

void TLineBuffer::Add(std::string_view line) {
  FOpen = false;
  FSwallowLf = false;
  EnsureRoom(line.size());
  TChunk& last = FChunks.back();
  PushEntry(FEnd, FLastTerm);
  if (!line.empty()) std::memcpy(last.Data.get() + last.Used, line.data(), line.size());
  last.Used += line.size();
  FEnd += line.size();
  FLastTerm = 0;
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
  TContinued result{FOpen ? FLineCount - 1 : FLineCount, false};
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

std::span<char> TLineBuffer::Reserve(std::size_t want) {
  if (want == 0) return {};
  const bool fits = !FChunks.empty() &&
                    FChunks.back().Capacity - FChunks.back().Used >= std::min(want, KMinReserve);
  if (!fits) EnsureRoom(std::min(want, KMaxChunk));
  TChunk& last = FChunks.back();
  return {last.Data.get() + last.Used, std::min(want, last.Capacity - last.Used)};
}

TLineBuffer::TContinued TLineBuffer::Commit(std::size_t used) {
  TContinued result{FOpen ? FLineCount - 1 : FLineCount, false};
  TChunk& chunk = FChunks.back();
  const char* p = chunk.Data.get() + chunk.Used;
  const std::uint64_t base = FEnd;
  std::size_t i = 0;
  if (FSwallowLf && used > 0) {
    FSwallowLf = false;
    if (p[0] == '\n') {
      FLastTerm = 2;
      i = 1;
    }
  }
  while (i < used) {
    if (p[i] == '\0') {
      FOpen = false;
      result.StoppedAtNul = true;
      used = i;
      break;
    }
    if (!FOpen) {
      PushEntry(base + i, FLastTerm);
      FLastTerm = 0;
      FOpen = true;
    }
    const std::size_t stop = i + FindStop(p + i, used - i);
    if (stop == used) {
      i = used;
      break;
    }
    if (p[stop] == '\0') {
      i = stop;
      continue;
    }
    FOpen = false;
    if (p[stop] == '\n') {
      FLastTerm = 1;
    } else if (stop + 1 < used) {
      FLastTerm = p[stop + 1] == '\n' ? 2 : 1;
    } else {
      FLastTerm = 1;
      FSwallowLf = true;
    }
    i = stop + FLastTerm;
  }
  chunk.Used += used;
  FEnd += used;
  return result;
}

TLineBuffer::TMark TLineBuffer::Mark() const noexcept {
  return {FLineCount, FEnd, FLastTerm, FOpen, FSwallowLf};
}

void TLineBuffer::Rollback(const TMark& mark) noexcept {
  FLineCount = mark.LineCount;
  FEnd = mark.End;
  FLastTerm = mark.LastTerm;
  FOpen = mark.Open;
  FSwallowLf = mark.SwallowLf;
  // Chunks taken since hold no byte before the mark's end; an unfinished line that moved into
  // one starts before that end, so its chunk stays.
  while (!FChunks.empty() && FChunks.back().Base >= FEnd) FChunks.pop_back();
  if (!FChunks.empty()) FChunks.back().Used = static_cast<std::size_t>(FEnd - FChunks.back().Base);
}

std::size_t TLineBuffer::AllocatedBytes() const noexcept {
  std::size_t total = BlockStart(FBlocks.size()) * sizeof(std::uint64_t);
  for (const TChunk& c : FChunks) total += c.Capacity;
  return total;
}

}  // namespace quorv
