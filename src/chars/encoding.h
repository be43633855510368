#pragma once

#include <cstdint>
#include <optional>

namespace quorv {

// The encoding the bytes of a line are shown in. Every one reads a byte below 0x80 that starts a
// character as ASCII.
enum class TEncoding : std::uint8_t {
  Utf8,
  Cp932,  // Shift-JIS with the Windows extensions
  EucJp,
  EucKr,
  Gb18030,  // GBK and its four-byte extension
  Big5,
  Windows1252,
  Iso8859_1,
  Iso8859_15,
  Windows1250,
  Iso8859_2,
  Windows1251,
  Koi8R,
  Windows1253,
  Windows1254,
};

// How the followed file's lines are read: nullopt (Automatic) decides per line, UTF-8 when the
// line is well-formed UTF-8 and CP932 otherwise; an encoding reads every line in it.
using TEncodingChoice = std::optional<TEncoding>;

inline constexpr char32_t KReplacementChar = U'\uFFFD';

}  // namespace quorv
