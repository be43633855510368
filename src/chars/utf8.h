#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorv {

enum class TUtf8Kind : std::uint8_t {
  Char,        // a well-formed character of Length bytes
  Incomplete,  // the bytes end inside a character that more bytes could complete
  Invalid,     // the first byte starts no well-formed character
};

struct TUtf8Char {
  TUtf8Kind Kind = TUtf8Kind::Invalid;
  std::uint8_t Length = 0;  // 1 to 4 for a Char, else 0
  char32_t Code = 0;        // for a Char
};

// The UTF-8 character at the start of `bytes` (not empty), by the well-formedness rules of
// Unicode (no overlong forms, no surrogates, nothing past U+10FFFF).
[[nodiscard]] TUtf8Char DecodeUtf8Char(std::string_view bytes) noexcept;

// How far `bytes` hold whole well-formed UTF-8 characters: the length of that prefix, and why it
// ends there.
struct TUtf8Scan {
  std::size_t Valid = 0;
  TUtf8Kind Stop = TUtf8Kind::Char;  // Char: all of `bytes` is whole characters
};
[[nodiscard]] TUtf8Scan ScanUtf8(std::string_view bytes) noexcept;

}  // namespace quorv
