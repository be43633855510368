#include "layout/display_text.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include "chars/utf8.h"
#include "layout/codecs.h"

namespace quorv {
namespace {

// Decodes CP932 bytes, each character alone; a lead byte at the end shows as U+FFFD.
QChar* DecodeCp932(std::string_view bytes, QChar* out) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t length = ShownCharLength(TEncoding::Cp932, bytes.substr(i));
    *out++ = QChar(Cp932Char(bytes.substr(i, length)));
    i += length;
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
