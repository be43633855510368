/*
 * Turns stored text into a 32-bit integer, or into an error that quotes the text as given.
 * ConvertToInt hands the text to Parse, which skips leading spaces and lets the prefix choose the
 * hexadecimal or the decimal reader. Both readers give nullopt for a bad digit or a number that is
 * too large.
 */
#include "settings/int_conversion.h"

#include <limits>
#include <optional>

namespace quorv {
namespace {

constexpr int KMaxHexDigits = 8;

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

std::optional<std::int32_t> ParseHex(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  int significant = 0;
  for (const char c : digits) {
    const std::optional<int> digit = HexDigit(c);
    if (!digit) return std::nullopt;
    // Leading zeros do not count: "0000000012" has two significant digits, while "100000000" has
    // nine and is refused before its top digit would be shifted out.
    if (value != 0 || *digit != 0) ++significant;
    if (significant > KMaxHexDigits) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(*digit);
  }
  // The bit pattern is kept, so "FFFFFFFF" becomes -1.
  return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> ParseDecimal(std::string_view text) {
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // The magnitude may reach 2^31 for a negative number.
  const std::int64_t limit =
      std::int64_t{std::numeric_limits<std::int32_t>::max()} + (negative ? 1 : 0);
  std::int64_t magnitude = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    // Testing after every digit keeps the 64-bit magnitude from overflowing, however long the text
    // is. "2147483648" passes only with a minus.
    if (magnitude > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::optional<std::int32_t> Parse(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  text.remove_prefix(first);
  // No sign is skipped here, so "-$10" reaches ParseDecimal and fails at the '$'.
  if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
    return ParseHex(text.substr(1));
  }
  if (text.starts_with("0x") || text.starts_with("0X")) return ParseHex(text.substr(2));
  return ParseDecimal(text);
}

}  // namespace

TSettingsResult<std::int32_t> ConvertToInt(std::string_view text) {
  const std::optional<std::int32_t> value = Parse(text);
  if (!value) return SettingsError(TSettingsErrorKind::NotAnInteger, text);
  return *value;
}

}  // namespace quorv
