#pragma once

#include <QChar>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "chars/char_length.h"
#include "chars/encoding.h"

namespace quorv {

// One character read from the bytes of a line.
struct TCodedChar {
  // Its bytes, 1 to 4; 0 when the bytes end inside a character that more bytes could complete.
  std::uint8_t Length = 0;
  // U+FFFD for bytes that make no character of the encoding.
  char32_t Code = KReplacementChar;
};

// The character of `encoding` at the start of `bytes` (not empty), of CharLength bytes; what
// the character is comes from Qt's converter, asked once per character and kept. A byte that
// starts no character of the encoding, or a character the converter does not know, is a
// character of its own length shown as U+FFFD, so no byte vanishes without a mark; so is a C0
// or C1 control that stands for a byte 0x80 or above (the converters' own mark for what they
// cannot map). An encoding whose converter Qt lacks here shows U+FFFD for every byte from 0x80
// on.
[[nodiscard]] TCodedChar CharAt(TEncoding encoding, std::string_view bytes);

// Decodes `bytes` character after character (CharAt; an incomplete character at the end shows
// as one U+FFFD per byte) at `out`, which must have room for bytes.size() code units; returns
// the end of what was written. A character past the basic plane takes two code units and at
// least two bytes, so no more code units are written than there are bytes.
[[nodiscard]] QChar* DecodeChars(TEncoding encoding, std::string_view bytes, QChar* out);

// The character shown for one CP932 character of Cp932CharLength bytes: ASCII as it is,
// half-width katakana, the pair's character, and U+FFFD for a byte that starts no character, a
// lead byte without its trail and a pair that CP932 leaves undefined, so no byte vanishes
// without a mark. Every CP932 character is one UTF-16 code unit.
[[nodiscard]] char16_t Cp932Char(std::string_view character) noexcept;

// The name of Qt's converter for `encoding`; empty for UTF-8 and CP932, which are read by rules
// of their own.
[[nodiscard]] const char* ConverterName(TEncoding encoding) noexcept;

// True when lines can be shown in `encoding` here: UTF-8 and CP932 always, the others when Qt's
// converter for them is available (the build of Qt decides which it has).
[[nodiscard]] bool EncodingAvailable(TEncoding encoding);

}  // namespace quorv
