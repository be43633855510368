#pragma once

#include <cstdint>
#include <string_view>

#include "settings/settings_result.h"

namespace quorv {

// Converts a stored number. Accepted, after optional leading spaces (0x20 only): an optional
// '+' or '-' and decimal digits within the 32-bit range; or, with no sign, a hexadecimal
// number after "$", "x", "X", "0x" or "0X" of at most eight significant digits, values from
// 80000000 up becoming negative. Anything else, an empty text and a trailing blank included,
// fails with the error NotAnInteger naming the text untrimmed.
[[nodiscard]] TSettingsResult<std::int32_t> ConvertToInt(std::string_view text);

}  // namespace quorv
