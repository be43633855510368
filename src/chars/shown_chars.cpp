/*
 * Settles how a line is shown: FormOf picks the encoding and the number of bytes, and the other
 * functions find character starts by stepping from a known boundary. A step is at least 1, so the
 * walks end even on a cut-off character.
 */
#include "chars/shown_chars.h"

#include <algorithm>

#include "chars/char_length.h"
#include "chars/utf8.h"

namespace quorv {

TLineForm FormOf(std::string_view line, bool open, TEncodingChoice choice) noexcept {
  if (choice) return {*choice, open ? WholeChars(*choice, line) : line.size()};
  const TUtf8Scan scan = ScanUtf8(line);
  if (scan.Stop == TUtf8Kind::Char) return {TEncoding::Utf8, line.size()};
  if (scan.Stop == TUtf8Kind::Incomplete && open) return {TEncoding::Utf8, scan.Valid};
  return {TEncoding::Cp932, open ? WholeChars(TEncoding::Cp932, line) : line.size()};
}

std::size_t ShownCharLength(TEncoding encoding, std::string_view bytes) noexcept {
  return std::max<std::size_t>(1, CharLength(encoding, bytes));
}

bool StartsShownChar(TEncoding encoding, std::string_view line, std::size_t at) noexcept {
  if (IsSingleByte(encoding)) return true;
  std::size_t i = 0;
  while (i < at) i += ShownCharLength(encoding, line.substr(i));
  // Stepping past `at` means it lies inside a character: CP932 83 41 with `at` 1 goes from 0 to 2.
  return i == at;
}

std::vector<bool> ShownCharStarts(TEncoding encoding, std::string_view bytes) {
  std::vector<bool> starts(bytes.size(), IsSingleByte(encoding));
  if (IsSingleByte(encoding)) return starts;
  for (std::size_t at = 0; at < bytes.size(); at += ShownCharLength(encoding, bytes.substr(at))) {
    starts[at] = true;
  }
  return starts;
}

}  // namespace quorv
