/*
 * Decodes UTF-8 and tells bytes that can never be well-formed from bytes that merely stop too
 * soon. ScanUtf8 skips ASCII, eight bytes at a time where it can, and passes other bytes to
 * DecodeUtf8Char, ending at the first that is not a whole character.
 */
#include "chars/utf8.h"

#include <cstring>

namespace quorv {
namespace {

std::uint8_t ByteAt(std::string_view bytes, std::size_t i) noexcept {
  return static_cast<std::uint8_t>(bytes[i]);
}

bool IsContinuation(std::uint8_t b) noexcept { return (b & 0xC0) == 0x80; }

// True when none of the 8 bytes at `p` has its high bit set.
bool EightAscii(const char* p) noexcept {
  std::uint64_t word = 0;
  // Copying allows a `p` of any alignment; byte order does not matter, as the mask treats the
  // bytes alike.
  std::memcpy(&word, p, sizeof word);
  return (word & 0x8080808080808080u) == 0;
}

}  // namespace

TUtf8Char DecodeUtf8Char(std::string_view bytes) noexcept {
  const std::uint8_t b0 = ByteAt(bytes, 0);
  if (b0 < 0x80) return {TUtf8Kind::Char, 1, b0};
  // The allowed range of the second byte depends on the first (Unicode, table 3-7); later
  // bytes are plain continuation bytes.
  std::size_t length = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  char32_t code = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    code = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    code = b0 & 0x0Fu;
    // E0 80 would start an overlong form and ED A0 a surrogate.
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    code = b0 & 0x07u;
    // F0 80 would be overlong, and F4 90 past U+10FFFF.
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  for (std::size_t i = 1; i < length; ++i) {
    // E3 81 ends here as Incomplete, but E0 80 is already Invalid at its second byte.
    if (i >= bytes.size()) return {TUtf8Kind::Incomplete, 0, 0};
    const std::uint8_t b = ByteAt(bytes, i);
    if (i == 1 ? (b < low || b > high) : !IsContinuation(b)) return {};
    // For E3 81 82 the code goes 0x3, 0xC1, 0x3042.
    code = (code << 6) | (b & 0x3Fu);
  }
  return {TUtf8Kind::Char, static_cast<std::uint8_t>(length), code};
}

TUtf8Scan ScanUtf8(std::string_view bytes) noexcept {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (i + 8 <= bytes.size() && EightAscii(bytes.data() + i)) {
      i += 8;
      continue;
    }
    if (ByteAt(bytes, i) < 0x80) {
      ++i;
      continue;
    }
    const TUtf8Char c = DecodeUtf8Char(bytes.substr(i));
    if (c.Kind != TUtf8Kind::Char) return {i, c.Kind};
    i += c.Length;
  }
  return {i, TUtf8Kind::Char};
}

}  // namespace quorv
