#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace quorv {

// Lines that a view shows, read one at a time on the thread that owns the source.
//
// A line holds no line end. Its bytes are addressed by offsets within the line, so a reader
// can take the part of a long line that it needs without the rest.
class TLineSource {
public:
  virtual ~TLineSource() = default;

  [[nodiscard]] virtual std::size_t Count() const noexcept = 0;
  // True while the last line has had no line end: later text may make it longer.
  [[nodiscard]] virtual bool LastLineOpen() const noexcept = 0;
  // The length in bytes of line `index` (< Count()).
  [[nodiscard]] virtual std::uint64_t LineLength(std::size_t index) const noexcept = 0;
  // The length in bytes of the longest line, known without looking at every line.
  [[nodiscard]] virtual std::uint64_t LongestLineLength() const noexcept = 0;
  // Bytes [from, from + length) of line `index` (< Count()), cut at the line's end; empty
  // when `from` is at or past it. Valid until the next call on this source or until the
  // source changes.
  [[nodiscard]] std::string_view LineBytes(
      std::size_t index, std::uint64_t from = 0,
      std::size_t length = std::numeric_limits<std::size_t>::max()) const {
    return ReadLine(index, from, length);
  }

protected:
  // LineBytes, with every argument given.
  virtual std::string_view ReadLine(std::size_t index, std::uint64_t from,
                                    std::size_t length) const = 0;
};

}  // namespace quorv
