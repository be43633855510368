#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorv {

struct TIntConversion {
  std::optional<std::int32_t> Value;
  std::string Error;  // the message to show when Value is empty, else empty
};

// Converts a stored number. Accepted, after optional leading spaces (0x20 only): an optional
// '+' or '-' and decimal digits within the 32-bit range; or, with no sign, a hexadecimal
// number after "$", "x", "X", "0x" or "0X" of at most eight significant digits, values from
// 80000000 up becoming negative. Anything else, an empty text and a trailing blank included,
// fails with KNotAnIntegerMessage naming the text untrimmed.
[[nodiscard]] TIntConversion ConvertToInt(std::string_view text);

}  // namespace quorv
