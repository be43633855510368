#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_access.h"
#include "text/line_index.h"
#include "text/line_source.h"

namespace quorv {

// The lines of a followed file: where they lie is kept in memory, their bytes stay in the file
// and are read when asked for, through a small cache of recently read blocks. The file stays
// open, so a file renamed or deleted meanwhile still shows its lines.
//
// If the file was cut short or rewritten in place since its lines were indexed (until the
// follower reloads it), a line whose bytes are gone, or whose bytes now hold a line end or a
// NUL, reads as empty instead of showing bytes of another text as this line's.
//
// Used on one thread; the file may be read by another thread meanwhile.
class TFileLines final : public TLineSource {
public:
  // No lines and no file.
  TFileLines() = default;
  explicit TFileLines(std::shared_ptr<TOpenFile> file);

  std::size_t Count() const noexcept override { return FIndex.Count(); }
  bool LastLineOpen() const noexcept override { return FIndex.LastLineOpen(); }
  std::uint64_t LineLength(std::size_t index) const noexcept override;
  std::uint64_t LongestLineLength() const noexcept override { return FIndex.Longest(); }

  [[nodiscard]] const TLineIndex& Index() const noexcept { return FIndex; }
  [[nodiscard]] const std::shared_ptr<TOpenFile>& File() const noexcept { return FFile; }
  // Appends lines split from the file by a continuation of Index().
  void Splice(TLineIndex&& next) { FIndex.Splice(std::move(next)); }

  // Bytes held in memory: the index and the cache.
  [[nodiscard]] std::size_t AllocatedBytes() const noexcept;

private:
  std::string_view ReadLine(std::size_t index, std::uint64_t from,
                            std::size_t length) const override;

  struct TBlock {
    std::uint64_t Number = 0;
    std::size_t Valid = 0;  // bytes read into Bytes; fewer than a block where the file ended
    std::uint64_t LastUse = 0;
    std::unique_ptr<char[]> Bytes;
  };

  // The bytes [from, to) of the file, or fewer where it now ends sooner.
  std::string_view Read(std::uint64_t from, std::uint64_t to) const;
  // The cached block `number`, read again if it holds fewer than `needed` bytes.
  const TBlock* Block(std::uint64_t number, std::size_t needed) const;

  std::shared_ptr<TOpenFile> FFile;
  TLineIndex FIndex;
  mutable std::vector<TBlock> FBlocks;
  mutable std::uint64_t FUses = 0;
  mutable std::string FScratch;  // bytes of a read across blocks
};

}  // namespace quorv
