/*
 * Measures one character at a time from its lead and trail bytes, without decoding it or
 * consulting a code table. CharLength answers for bytes below 0x80 itself and hands the rest to
 * the rule of the encoding; WholeChars repeats that from boundary to boundary until the bytes run
 * out or end inside a character. The rules check that a byte is there before reading it, except
 * for the first, which the caller must supply.
 */
#include "chars/char_length.h"

#include <cstdint>

#include "chars/utf8.h"

namespace quorv {
namespace {

std::uint8_t ByteAt(std::string_view bytes, std::size_t i) noexcept {
  return static_cast<std::uint8_t>(bytes[i]);
}

bool InRange(std::uint8_t b, std::uint8_t low, std::uint8_t high) noexcept {
  return b >= low && b <= high;
}

// Doubles as the stop signal in WholeChars, which could not advance by it.
constexpr std::size_t KIncomplete = 0;
constexpr std::size_t KStray = 1;  // a single byte that starts no character

// Two-byte characters: a lead byte in [leadLow, leadHigh] and a trail byte that `trail`
// accepts.
template <class TTrail>
std::size_t PairLength(std::string_view bytes, std::uint8_t leadLow, std::uint8_t leadHigh,
                       TTrail trail) noexcept {
  if (!InRange(ByteAt(bytes, 0), leadLow, leadHigh)) return KStray;
  if (bytes.size() < 2) return KIncomplete;
  // A bad trail byte costs only the lead: EUC-KR B0 41 gives 1, and the 0x41 is then read on its
  // own as ASCII.
  return trail(ByteAt(bytes, 1)) ? 2 : KStray;
}

bool EucByte(std::uint8_t b) noexcept { return InRange(b, 0xA1, 0xFE); }

std::size_t EucJpLength(std::string_view bytes) noexcept {
  const std::uint8_t b = ByteAt(bytes, 0);
  if (b == 0x8E) {  // half-width katakana
    return PairLength(bytes, 0x8E, 0x8E, [](std::uint8_t t) { return InRange(t, 0xA1, 0xDF); });
  }
  if (b != 0x8F) return PairLength(bytes, 0xA1, 0xFE, EucByte);
  // JIS X 0212: 0x8F and two bytes.
  for (std::size_t i = 1; i < 3; ++i) {
    // Bytes at hand are judged before more are waited for: 8F A1 gives 0, but 8F 41 is stray at
    // once.
    if (bytes.size() <= i) return KIncomplete;
    if (!EucByte(ByteAt(bytes, i))) return KStray;
  }
  return 3;
}

bool Gb18030Digit(std::uint8_t b) noexcept { return InRange(b, 0x30, 0x39); }

std::size_t Gb18030Length(std::string_view bytes) noexcept {
  if (!InRange(ByteAt(bytes, 0), 0x81, 0xFE)) return KStray;
  if (bytes.size() < 2) return KIncomplete;
  const std::uint8_t second = ByteAt(bytes, 1);
  // The second byte settles the form: 81 40 takes two bytes, 81 30 81 30 four. 81 30 81 is
  // incomplete, while 81 30 41 is stray and its 0x30 is read again as a digit.
  if (InRange(second, 0x40, 0x7E) || InRange(second, 0x80, 0xFE)) return 2;
  if (!Gb18030Digit(second)) return KStray;
  if (bytes.size() < 3) return KIncomplete;
  if (!InRange(ByteAt(bytes, 2), 0x81, 0xFE)) return KStray;
  if (bytes.size() < 4) return KIncomplete;
  return Gb18030Digit(ByteAt(bytes, 3)) ? 4 : KStray;
}

bool IsCp932Lead(std::uint8_t b) noexcept {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool IsCp932Trail(std::uint8_t b) noexcept { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

}  // namespace

std::size_t Cp932CharLength(std::string_view bytes) noexcept {
  const std::uint8_t b = ByteAt(bytes, 0);
  // Besides ASCII this takes the half-width katakana, single bytes from 0xA1 to 0xDF.
  if (!IsCp932Lead(b)) return 1;
  if (bytes.size() < 2) return KIncomplete;
  return IsCp932Trail(ByteAt(bytes, 1)) ? 2 : KStray;
}

std::size_t CharLength(TEncoding encoding, std::string_view bytes) noexcept {
  // Holds only at a character boundary, since a trail byte can be below 0x80 too, as in CP932 83
  // 41.
  if (ByteAt(bytes, 0) < 0x80) return 1;
  switch (encoding) {
    case TEncoding::Utf8: {
      const TUtf8Char c = DecodeUtf8Char(bytes);
      // The decoder gives length 0 for both failures; Invalid becomes 1 so that callers can step
      // past the byte.
      return c.Kind == TUtf8Kind::Char ? c.Length : c.Kind == TUtf8Kind::Invalid ? KStray : 0;
    }
    case TEncoding::Cp932:
      return Cp932CharLength(bytes);
    case TEncoding::EucJp:
      return EucJpLength(bytes);
    case TEncoding::EucKr:
      return PairLength(bytes, 0xA1, 0xFE, EucByte);
    case TEncoding::Gb18030:
      return Gb18030Length(bytes);
    case TEncoding::Big5:
      return PairLength(bytes, 0x81, 0xFE, [](std::uint8_t t) {
        return InRange(t, 0x40, 0x7E) || InRange(t, 0xA1, 0xFE);
      });
    default:
      return 1;  // single-byte
  }
}

std::size_t WholeChars(TEncoding encoding, std::string_view bytes) noexcept {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t length = CharLength(encoding, bytes.substr(i));
    // UTF-8 61 E3 81 returns 1, leaving the two bytes of the unfinished character out.
    if (length == 0) break;
    i += length;
  }
  return i;
}

// Must agree with the switch in CharLength: a multi-byte encoding left out here would have a
// character start reported at each of its bytes.
bool IsSingleByte(TEncoding encoding) noexcept {
  return encoding != TEncoding::Utf8 && encoding != TEncoding::Cp932 &&
         encoding != TEncoding::EucJp && encoding != TEncoding::EucKr &&
         encoding != TEncoding::Gb18030 && encoding != TEncoding::Big5;
}

}  // namespace quorv
