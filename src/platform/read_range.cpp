#include "platform/file_access.h"

#include <algorithm>

namespace quorv {

std::optional<TRangeRead> ReadRange(TOpenFile& file, std::uint64_t from, std::uint64_t to,
                                    TByteSink& sink, std::size_t piece) {
  TRangeRead result;
  std::uint64_t at = from;
  while (at < to) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(to - at, piece));
    const std::span<char> room = sink.Room(want);
    const std::optional<std::size_t> got = file.ReadAt(at, room);
    if (!got) return std::nullopt;
    if (*got == 0) break;
    at += *got;
    result.Arrived += *got;
    if (!sink.Take(*got)) {
      result.Stopped = true;
      break;
    }
  }
  return result;
}

}  // namespace quorv
