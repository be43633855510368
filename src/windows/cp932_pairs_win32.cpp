#include "windows/cp932_pairs.h"

#include <windows.h>

#include <array>

namespace quorv {
namespace {

constexpr UINT KCp932 = 932;

// Decodes `piece` (at most KPiece bytes of whole pairs) into `wide`; 0 when the converter
// refuses it, which it does as a whole when any pair in it is undefined.
int Convert(std::string_view piece, wchar_t* wide, int room) {
  return ::MultiByteToWideChar(KCp932, MB_ERR_INVALID_CHARS, piece.data(),
                               static_cast<int>(piece.size()), wide, room);
}

}  // namespace

QChar* DecodeCp932Pairs(std::string_view pairs, QChar* out) {
  constexpr std::size_t KPiece = 256;  // bytes per call, an even number
  std::array<wchar_t, KPiece / 2> scratch{};
  const int room = static_cast<int>(scratch.size());
  while (!pairs.empty()) {
    const std::string_view piece = pairs.substr(0, KPiece);
    pairs.remove_prefix(piece.size());
    const int units = Convert(piece, scratch.data(), room);
    if (units > 0) {
      for (std::size_t i = 0; i < static_cast<std::size_t>(units); ++i) {
        *out++ = QChar(static_cast<char16_t>(scratch[i]));
      }
      continue;
    }
    // Refused: the pairs one by one, each undefined one marked.
    for (std::size_t i = 0; i + 1 < piece.size(); i += 2) {
      wchar_t unit = 0;
      const bool defined = Convert(piece.substr(i, 2), &unit, 1) == 1;
      *out++ = defined ? QChar(static_cast<char16_t>(unit)) : QChar(u'\uFFFD');
    }
  }
  return out;
}

}  // namespace quorv
