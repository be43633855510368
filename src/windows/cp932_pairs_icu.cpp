#include "windows/cp932_pairs.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <array>

namespace quorv {

// The converter is handed whole pairs only, so it holds no state between calls; any control
// character it returns is its own substitution for an undefined pair and becomes U+FFFD.
QChar* DecodeCp932Pairs(std::string_view pairs, QChar* out) {
  thread_local QStringDecoder decoder("CP932", QStringConverter::Flag::Stateless);
  // The converter may ask for room beyond what it writes, so it writes into a scratch buffer.
  constexpr std::size_t KPiece = 256;  // bytes per call, an even number
  std::array<QChar, 4 * KPiece> scratch;
  while (!pairs.empty()) {
    const std::string_view piece = pairs.substr(0, KPiece);
    pairs.remove_prefix(piece.size());
    const QChar* end =
        decoder.appendToBuffer(scratch.data(), QByteArrayView(piece.data(), std::ssize(piece)));
    // Each pair yields at most two code units, so the piece fits the room promised to our caller.
    const QChar* p = scratch.data();
    for (std::size_t n = 0; p != end && n < piece.size(); ++p, ++n) {
      *out++ = p->unicode() < 0x20 ? QChar(u'\uFFFD') : *p;
    }
  }
  return out;
}

}  // namespace quorv
