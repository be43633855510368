/*
 * Serves a line by looking up its byte range in the index and reading those bytes from the open
 * file. A range within one 64 KiB block comes from a cache of up to 16 blocks; one that crosses
 * blocks is read into a scratch buffer, past the cache. Either way the view points into storage
 * that a later read may overwrite, so it must be used or copied before then.
 */
#include "follower/file_lines.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace quorv {
namespace {

constexpr std::size_t KBlockSize = std::size_t{64} << 10;
constexpr std::size_t KBlockCount = 16;

bool HoldsLineEndOrNul(std::string_view bytes) noexcept {
  return split_detail::FindStop(bytes.data(), bytes.size()) != bytes.size();
}

}  // namespace

TFileLines::TFileLines(std::shared_ptr<TOpenFile> file) : FFile(std::move(file)) {}

std::uint64_t TFileLines::LineLength(std::size_t index) const noexcept {
  const TLineIndex::TRange range = FIndex.Range(index);
  return range.End - range.Start;
}

std::string_view TFileLines::ReadLine(std::size_t index, std::uint64_t from,
                                      std::size_t length) const {
  const TLineIndex::TRange range = FIndex.Range(index);
  if (from >= range.End - range.Start) return {};
  const std::uint64_t start = range.Start + from;
  // Limiting the length to what is left before adding keeps a huge `length` from overflowing.
  const std::uint64_t end = start + std::min<std::uint64_t>(length, range.End - start);
  const std::string_view bytes = Read(start, end);
  // Bytes that are not those indexed: the file changed under its lines.
  if (bytes.size() < end - start || HoldsLineEndOrNul(bytes)) return {};
  return bytes;
}

std::string_view TFileLines::Read(std::uint64_t from, std::uint64_t to) const {
  if (!FFile || to <= from) return {};
  const std::uint64_t first = from / KBlockSize;
  // `to` is exclusive, hence the 1: a range ending at 65536 still lies in block 0.
  if ((to - 1) / KBlockSize == first) {
    const std::size_t offset = static_cast<std::size_t>(from - first * KBlockSize);
    const std::size_t needed = static_cast<std::size_t>(to - first * KBlockSize);
    const TBlock* block = Block(first, needed);
    if (!block || block->Valid <= offset) return {};
    // With offset 100, needed 300 and only 250 valid bytes this gives 150, which ReadLine rejects
    // as too few.
    return {block->Bytes.get() + offset, std::min(needed, block->Valid) - offset};
  }
  // Across blocks (a long line): read straight into the scratch bytes.
  FScratch.resize(static_cast<std::size_t>(to - from));
  std::size_t got = 0;
  while (got < FScratch.size()) {
    const std::optional<std::size_t> n =
        FFile->ReadAt(from + got, std::span<char>(FScratch).subspan(got));
    // A failed read and the file's end both leave a shorter result.
    if (!n || *n == 0) break;
    got += *n;
  }
  return {FScratch.data(), got};
}

const TFileLines::TBlock* TFileLines::Block(std::uint64_t number, std::size_t needed) const {
  auto it = std::find_if(FBlocks.begin(), FBlocks.end(),
                         [number](const TBlock& b) { return b.Number == number; });
  if (it == FBlocks.end()) {
    if (FBlocks.size() < KBlockCount) {
      it = FBlocks.insert(FBlocks.end(), TBlock{});
      it->Bytes = std::make_unique<char[]>(KBlockSize);
    } else {
      // The cache is full: the least recently used block gives up its place and its buffer is
      // reused.
      it = std::min_element(FBlocks.begin(), FBlocks.end(),
                            [](const TBlock& a, const TBlock& b) { return a.LastUse < b.LastUse; });
    }
    it->Number = number;
    // Keeps the former block's bytes from passing the check below as this one's.
    it->Valid = 0;
  }
  it->LastUse = ++FUses;
  if (it->Valid >= needed) return &*it;
  // Not read yet, or read when the file ended sooner: read the block (again).
  std::size_t got = 0;
  while (got < KBlockSize) {
    const std::optional<std::size_t> n = FFile->ReadAt(
        number * KBlockSize + got, std::span<char>(it->Bytes.get() + got, KBlockSize - got));
    if (!n) {
      // The buffer may be partly overwritten by now, so none of it counts and the next request
      // reads the block again.
      it->Valid = 0;
      return nullptr;
    }
    if (*n == 0) break;
    got += *n;
  }
  it->Valid = got;
  return &*it;
}

std::size_t TFileLines::AllocatedBytes() const noexcept {
  // A block counts in full, however few of its bytes are valid, because its buffer is allocated
  // whole.
  return FIndex.AllocatedBytes() + FBlocks.size() * KBlockSize + FScratch.capacity();
}

}  // namespace quorv
