#include "layout/display_text.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <array>
#include <cstring>

#include "layout/codecs.h"
#include "layout/cp932_pairs.h"

namespace quorv {
namespace {

std::uint8_t ByteAt(std::string_view bytes, std::size_t i) noexcept {
  return static_cast<std::uint8_t>(bytes[i]);
}

bool IsContinuation(std::uint8_t b) noexcept { return (b & 0xC0) == 0x80; }

bool IsCp932Lead(std::uint8_t b) noexcept {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool IsCp932Trail(std::uint8_t b) noexcept { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
bool IsHalfWidthKatakana(std::uint8_t b) noexcept { return b >= 0xA1 && b <= 0xDF; }

// Lead bytes 0x81-0x9F and 0xE0-0xFC, each with the 256 possible trail bytes.
constexpr std::size_t KCp932Leads = (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1);

std::size_t Cp932Slot(std::uint8_t lead, std::uint8_t trail) noexcept {
  const std::size_t row = lead <= 0x9F ? lead - 0x81u : lead - 0xE0u + (0x9F - 0x81 + 1);
  return row * 256 + trail;
}

// The character of every CP932 pair, asked of the system's converter once.
class TCp932Pairs {
public:
  TCp932Pairs() {
    FChars.fill(KReplacementChar);
    std::string pairs;
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
      if (!IsCp932Lead(static_cast<std::uint8_t>(lead))) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (trail == 0x7F) continue;
        pairs.push_back(static_cast<char>(lead));
        pairs.push_back(static_cast<char>(trail));
      }
    }
    const std::u16string chars = DecodeCp932Pairs(pairs);
    for (std::size_t i = 0; i < chars.size(); ++i) {
      FChars[Cp932Slot(ByteAt(pairs, 2 * i), ByteAt(pairs, 2 * i + 1))] = chars[i];
    }
  }

  char16_t Of(std::uint8_t lead, std::uint8_t trail) const noexcept {
    return FChars[Cp932Slot(lead, trail)];
  }

private:
  std::array<char16_t, KCp932Leads * 256> FChars;
};

const TCp932Pairs& Cp932Pairs() {
  static const TCp932Pairs pairs;
  return pairs;
}

// True when none of the 8 bytes at `p` has its high bit set.
bool EightAscii(const char* p) noexcept {
  std::uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  return (word & 0x8080808080808080u) == 0;
}

// Decodes CP932 bytes, each character alone; a lead byte at the end shows as U+FFFD.
QChar* DecodeCp932(std::string_view bytes, QChar* out) {
  const TCp932Pairs& pairs = Cp932Pairs();
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::uint8_t b = ByteAt(bytes, i);
    if (b < 0x80) {
      *out++ = QChar(b);
      ++i;
    } else if (IsCp932Lead(b) && i + 1 < bytes.size() && IsCp932Trail(ByteAt(bytes, i + 1))) {
      *out++ = QChar(pairs.Of(b, ByteAt(bytes, i + 1)));
      i += 2;
    } else {
      *out++ = QChar(IsHalfWidthKatakana(b) ? static_cast<char16_t>(0xFF61 + (b - 0xA1))
                                            : static_cast<char16_t>(KReplacementChar));
      ++i;
    }
  }
  return out;
}

// Well-formed text goes through the converter at once; in other text (a line read as UTF-8 by
// the user's choice) a byte that starts no well-formed character shows as U+FFFD of its own, as
// DecodeUtf8Char reads it.
QChar* DecodeUtf8(std::string_view bytes, QChar* out) {
  // Stateless, and a byte order mark is kept as a character: each piece is whole characters and
  // shows every character it holds.
  thread_local QStringDecoder decoder(
      QStringConverter::Utf8,
      QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
  decoder.resetState();
  QChar* const start = out;
  out = decoder.appendToBuffer(out, QByteArrayView(bytes.data(), std::ssize(bytes)));
  if (!decoder.hasError()) return out;
  out = start;
  while (!bytes.empty()) {
    const TUtf8Scan scan = ScanUtf8(bytes);
    out = decoder.appendToBuffer(out,
                                 QByteArrayView(bytes.data(), static_cast<qsizetype>(scan.Valid)));
    if (scan.Valid == bytes.size()) break;
    *out++ = QChar(static_cast<char16_t>(KReplacementChar));
    bytes.remove_prefix(scan.Valid + 1);
  }
  decoder.resetState();
  return out;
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
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    code = b0 & 0x07u;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return {TUtf8Kind::Incomplete, 0, 0};
    const std::uint8_t b = ByteAt(bytes, i);
    if (i == 1 ? (b < low || b > high) : !IsContinuation(b)) return {};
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

std::size_t Cp932CharLength(std::string_view bytes) noexcept {
  const std::uint8_t b = ByteAt(bytes, 0);
  if (!IsCp932Lead(b)) return 1;
  if (bytes.size() < 2) return 0;
  return IsCp932Trail(ByteAt(bytes, 1)) ? 2 : 1;
}

char16_t Cp932Char(std::string_view character) noexcept {
  const std::uint8_t b = ByteAt(character, 0);
  if (b < 0x80) return b;
  if (character.size() >= 2) return Cp932Pairs().Of(b, ByteAt(character, 1));
  if (IsHalfWidthKatakana(b)) return static_cast<char16_t>(0xFF61 + (b - 0xA1));
  return KReplacementChar;
}

TLineForm FormOf(std::string_view line, bool open, TEncodingChoice choice) {
  if (choice) return {*choice, open ? WholeChars(*choice, line) : line.size()};
  const TUtf8Scan scan = ScanUtf8(line);
  if (scan.Stop == TUtf8Kind::Char) return {TEncoding::Utf8, line.size()};
  if (scan.Stop == TUtf8Kind::Incomplete && open) return {TEncoding::Utf8, scan.Valid};
  if (!open) return {TEncoding::Cp932, line.size()};
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t length = Cp932CharLength(line.substr(i));
    if (length == 0) break;
    i += length;
  }
  return {TEncoding::Cp932, i};
}

QChar* DecodeAs(TEncoding encoding, std::string_view bytes, QChar* out) {
  switch (encoding) {
    case TEncoding::Utf8:
      return DecodeUtf8(bytes, out);
    case TEncoding::Cp932:
      return DecodeCp932(bytes, out);
    default:
      return DecodeChars(encoding, bytes, out);
  }
}

QString DecodeForDisplay(std::string_view line, bool open, TEncodingChoice choice) {
  const TLineForm form = FormOf(line, open, choice);
  QString text(static_cast<qsizetype>(form.Shown), Qt::Uninitialized);
  const QChar* end = DecodeAs(form.Encoding, line.substr(0, form.Shown), text.data());
  text.truncate(end - text.constData());
  return text;
}

}  // namespace quorv
