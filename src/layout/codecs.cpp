#include "layout/codecs.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringDecoder>

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "chars/utf8.h"
#include "layout/cp932_pairs.h"

namespace quorv {
namespace {

std::uint8_t ByteAt(std::string_view bytes, std::size_t i) noexcept {
  return static_cast<std::uint8_t>(bytes[i]);
}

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
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
        if (Cp932CharLength(pair) == 2) pairs += pair;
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

QStringDecoder Converter(TEncoding encoding) {
  return QStringDecoder(ConverterName(encoding), QStringConverter::Flag::Stateless);
}

// The one character that `text` (what the converter made of one character's bytes) holds, or
// U+FFFD when it holds none, several, or the converter's mark for bytes it cannot map: U+FFFD
// itself or a control character standing for bytes from 0x80 up.
char32_t OneChar(QStringView text) noexcept {
  char32_t code = KReplacementChar;
  if (text.size() == 1 && !text[0].isSurrogate()) {
    code = text[0].unicode();
  } else if (text.size() == 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate()) {
    code = QChar::surrogateToUcs4(text[0], text[1]);
  }
  if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return KReplacementChar;
  return code;
}

// The characters of `chars` (each the bytes of one character, without a line end), asked of
// the converter for `encoding` at once, with an LF after each to keep them apart.
std::vector<char32_t> DecodeEach(TEncoding encoding, const std::vector<std::string>& chars) {
  std::vector<char32_t> codes(chars.size(), KReplacementChar);
  QStringDecoder decoder = Converter(encoding);
  if (!decoder.isValid()) return codes;
  std::string joined;
  for (const std::string& c : chars) (joined += c) += '\n';
  const QString all = decoder.decode(QByteArrayView(joined.data(), std::ssize(joined)));
  const QList<QStringView> parts = QStringView(all).split(u'\n');
  // The converter swallowed or added a line end somewhere: each character on its own.
  const bool apart = static_cast<std::size_t>(parts.size()) == chars.size() + 1;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (apart) {
      codes[i] = OneChar(parts[static_cast<qsizetype>(i)]);
    } else {
      const std::string& c = chars[i];
      codes[i] = OneChar(QString(decoder.decode(QByteArrayView(c.data(), std::ssize(c)))));
    }
  }
  return codes;
}

// The characters of the bytes 0x80 to 0xFF of a single-byte encoding.
class TByteTable {
public:
  explicit TByteTable(TEncoding encoding) {
    std::vector<std::string> chars;
    for (int b = 0x80; b <= 0xFF; ++b) chars.emplace_back(1, static_cast<char>(b));
    const std::vector<char32_t> codes = DecodeEach(encoding, chars);
    std::copy(codes.begin(), codes.end(), FChars.begin());
  }
  char32_t Of(std::uint8_t b) const noexcept { return FChars[b - 0x80u]; }

private:
  std::array<char32_t, 0x80> FChars{};
};

// The characters of the two-byte characters of a multi-byte encoding (lead bytes 0x81 to 0xFE,
// every trail byte that CharLength accepts) and, for EUC-JP, of its three-byte characters.
class TPairTable {
public:
  explicit TPairTable(TEncoding encoding) : FPairs(KLeads * 256, KReplacementChar) {
    std::vector<std::string> chars;
    std::vector<std::size_t> places;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      for (int trail = 0x00; trail <= 0xFF; ++trail) {
        const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
        if (CharLength(encoding, pair) != 2) continue;
        chars.push_back(pair);
        places.push_back(
            PairSlot(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail)));
      }
    }
    if (encoding == TEncoding::EucJp) {
      FTriples.assign(94 * 94, KReplacementChar);
      for (int second = 0xA1; second <= 0xFE; ++second) {
        for (int third = 0xA1; third <= 0xFE; ++third) {
          chars.push_back({'\x8F', static_cast<char>(second), static_cast<char>(third)});
          places.push_back(FPairs.size() + TripleSlot(static_cast<std::uint8_t>(second),
                                                      static_cast<std::uint8_t>(third)));
        }
      }
    }
    const std::vector<char32_t> codes = DecodeEach(encoding, chars);
    for (std::size_t i = 0; i < codes.size(); ++i) {
      if (places[i] < FPairs.size()) {
        FPairs[places[i]] = codes[i];
      } else {
        FTriples[places[i] - FPairs.size()] = codes[i];
      }
    }
  }

  char32_t Pair(std::uint8_t lead, std::uint8_t trail) const noexcept {
    return FPairs[PairSlot(lead, trail)];
  }
  char32_t Triple(std::uint8_t second, std::uint8_t third) const noexcept {
    return FTriples[TripleSlot(second, third)];
  }

private:
  static constexpr std::size_t KLeads = 0xFE - 0x81 + 1;
  static std::size_t PairSlot(std::uint8_t lead, std::uint8_t trail) noexcept {
    return (lead - 0x81u) * 256 + trail;
  }
  static std::size_t TripleSlot(std::uint8_t second, std::uint8_t third) noexcept {
    return (second - 0xA1u) * 94 + (third - 0xA1u);
  }

  std::vector<char32_t> FPairs;
  std::vector<char32_t> FTriples;
};

