#include <QByteArrayView>
#include <QStringDecoder>

#include "layout/cp932_pairs.h"

namespace quorv {

// The converter turns an undefined pair into a control character of its own; such pairs
// become U+FFFD.
std::u16string DecodeCp932Pairs(std::string_view pairs) {
  QStringDecoder decoder("CP932", QStringConverter::Flag::Stateless);
  const QString all = decoder.decode(QByteArrayView(pairs.data(), std::ssize(pairs)));
  const bool onePerPair = all.size() * 2 == std::ssize(pairs);
  std::u16string chars(pairs.size() / 2, u'\uFFFD');
  for (std::size_t i = 0; i < chars.size(); ++i) {
    char16_t c = u'\uFFFD';
    if (onePerPair) {
      c = all[static_cast<qsizetype>(i)].unicode();
    } else {
      // The converter did not keep one code unit per pair: each pair on its own.
      const QString one = decoder.decode(QByteArrayView(pairs.data() + 2 * i, 2));
      if (one.size() == 1) c = one[0].unicode();
    }
    chars[i] = c < 0x20 ? u'\uFFFD' : c;
  }
  return chars;
}

}  // namespace quorv
