#pragma once

#include <cstddef>
#include <string_view>

#include "chars/encoding.h"

namespace quorv {

// How many bytes the character of `encoding` at the start of `bytes` (not empty) takes, by its
// lead and trail bytes alone, so that any character boundary is a place to start reading: 0
// when `bytes` end inside a character that more bytes could complete; 1 for a byte below 0x80
// and for a byte that starts no character of the encoding.
[[nodiscard]] std::size_t CharLength(TEncoding encoding, std::string_view bytes) noexcept;

// The length of the whole characters at the start of `bytes` (CharLength): all of them but an
// incomplete character at the end.
[[nodiscard]] std::size_t WholeChars(TEncoding encoding, std::string_view bytes) noexcept;

// True when every character of `encoding` is one byte.
[[nodiscard]] bool IsSingleByte(TEncoding encoding) noexcept;

// The length of the CP932 character at the start of `bytes` (not empty): 2 for a lead byte
// with a valid trail byte, 0 for a lead byte that ends `bytes` (more bytes could complete it),
// otherwise 1.
[[nodiscard]] std::size_t Cp932CharLength(std::string_view bytes) noexcept;

}  // namespace quorv
