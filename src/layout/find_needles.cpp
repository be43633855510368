/*
 * Turns the find text into the byte strings to search for in the file. Encoding is checked against
 * the view's own decoding: the CP932 table is built by decoding each candidate code, and EncodeAs
 * decodes its result again and compares. FindNeedles then picks one needle for a chosen encoding,
 * or up to two for Automatic.
 */
#include "layout/find_needles.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include <QHash>
#include <QStringEncoder>

#include "layout/codecs.h"
#include "layout/display_text.h"

namespace quorv {
namespace {

constexpr char16_t KReplacement = u'\uFFFD';

// Each character's CP932 code, taken from the decoding itself so that find looks for exactly
// what the view shows. Leads in order of preference: where CP932 gives a character two codes,
// the first kept wins.
QHash<char16_t, std::string> MakeCp932Codes() {
  QHash<char16_t, std::string> codes;
  const auto keep = [&codes](const std::string& bytes) {
    const QString shown = DecodeForDisplay(bytes);
    if (shown.size() == 1 && shown.front() != QChar(KReplacement) &&
        !codes.contains(shown.front().unicode())) {
      codes.insert(shown.front().unicode(), bytes);
    }
  };
  // Single bytes go first, so a character that has a one-byte code keeps it over any pair.
  for (int b = 0x00; b <= 0xFF; ++b) keep(std::string(1, static_cast<char>(b)));
  std::array<std::pair<int, int>, 4> leads{
      {{0x81, 0x9F}, {0xE0, 0xEC}, {0xEF, 0xFC}, {0xED, 0xEE}}};
  for (const auto& [first, last] : leads) {
    for (int lead = first; lead <= last; ++lead) {
      // The 60 leads with 188 trails each make 11,280 pairs. None is well-formed UTF-8, whose
      // two-byte characters start with 0xC2 to 0xDF; 0x7F is no CP932 trail byte.
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (trail == 0x7F) continue;
        keep({static_cast<char>(lead), static_cast<char>(trail)});
      }
    }
  }
  return codes;
}

}  // namespace

std::optional<std::string> EncodeCp932(const QString& text) {
  // Built once, on the first call, since it takes thousands of decodings.
  static const QHash<char16_t, std::string> codes = MakeCp932Codes();
  std::string bytes;
  for (const QChar c : text) {
    const auto code = codes.constFind(c.unicode());
    // The table is keyed by single UTF-16 units, so a character above U+FFFF fails here at its
    // first surrogate.
    if (code == codes.constEnd()) return std::nullopt;
    bytes += *code;
  }
  return bytes;
}

std::optional<std::string> EncodeAs(TEncoding encoding, const QString& text) {
  QByteArray bytes;
  if (encoding == TEncoding::Utf8) {
    bytes = text.toUtf8();
  } else if (encoding == TEncoding::Cp932) {
    std::optional<std::string> cp932 = EncodeCp932(text);
    if (!cp932) return std::nullopt;
    bytes = QByteArray::fromStdString(*cp932);
  } else {
    QStringEncoder encoder(ConverterName(encoding), QStringConverter::Flag::Stateless);
    if (!encoder.isValid()) return std::nullopt;
    bytes = encoder.encode(text);
    if (encoder.hasError()) return std::nullopt;
  }
  std::string encoded = bytes.toStdString();
  // Only bytes that show as the text find it: a converter's stand-in for a character it lacks
  // (or a character the view shows as U+FFFD) does not.
  QString shown(static_cast<qsizetype>(encoded.size()), Qt::Uninitialized);
  // One code unit per byte is room enough, as DecodeAs never writes more; the rest is cut off.
  shown.truncate(DecodeAs(encoding, encoded, shown.data()) - shown.constData());
  if (shown != text || text.contains(QChar(static_cast<char16_t>(KReplacementChar)))) {
    return std::nullopt;
  }
  return encoded;
}

std::vector<TNeedle> FindNeedles(const QString& text, TEncodingChoice choice) {
  if (text.isEmpty()) return {};
  if (choice) {
    std::optional<std::string> bytes = EncodeAs(*choice, text);
    if (!bytes) return {};
    return {{std::move(*bytes), TNeedleForm::Chosen}};
  }
  const QByteArray utf8 = text.toUtf8();
  std::string utf8Bytes(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  const std::optional<std::string> cp932 = EncodeCp932(text);
  // A missing CP932 form never equals the UTF-8 bytes. "abc" gives one Any needle; "あ" gives two,
  // E3 81 82 for UTF-8 and 82 A0 for CP932.
  if (cp932 == utf8Bytes) return {{std::move(utf8Bytes), TNeedleForm::Any}};
  std::vector<TNeedle> needles{{std::move(utf8Bytes), TNeedleForm::Utf8}};
  if (cp932) needles.push_back({*cp932, TNeedleForm::Cp932});
  return needles;
}

std::function<bool(std::string_view, std::size_t)> CharStartTest(TEncoding encoding) {
  if (IsSingleByte(encoding)) return nullptr;
  // The encoding is captured by value, so the test may outlive this call.
  return [encoding](std::string_view line, std::size_t at) {
    return StartsShownChar(encoding, line, at);
  };
}

}  // namespace quorv
