#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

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

// The encoding a line is shown in and how many of its bytes are shown. Automatic shows a line
// as UTF-8 when it is well-formed UTF-8, else as CP932; a chosen encoding shows every line in
// it. Only the unfinished last line of a followed file (`open`) holds bytes back: an incomplete
// character at its end, which the bytes still to come may complete, neither decides the
// encoding nor shows until the line grows (a prefix of a character that more bytes could
// complete, such as a lead byte that ends the line).
struct TLineForm {
  TEncoding Encoding = TEncoding::Utf8;
  std::size_t Shown = 0;
};
[[nodiscard]] TLineForm FormOf(std::string_view line, bool open,
                               TEncodingChoice choice = std::nullopt);

// Decodes `bytes`, characters of `encoding` as CharAt (codecs.h) reads them one after the other
// (an incomplete character at the end shows as U+FFFD a byte), at `out`, which must have room
// for bytes.size() code units; returns the end of what was written. Never writes more code
// units than there are bytes.
[[nodiscard]] QChar* DecodeAs(TEncoding encoding, std::string_view bytes, QChar* out);

// Decodes the shown bytes of one line (FormOf) for display. The program's own texts (file
// names, messages, phrases) are always read Automatic.
[[nodiscard]] QString DecodeForDisplay(std::string_view line, bool open = false,
                                       TEncodingChoice choice = std::nullopt);

}  // namespace quorv
