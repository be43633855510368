#pragma once

#include <algorithm>
#include <string_view>

namespace quorv {

// Byte-level text helpers for the settings file. Bytes of 0x80 and above are never folded
// or trimmed: names compare without regard to ASCII letter case only.

inline bool IsBlank(char c) noexcept { return c == ' ' || c == '\t'; }

// `text` without the spaces and tabs at either end.
inline std::string_view TrimBlanks(std::string_view text) noexcept {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

inline char LowerAscii(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

}  // namespace quorv
