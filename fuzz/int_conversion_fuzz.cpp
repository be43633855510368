// The integer conversion against std::from_chars.
//
// Input: the text to convert. After leading spaces, the model accepts [+-]?digits in the 32-bit
// range, or, with a prefix "$", "x", "X", "0x" or "0X", hexadecimal digits whose value fits in
// 32 bits (read as a signed 32-bit number); nothing else. Also checked: the message names the
// text untrimmed, and a value converts back from its decimal text.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "fuzz_support.h"
#include "settings/int_conversion.h"

namespace {

// `digits`, all of them, as a number of type T in base `base`.
template <class T>
std::optional<T> Whole(std::string_view digits, int base) {
  T value{};
  const char* end = digits.data() + digits.size();
  const std::from_chars_result r = std::from_chars(digits.data(), end, value, base);
  if (digits.empty() || r.ec != std::errc() || r.ptr != end) return std::nullopt;
  return value;
}

std::optional<std::int32_t> Model(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  text.remove_prefix(first);
  for (const std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
    if (!text.starts_with(prefix)) continue;
    const std::string_view digits = text.substr(prefix.size());
    const std::optional<std::uint32_t> value = Whole<std::uint32_t>(digits, 16);
    if (!value) return std::nullopt;
    return static_cast<std::int32_t>(*value);
  }
  const bool negative = text.starts_with('-');
  const std::string_view digits = negative || text.starts_with('+') ? text.substr(1) : text;
  // from_chars would take a second sign.
  if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
  return Whole<std::int32_t>((negative ? "-" : "") + std::string(digits), 10);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = quorv::fuzz::AsText(data, size);
  const quorv::TSettingsResult<std::int32_t> converted = quorv::ConvertToInt(text);
  const std::optional<std::int32_t> model = Model(text);
  QUORV_FUZZ_CHECK(converted.HasValue() == model.has_value());
  if (!converted) {
    QUORV_FUZZ_CHECK(converted.Error().Text == "'" + std::string(text) + "' は整数ではありません");
    return 0;
  }
  QUORV_FUZZ_CHECK(converted.Value() == *model);
  const quorv::TSettingsResult<std::int32_t> again =
      quorv::ConvertToInt(std::to_string(converted.Value()));
  QUORV_FUZZ_CHECK(again && again.Value() == converted.Value());
  return 0;
}
