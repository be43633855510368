#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>

namespace quorv {

// A place in the shown text. Line indexes the source's lines; Line == Count() is the empty line
// after the final line end. Byte is an offset into the line's bytes at the start of a character
// or at the end of the line's shown bytes, so a place never depends on how much of a line was
// decoded, and lines added later leave it where it was.
struct TTextPosition {
  std::size_t Line = 0;
  std::uint64_t Byte = 0;
  friend auto operator<=>(const TTextPosition&, const TTextPosition&) = default;
};

}  // namespace quorv
