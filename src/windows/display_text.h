#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorv {

// How the bytes of a line are shown: as UTF-8 when the line is well-formed UTF-8, otherwise as
// CP932 (Shift-JIS with the Windows extensions).
enum class TEncoding : std::uint8_t { Utf8, Cp932 };

inline constexpr char32_t KReplacementChar = U'\uFFFD';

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

// The length of the CP932 character at the start of `bytes` (not empty): 2 for a lead byte
// with a valid trail byte, 0 for a lead byte that ends `bytes` (more bytes could complete it),
// otherwise 1.
[[nodiscard]] std::size_t Cp932CharLength(std::string_view bytes) noexcept;

// The character shown for one CP932 character of Cp932CharLength bytes: ASCII as it is,
// half-width katakana, the pair's character, and U+FFFD for a byte that starts no character, a
// lead byte without its trail and a pair that CP932 leaves undefined, so no byte vanishes
// without a mark. Every CP932 character is one UTF-16 code unit.
[[nodiscard]] char16_t Cp932Char(std::string_view character) noexcept;

// The encoding a line is shown in and how many of its bytes are shown. A line shows as UTF-8
// when it is well-formed UTF-8, else as CP932. Only the unfinished last line of a followed file
// (`open`) holds bytes back: an incomplete character at its end, which the bytes still to come
// may complete, neither decides the encoding nor shows until the line grows (for UTF-8, a
// prefix of a well-formed character; for CP932, a lead byte that ends the line).
struct TLineForm {
  TEncoding Encoding = TEncoding::Utf8;
  std::size_t Shown = 0;
};
[[nodiscard]] TLineForm FormOf(std::string_view line, bool open) noexcept;

// Decodes `bytes`, whole characters of `encoding` (a CP932 lead byte at the end shows as
// U+FFFD), at `out`, which must have room for bytes.size() code units; returns the end of what
// was written. Never writes more code units than there are bytes.
[[nodiscard]] QChar* DecodeAs(TEncoding encoding, std::string_view bytes, QChar* out);

// Decodes the shown bytes of one line (FormOf) for display.
[[nodiscard]] QString DecodeForDisplay(std::string_view line, bool open = false);

}  // namespace quorv
