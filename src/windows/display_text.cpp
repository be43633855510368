/*
 * Turns a line's raw bytes into UTF-16, choosing one encoding for the whole line: a single
 * malformed UTF-8 sequence sends all of it through CP932. That path handles single bytes itself
 * and passes runs of pairs to DecodeCp932Pairs. Both write into a buffer the caller has sized by
 * the byte count.
 */
#include "windows/display_text.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <cstdint>

#include "windows/cp932_pairs.h"

namespace quorv {
namespace {

constexpr char16_t KReplacement = u'\uFFFD';

bool IsCp932Lead(std::uint8_t b) noexcept {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool IsCp932Trail(std::uint8_t b) noexcept { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
bool IsHalfWidthKatakana(std::uint8_t b) noexcept { return b >= 0xA1 && b <= 0xDF; }

std::uint8_t ByteAt(std::string_view bytes, std::size_t i) noexcept {
  return static_cast<std::uint8_t>(bytes[i]);
}

QChar* DecodeUtf8(std::string_view bytes, QChar* out) {
  // Stateless, and a byte order mark is kept as a character: each line decodes on its own and
  // shows every character it holds.
  thread_local QStringDecoder decoder(
      QStringConverter::Utf8,
      QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
  return decoder.appendToBuffer(out, QByteArrayView(bytes.data(), std::ssize(bytes)));
}

QChar* DecodeCp932(std::string_view bytes, QChar* out) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::uint8_t b = ByteAt(bytes, i);
    if (b < 0x80) {
      *out++ = QChar(b);
      ++i;
    } else if (IsHalfWidthKatakana(b)) {
      *out++ = QChar(static_cast<char16_t>(0xFF61 + (b - 0xA1)));
      ++i;
    } else if (IsCp932Lead(b) && i + 1 < bytes.size() && IsCp932Trail(ByteAt(bytes, i + 1))) {
      // Gathers neighbouring pairs so the converter is called once per run: 82 A0 82 A2 goes over
      // as four bytes.
      std::size_t end = i + 2;
      while (end + 1 < bytes.size() && IsCp932Lead(ByteAt(bytes, end)) &&
             IsCp932Trail(ByteAt(bytes, end + 1))) {
        end += 2;
      }
      out = DecodeCp932Pairs(bytes.substr(i, end - i), out);
      i = end;
    } else {
      *out++ = QChar(KReplacement);
      // Only the bad byte is consumed, so 81 20 shows as U+FFFD and then a space.
      ++i;
    }
  }
  return out;
}

}  // namespace

QChar* DecodeForDisplay(std::string_view bytes, QChar* out) {
  if (QByteArrayView(bytes.data(), std::ssize(bytes)).isValidUtf8()) return DecodeUtf8(bytes, out);
  return DecodeCp932(bytes, out);
}

QString DecodeForDisplay(std::string_view bytes) {
  // One code unit per byte is enough room: a four-byte UTF-8 character takes two units, a CP932
  // pair at most two. The surplus is cut off below.
  QString text(std::ssize(bytes), Qt::Uninitialized);
  QChar* end = DecodeForDisplay(bytes, text.data());
  text.truncate(end - text.constData());
  return text;
}

}  // namespace quorv
