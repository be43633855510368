#include "platform/file_access.h"

#include <algorithm>
#include <future>

namespace quorv {

std::optional<TRangeRead> ReadRange(TOpenFile& file, std::uint64_t from, std::uint64_t to,
                                    TByteSink& sink, std::size_t piece, bool readAhead) {
  TRangeRead result;
  std::uint64_t at = from;  // where the next read begins
  // The read of the next piece: run on another thread while the sink takes the last piece
  // (readAhead), or when its bytes are wanted.
  std::future<std::optional<std::size_t>> next;
  const auto launch = [&] {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(to - at, piece));
    const std::span<char> room = sink.Room(want);
    next = std::async(readAhead ? std::launch::async : std::launch::deferred,
                      [&file, room, offset = at] { return file.ReadAt(offset, room); });
  };
  // Whether [at, to) goes on with bytes to read; a hole before them is handed over first.
  const auto bytesFollow = [&] {
    if (at >= to) return false;
    if (const std::uint64_t data = std::min(file.DataFrom(at), to); data > at) {
      // A hole: its bytes read as zeros, so none need reading.
      sink.Zeros(data - at);
      result.Arrived += data - at;
      at = data;
    }
    return at < to;
  };
  if (bytesFollow()) launch();
  while (next.valid()) {
    const std::optional<std::size_t> got = next.get();
    if (!got) return std::nullopt;
    if (*got == 0) break;
    at += *got;
    result.Arrived += *got;
    // With readAhead the next piece is asked for before this one is taken, so the sink's two
    // rooms are in use at once; a hole ahead waits until this piece is taken.
    const bool ahead = readAhead && at < to && file.DataFrom(at) <= at;
    if (ahead) launch();
    if (!sink.Take(*got)) {
      result.Stopped = true;
      if (next.valid()) next.wait();
      break;
    }
    if (!ahead && bytesFollow()) launch();
  }
  return result;
}

void TByteSink::Zeros(std::uint64_t count) {
  while (count > 0) {
    const std::span<char> room =
        Room(static_cast<std::size_t>(std::min<std::uint64_t>(count, std::size_t{1} << 20)));
    std::fill(room.begin(), room.end(), '\0');
    Take(room.size());
    count -= room.size();
  }
}

}  // namespace quorv
