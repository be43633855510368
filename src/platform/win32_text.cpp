/*
 * Converts text between UTF-8 and UTF-16 by calling the same Win32 function twice: first without a
 * buffer to measure the result, then into a string of exactly that size. Malformed input is
 * refused rather than patched with replacement characters.
 */
#include "platform/win32_text.h"

#include <windows.h>

#include <limits>

namespace quorv {

std::optional<std::wstring> WideOf(std::string_view utf8) {
  // Win32 treats a length of zero as an error, so empty text succeeds here instead of ending as
  // nullopt.
  if (utf8.empty()) return std::wstring();
  if (utf8.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  // Passing the length lets the view lack a terminating null and keeps one out of the count: bytes
  // C3 A9 give one unit.
  const int length = static_cast<int>(utf8.size());
  const int units =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
  if (units <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(),
                            units) != units) {
    return std::nullopt;
  }
  return wide;
}

std::optional<std::string> Utf8Of(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  if (wide.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  const int length = static_cast<int>(wide.size());
  const int bytes = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length,
                                          nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::nullopt;
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  if (::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length, utf8.data(), bytes,
                            nullptr, nullptr) != bytes) {
    return std::nullopt;
  }
  return utf8;
}

}  // namespace quorv
