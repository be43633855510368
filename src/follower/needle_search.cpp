#include "follower/needle_search.h"

#include <bit>
#include <cassert>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorv {
namespace {

bool IsAsciiLetter(std::uint8_t b) noexcept { return (b | 0x20) >= 'a' && (b | 0x20) <= 'z'; }

// How common a byte is in logs, higher for more common; the search keys on the rarest bytes.
// Letters count with both cases, so that the order does not depend on case folding.
int Commonness(std::uint8_t b) noexcept {
  static constexpr std::string_view KLettersByUse = "zqjxkvbywgpfmucdlhrsnioate";
  if (IsAsciiLetter(b)) {
    return 200 + static_cast<int>(KLettersByUse.find(static_cast<char>(b | 0x20)));
  }
  if (b >= '0' && b <= '9') return 220;
  if (b == ' ') return 255;
  if (b == '\t') return 150;
  if (std::string_view(":.-=/_,[]()'\"").find(static_cast<char>(b)) != std::string_view::npos) {
    return 190;
  }
  if (b > 0x20 && b < 0x7F) return 120;
  return 60;  // control bytes and bytes of other scripts
}

std::uint8_t ByteAt(std::string_view text, std::size_t i) noexcept {
  return static_cast<std::uint8_t>(text[i]);
}

// Candidate starts in a block of positions: bit i set where the needle's two rare bytes stand
// at their places for a needle starting at block + i.
class TPairScan {
public:
#if defined(__SSE2__)
  static constexpr std::size_t KBlock = 16;
#else
  static constexpr std::size_t KBlock = 1;
#endif

  TPairScan(std::uint8_t first, std::uint8_t firstFold, std::size_t firstAt, std::uint8_t second,
            std::uint8_t secondFold, std::size_t secondAt) noexcept
      : FFirstAt(firstAt),
        FSecondAt(secondAt)
#if defined(__SSE2__)
        ,
        FFirst(_mm_set1_epi8(static_cast<char>(first))),
        FFirstFold(_mm_set1_epi8(static_cast<char>(firstFold))),
        FSecond(_mm_set1_epi8(static_cast<char>(second))),
        FSecondFold(_mm_set1_epi8(static_cast<char>(secondFold)))
#else
        ,
        FFirst(first),
        FFirstFold(firstFold),
        FSecond(second),
        FSecondFold(secondFold)
#endif
  {
  }

  // `block` has KBlock - 1 + the needle's size bytes after it.
  [[nodiscard]] unsigned Mask(const char* block) const noexcept {
#if defined(__SSE2__)
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + FFirstAt));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + FSecondAt));
    const __m128i hitA = _mm_cmpeq_epi8(_mm_or_si128(a, FFirstFold), FFirst);
    const __m128i hitB = _mm_cmpeq_epi8(_mm_or_si128(b, FSecondFold), FSecond);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(hitA, hitB)));
#else
    const auto at = [block](std::size_t i) { return static_cast<std::uint8_t>(block[i]); };
    return ((at(FFirstAt) | FFirstFold) == FFirst && (at(FSecondAt) | FSecondFold) == FSecond) ? 1u
                                                                                               : 0u;
#endif
  }

private:
  std::size_t FFirstAt;
  std::size_t FSecondAt;
#if defined(__SSE2__)
  __m128i FFirst;
  __m128i FFirstFold;
  __m128i FSecond;
  __m128i FSecondFold;
#else
  std::uint8_t FFirst;
  std::uint8_t FFirstFold;
  std::uint8_t FSecond;
  std::uint8_t FSecondFold;
#endif
};

}  // namespace

TNeedleSearch::TNeedleSearch(std::string_view needle, bool ignoreAsciiCase)
    : FLowered(needle), FFolds(needle.size(), '\0') {
  assert(!needle.empty());
  for (std::size_t i = 0; i < needle.size(); ++i) {
    const std::uint8_t b = ByteAt(needle, i);
    if (ignoreAsciiCase && IsAsciiLetter(b)) {
      FLowered[i] = static_cast<char>(b | 0x20);
      FFolds[i] = 0x20;
    }
  }
  const auto rarer = [&](std::size_t i, std::size_t j) {
    return Commonness(ByteAt(FLowered, i)) < Commonness(ByteAt(FLowered, j));
  };
  for (std::size_t i = 1; i < FLowered.size(); ++i) {
    if (rarer(i, FFirst)) FFirst = i;
  }
  FSecond = FFirst == 0 && FLowered.size() > 1 ? 1 : 0;
  for (std::size_t i = 0; i < FLowered.size(); ++i) {
    if (i != FFirst && rarer(i, FSecond)) FSecond = i;
  }
}

bool TNeedleSearch::MatchesAt(const char* at) const noexcept {
  const char* lowered = FLowered.data();
  const char* folds = FFolds.data();
  for (std::size_t i = 0; i < FLowered.size(); ++i) {
    if ((at[i] | folds[i]) != lowered[i]) return false;
  }
  return true;
}

std::size_t TNeedleSearch::FindFirst(std::string_view text) const noexcept {
  if (text.size() < Size()) return npos;
  const std::size_t last = text.size() - Size();  // the last place a needle can start
  const TPairScan scan(ByteAt(FLowered, FFirst), ByteAt(FFolds, FFirst), FFirst,
                       ByteAt(FLowered, FSecond), ByteAt(FFolds, FSecond), FSecond);
  const char* data = text.data();
  std::size_t at = 0;
  for (; at + TPairScan::KBlock - 1 <= last; at += TPairScan::KBlock) {
    for (unsigned mask = scan.Mask(data + at); mask != 0; mask &= mask - 1) {
      const std::size_t start = at + static_cast<std::size_t>(std::countr_zero(mask));
      if (MatchesAt(data + start)) return start;
    }
  }
  for (; at <= last; ++at) {
    if (MatchesAt(data + at)) return at;
  }
  return npos;
}

std::size_t TNeedleSearch::FindLast(std::string_view text) const noexcept {
  if (text.size() < Size()) return npos;
  const char* data = text.data();
  const TPairScan scan(ByteAt(FLowered, FFirst), ByteAt(FFolds, FFirst), FFirst,
                       ByteAt(FLowered, FSecond), ByteAt(FFolds, FSecond), FSecond);
  std::size_t end = text.size() - Size() + 1;  // one past the last place a needle can start
  for (; end >= TPairScan::KBlock; end -= TPairScan::KBlock) {
    const std::size_t at = end - TPairScan::KBlock;
    for (unsigned mask = scan.Mask(data + at); mask != 0;) {
      const unsigned top = 31u - static_cast<unsigned>(std::countl_zero(mask));
      if (MatchesAt(data + at + top)) return at + top;
      mask &= ~(1u << top);
    }
  }
  for (; end > 0; --end) {
    if (MatchesAt(data + end - 1)) return end - 1;
  }
  return npos;
}

}  // namespace quorv
