#pragma once

#include <string>
#include <string_view>

namespace quorv {

// The character of each double-byte CP932 character in `pairs` (lead byte, valid trail byte;
// an even number of bytes), in order, one UTF-16 code unit a pair: U+FFFD for a pair that
// CP932 leaves undefined. The system's converter does the work: Qt's ICU decoder
// (cp932_pairs_icu.cpp), or on Windows, whose Qt has no ICU, MultiByteToWideChar
// (cp932_pairs_win32.cpp).
[[nodiscard]] std::u16string DecodeCp932Pairs(std::string_view pairs);

}  // namespace quorv
