#include <windows.h>

#include "layout/cp932_pairs.h"

namespace quorv {

// Each pair on its own: with MB_ERR_INVALID_CHARS the converter refuses an undefined pair
// instead of guessing a character for it.
std::u16string DecodeCp932Pairs(std::string_view pairs) {
  constexpr UINT KCp932 = 932;
  std::u16string chars(pairs.size() / 2, u'\uFFFD');
  for (std::size_t i = 0; i < chars.size(); ++i) {
    wchar_t unit = 0;
    if (::MultiByteToWideChar(KCp932, MB_ERR_INVALID_CHARS, pairs.data() + 2 * i, 2, &unit, 1) ==
        1) {
      chars[i] = static_cast<char16_t>(unit);
    }
  }
  return chars;
}

}  // namespace quorv
