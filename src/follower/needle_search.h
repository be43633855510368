#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorv {

// How many places the search tries at a time.
enum class TScanWidth {
  Widest,  // the most the processor offers: 32 with AVX2, else 16 with SSE2
  Narrow,  // 16 with SSE2 (one at a time without it), as on a processor without AVX2
};

// One byte string looked for in text, case-sensitively or with ASCII letters in either case
// (no other byte is folded). Made once, then used to search many pieces of text.
//
// The search looks for two of the needle's rarest bytes in logs at their distance, many
// positions at a time, and compares the whole needle only where both stand, so text without
// them is passed at about the speed memory is read.
class TNeedleSearch {
public:
  static constexpr std::size_t npos = std::string_view::npos;

  // `needle` must not be empty.
  TNeedleSearch(std::string_view needle, bool ignoreAsciiCase,
                TScanWidth width = TScanWidth::Widest);

  [[nodiscard]] std::size_t Size() const noexcept { return FLowered.size(); }
  // Where the needle first starts in `text`; npos when it is not there.
  [[nodiscard]] std::size_t FindFirst(std::string_view text) const noexcept;
  // Where the needle last starts in `text`; npos when it is not there.
  [[nodiscard]] std::size_t FindLast(std::string_view text) const noexcept;

private:
  // True when the needle stands at `at`, which has Size() bytes after it.
  [[nodiscard]] bool MatchesAt(const char* at) const noexcept;

  std::string FLowered;     // the needle, letters in lower case where case is ignored
  std::string FFolds;       // per byte: 0x20 where a letter's case is ignored, else 0
  bool FFolding = false;    // some byte of FFolds is not 0
  bool FWide = false;       // 32 places at a time
  std::size_t FFirst = 0;   // the rarest byte's place in the needle
  std::size_t FSecond = 0;  // the next rarest, of another value where the needle has one
};

}  // namespace quorv
