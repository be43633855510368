/*
 * Walks a byte range front to back, handing holes to the sink as zeros and reading everything else
 * straight into the room the sink provides.
 */
#include "platform/file_access.h"

#include <algorithm>

namespace quorv {

std::optional<TRangeRead> ReadRange(TOpenFile& file, std::uint64_t from, std::uint64_t to,
                                    TByteSink& sink, std::size_t piece) {
  TRangeRead result;
  std::uint64_t at = from;  // where the next read begins
  while (at < to) {
    // Cut to `to`, so a hole reaching past the range counts only inside it: at 0, to 100, data at
    // 4096 hands over 100 zeros.
    if (const std::uint64_t data = std::min(file.DataFrom(at), to); data > at) {
      // A hole: its bytes read as zeros, so none need reading.
      sink.Zeros(data - at);
      result.Arrived += data - at;
      at = data;
      continue;
    }
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(to - at, piece));
    const std::optional<std::size_t> got = file.ReadAt(at, sink.Room(want));
    if (!got) return std::nullopt;
    // The file ends before `to`: Arrived falls short while Stopped stays false.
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

void TByteSink::Zeros(std::uint64_t count) {
  while (count > 0) {
    const std::span<char> room =
        Room(static_cast<std::size_t>(std::min<std::uint64_t>(count, std::size_t{1} << 20)));
    std::fill(room.begin(), room.end(), '\0');
    Take(room.size());
    // Room must give between 1 and the asked number of bytes: none would loop forever, more would
    // wrap `count`.
    count -= room.size();
  }
}

}  // namespace quorv
