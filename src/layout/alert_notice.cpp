/*
 * Builds the texts shown for alerts by decoding names, phrases and line bytes for display and
 * filling message templates. NoticeLineText reads and shortens one line, and AlertNotice takes
 * such a text as its body. RollupText and QuietText word a rule's matches or its silence.
 */
#include "layout/alert_notice.h"

#include <QFileInfo>
#include <QLocale>

#include "layout/codecs.h"
#include "layout/display_text.h"
#include "layout/layout_messages.h"

namespace quorv {
namespace {

// Bytes read of a line: enough for KNoticeLineLength characters of any encoding with room for
// runs of blanks.
constexpr std::size_t KNoticeLineBytes = 4096;

// `bytes`, a line's first bytes, without an incomplete UTF-8 character at their end, so that
// a UTF-8 line cut short still reads as UTF-8.
std::string_view WithoutCutCharacter(std::string_view bytes) {
  std::size_t back = 0;  // continuation bytes at the end
  while (back < 3 && back < bytes.size() &&
         (static_cast<unsigned char>(bytes[bytes.size() - 1 - back]) & 0xC0) == 0x80) {
    ++back;
  }
  if (back == bytes.size()) return bytes;
  const auto lead = static_cast<unsigned char>(bytes[bytes.size() - 1 - back]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // E3 81 at the end gives back = 1 and length = 3, more than the 2 bytes present, so both go; a
  // complete E3 81 82 gives back = 2 and stays.
  return length > back + 1 ? bytes.substr(0, bytes.size() - 1 - back) : bytes;
}

}  // namespace

QString NoticeLineText(const TLineSource& lines, std::size_t line, TEncodingChoice encoding) {
  if (line >= lines.Count()) return {};
  std::string_view bytes = lines.LineBytes(line, 0, KNoticeLineBytes);
  // Only a line longer than the bytes read can have been cut by the read; a line read whole goes
  // to the decoder untouched.
  if (lines.LineLength(line) > bytes.size()) {
    bytes = encoding ? bytes.substr(0, WholeChars(*encoding, bytes)) : WithoutCutCharacter(bytes);
  }
  QString text = DecodeForDisplay(bytes, false, encoding);
  for (QChar& c : text) {
    if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
  }
  text = text.simplified();
  if (text.size() > KNoticeLineLength) {
    qsizetype cut = KNoticeLineLength - 1;
    // A surrogate pair across the cut is left out whole: with its high half at index 98, cut goes
    // from 99 to 98.
    if (text.at(cut - 1).isHighSurrogate()) --cut;
    text = text.left(cut) + QChar(0x2026);
  }
  return text;
}

TNotice AlertNotice(std::string_view phrase, std::string_view filePath, const QString& lineText,
                    std::size_t alerts) {
  TNotice notice;
  // Both values go into one arg() call, so a %1 or %2 inside the phrase is not taken for a place
  // marker.
  notice.Summary =
      QString::fromUtf8(KAlertSummaryMessage)
          .arg(DecodeForDisplay(phrase), QFileInfo(DecodeForDisplay(filePath)).fileName());
  notice.Body = lineText;
  if (alerts > 1) {
    notice.Body += QString::fromUtf8(KAlertCountMessage)
                       .arg(QLocale().toString(static_cast<qulonglong>(alerts)));
  }
  return notice;
}

QString RollupText(std::string_view name, std::uint64_t lines, const QDateTime& since,
                   const QLocale& locale) {
  const QString counted = lines == 1 ? QString::fromUtf8(KRollupOneLineMessage)
                                     : QString::fromUtf8(KRollupLinesMessage)
                                           .arg(locale.toString(static_cast<qulonglong>(lines)));
  return QString::fromUtf8(KRollupMessage)
      .arg(DecodeForDisplay(name), counted, since.toString(QStringLiteral("HH:mm:ss")));
}

QString QuietText(std::string_view name, std::uint32_t seconds, bool anyLine) {
  return QString::fromUtf8(anyLine ? KQuietAnyLineMessage : KQuietMessage)
      .arg(DecodeForDisplay(name), QString::number(seconds));
}

}  // namespace quorv
