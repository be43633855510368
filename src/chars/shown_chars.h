#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "chars/encoding.h"

namespace quorv {

// Which bytes of a line make one shown character, the one rule that the display, the view's
// marks and find all follow.

// The encoding a line is shown in and how many of its bytes are shown. Automatic shows a line
// as UTF-8 when it is well-formed UTF-8, else as CP932; a chosen encoding shows every line in
// it. Only the unfinished last line of a followed file (`open`) holds bytes back: an incomplete
// character at its end, which the bytes still to come may complete, neither decides the
// encoding nor shows until the line grows (a prefix of a character that more bytes could
// complete, such as a lead byte that ends the line).
struct TLineForm {
  TEncoding Encoding = TEncoding::Utf8;
  std::size_t Shown = 0;
  friend bool operator==(const TLineForm&, const TLineForm&) = default;
};
[[nodiscard]] TLineForm FormOf(std::string_view line, bool open,
                               TEncodingChoice choice = std::nullopt) noexcept;

// The bytes of the character shown at the start of `bytes` (not empty; shown bytes of a line in
// `encoding`, from a character boundary on): CharLength, except that bytes ending inside a
// character show a character for each byte, so never 0.
[[nodiscard]] std::size_t ShownCharLength(TEncoding encoding, std::string_view bytes) noexcept;

// True when a shown character of `line`, read in `encoding` from its start, starts at byte `at`
// (at most line.size()).
[[nodiscard]] bool StartsShownChar(TEncoding encoding, std::string_view line,
                                   std::size_t at) noexcept;

// For each byte of `bytes` (which start at a character boundary), whether a shown character of
// `encoding` starts there.
[[nodiscard]] std::vector<bool> ShownCharStarts(TEncoding encoding, std::string_view bytes);

}  // namespace quorv
