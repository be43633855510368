#pragma once

#include <algorithm>
#include <string_view>

namespace quorv {

// Byte-level text helpers for the settings file. Bytes of 0x80 and above are never folded
// or trimmed: names compare without regard to ASCII letter case only.

[[nodiscard]] inline bool IsBlank(char c) noexcept { return c == ' ' || c == '\t'; }

// `text` without the spaces and tabs at either end.
[[nodiscard]] inline std::string_view TrimBlanks(std::string_view text) noexcept {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

[[nodiscard]] inline char LowerAscii(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The UTF-8 byte order mark, which some editors put at the start of a file.
inline constexpr std::string_view KUtf8Bom = "\xEF\xBB\xBF";

// `text` without the UTF-8 byte order mark at its start, if it has one.
[[nodiscard]] inline std::string_view WithoutUtf8Bom(std::string_view text) noexcept {
  if (text.starts_with(KUtf8Bom)) text.remove_prefix(KUtf8Bom.size());
  return text;
}

// True when `text` starts with a UTF-16 byte order mark, of either byte order.
[[nodiscard]] inline bool StartsWithUtf16Bom(std::string_view text) noexcept {
  return text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF");
}

// The line end that lines added to `text` take: that of its first line, LF when it has none.
[[nodiscard]] inline std::string_view LineEndOf(std::string_view text) noexcept {
  const std::size_t end = text.find_first_of("\r\n");
  if (end == std::string_view::npos || text[end] == '\n') return "\n";
  return end + 1 < text.size() && text[end + 1] == '\n' ? "\r\n" : "\r";
}

[[nodiscard]] inline bool EndsWithLineEnd(std::string_view text) noexcept {
  return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

[[nodiscard]] inline bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

}  // namespace quorv