constexpr std::size_t KEncodings = static_cast<std::size_t>(TEncoding::Windows1254) + 1;

// One table per encoding, made when it is first needed.
template <class TTable>
const TTable& TableOf(TEncoding encoding) {
  static std::array<std::once_flag, KEncodings> made;
  static std::array<std::unique_ptr<TTable>, KEncodings> tables;
  const auto slot = static_cast<std::size_t>(encoding);
  std::call_once(made[slot], [&] { tables[slot] = std::make_unique<TTable>(encoding); });
  return *tables[slot];
}

// GB18030's four-byte characters are too many for a table: each is asked of the converter the
// first time it is read.
char32_t Gb18030Quad(std::string_view quad) {
  thread_local std::unordered_map<std::uint32_t, char32_t> known;
  std::uint32_t key = 0;
  for (std::size_t i = 0; i < 4; ++i) key = (key << 8) | ByteAt(quad, i);
  const auto found = known.find(key);
  if (found != known.end()) return found->second;
  thread_local QStringDecoder decoder = Converter(TEncoding::Gb18030);
  const char32_t code = decoder.isValid()
                            ? OneChar(QString(decoder.decode(QByteArrayView(quad.data(), 4))))
                            : KReplacementChar;
  known.emplace(key, code);
  return code;
}

char32_t MultiByteChar(TEncoding encoding, std::string_view character) {
  const TPairTable& table = TableOf<TPairTable>(encoding);
  if (character.size() == 2) return table.Pair(ByteAt(character, 0), ByteAt(character, 1));
  if (character.size() == 3) return table.Triple(ByteAt(character, 1), ByteAt(character, 2));
  return Gb18030Quad(character);
}

}  // namespace

const char* ConverterName(TEncoding encoding) noexcept {
  switch (encoding) {
    case TEncoding::EucJp:
      return "EUC-JP";
    case TEncoding::EucKr:
      return "EUC-KR";
    case TEncoding::Gb18030:
      return "GB18030";
    case TEncoding::Big5:
      return "Big5";
    case TEncoding::Windows1252:
      return "windows-1252";
    case TEncoding::Iso8859_1:
      return "ISO-8859-1";
    case TEncoding::Iso8859_15:
      return "ISO-8859-15";
    case TEncoding::Windows1250:
      return "windows-1250";
    case TEncoding::Iso8859_2:
      return "ISO-8859-2";
    case TEncoding::Windows1251:
      return "windows-1251";
    case TEncoding::Koi8R:
      return "KOI8-R";
    case TEncoding::Windows1253:
      return "windows-1253";
    case TEncoding::Windows1254:
      return "windows-1254";
    case TEncoding::Utf8:
    case TEncoding::Cp932:
      break;
  }
  return "";
}

TCodedChar CharAt(TEncoding encoding, std::string_view bytes) {
  const std::uint8_t b = ByteAt(bytes, 0);
  if (b < 0x80) return {1, b};
  switch (encoding) {
    case TEncoding::Utf8: {
      const TUtf8Char c = DecodeUtf8Char(bytes);
      if (c.Kind == TUtf8Kind::Char) return {c.Length, c.Code};
      return c.Kind == TUtf8Kind::Incomplete ? TCodedChar{} : TCodedChar{1, KReplacementChar};
    }
    case TEncoding::Cp932: {
      const std::size_t length = Cp932CharLength(bytes);
      if (length == 0) return {};
      return {static_cast<std::uint8_t>(length), Cp932Char(bytes.substr(0, length))};
    }
    default:
      break;
  }
  if (IsSingleByte(encoding)) return {1, TableOf<TByteTable>(encoding).Of(b)};
  // A multi-byte character is at least two bytes: one byte is a byte that starts none.
  const std::size_t length = CharLength(encoding, bytes);
  if (length == 0) return {};
  if (length == 1) return {1, KReplacementChar};
  return {static_cast<std::uint8_t>(length), MultiByteChar(encoding, bytes.substr(0, length))};
}

char16_t Cp932Char(std::string_view character) noexcept {
  const std::uint8_t b = ByteAt(character, 0);
  if (b < 0x80) return b;
  if (character.size() >= 2) return Cp932Pairs().Of(b, ByteAt(character, 1));
  if (IsHalfWidthKatakana(b)) return static_cast<char16_t>(0xFF61 + (b - 0xA1));
  return KReplacementChar;
}

QChar* DecodeChars(TEncoding encoding, std::string_view bytes, QChar* out) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    TCodedChar c = CharAt(encoding, bytes.substr(i));
    if (c.Length == 0) c = {1, KReplacementChar};
    if (c.Code > 0xFFFF) {
      *out++ = QChar(QChar::highSurrogate(c.Code));
      *out++ = QChar(QChar::lowSurrogate(c.Code));
    } else {
      *out++ = QChar(static_cast<char16_t>(c.Code));
    }
    i += c.Length;
  }
  return out;
}

bool EncodingAvailable(TEncoding encoding) {
  if (encoding == TEncoding::Utf8 || encoding == TEncoding::Cp932) return true;
  return Converter(encoding).isValid();
}

}  // namespace quorv
