#include "follower/needle_search.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// GCC cannot give 32-byte vectors their alignment on the Windows x64 stack, so the 32-wide scan
// is built for other x86-64 systems only; it is chosen when the processor runs it.
#if defined(__x86_64__) && !defined(_WIN32) && (defined(__GNUC__) || defined(__clang__))
#define QUORV_SCAN_AVX2 1
#include <immintrin.h>
#endif

namespace quorv {
namespace {

// How common each byte is in logs, higher for more common; the search keys on the rarest.
// Capitals rank below their small letters; where case is ignored a letter ranks as its small
// letter, the more common of the two.
constexpr std::array<std::uint8_t, 256> KCommonness = [] {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t b = 0; b < table.size(); ++b) {
    if (b >= 0x80) {
      table[b] = 70;  // bytes of other scripts
    } else if (b < 0x20 || b == 0x7F) {
      table[b] = 20;  // control bytes
    } else {
      table[b] = 110;  // the rarer signs
    }
  }
  constexpr std::string_view KLettersByUse = "zqjxkvbywgpfmucdlhrsnioate";  // rarest first
  for (std::size_t i = 0; i < KLettersByUse.size(); ++i) {
    const auto small = static_cast<std::uint8_t>(KLettersByUse[i]);
    table[small] = static_cast<std::uint8_t>(200 + i);
    table[small - 0x20u] = static_cast<std::uint8_t>(120 + i);
  }
  for (std::size_t digit = '0'; digit <= '9'; ++digit) table[digit] = digit <= '2' ? 235 : 228;
  for (const char sign : std::string_view(":.-=/_,[](){}'\"")) {
    table[static_cast<std::uint8_t>(sign)] = 190;
  }
  table['\t'] = 150;
  table[' '] = 255;
  return table;
}();

bool IsAsciiLetter(std::uint8_t b) noexcept { return (b | 0x20) >= 'a' && (b | 0x20) <= 'z'; }

std::uint8_t ByteAt(std::string_view text, std::size_t i) noexcept {
  return static_cast<std::uint8_t>(text[i]);
}

// The two bytes a search keys on: a place in the needle, the byte there (in lower case where
// case is ignored) and the bits that fold the text's byte onto it.
struct TKeys {
  std::size_t FirstAt = 0;
  std::uint8_t First = 0;
  std::uint8_t FirstFold = 0;
  std::size_t SecondAt = 0;
  std::uint8_t Second = 0;
  std::uint8_t SecondFold = 0;
};

// Each pair below tells, for KBlock starts from `block` (which has KBlock - 1 + the needle's
// size bytes after it), where both keys stand: bit i for a needle starting at block + i.

class TBytePair {
public:
  static constexpr std::size_t KBlock = 1;
  explicit TBytePair(const TKeys& keys) noexcept : FKeys(keys) {}
  [[nodiscard]] std::uint32_t Mask(const char* block) const noexcept {
    const auto at = [block](std::size_t i) { return static_cast<std::uint8_t>(block[i]); };
    return (at(FKeys.FirstAt) | FKeys.FirstFold) == FKeys.First &&
                   (at(FKeys.SecondAt) | FKeys.SecondFold) == FKeys.Second
               ? 1u
               : 0u;
  }

private:
  TKeys FKeys;
};

#if defined(__SSE2__)
class TSse2Pair {
public:
  static constexpr std::size_t KBlock = 16;
  explicit TSse2Pair(const TKeys& keys) noexcept
      : FFirstAt(keys.FirstAt),
        FSecondAt(keys.SecondAt),
        FFirst(_mm_set1_epi8(static_cast<char>(keys.First))),
        FFirstFold(_mm_set1_epi8(static_cast<char>(keys.FirstFold))),
        FSecond(_mm_set1_epi8(static_cast<char>(keys.Second))),
        FSecondFold(_mm_set1_epi8(static_cast<char>(keys.SecondFold))) {}
  [[nodiscard]] std::uint32_t Mask(const char* block) const noexcept {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + FFirstAt));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + FSecondAt));
    const __m128i hitA = _mm_cmpeq_epi8(_mm_or_si128(a, FFirstFold), FFirst);
    const __m128i hitB = _mm_cmpeq_epi8(_mm_or_si128(b, FSecondFold), FSecond);
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_and_si128(hitA, hitB)));
  }

private:
  std::size_t FFirstAt;
  std::size_t FSecondAt;
  __m128i FFirst;
  __m128i FFirstFold;
  __m128i FSecond;
  __m128i FSecondFold;
};
using TNarrowPair = TSse2Pair;
#else
using TNarrowPair = TBytePair;
#endif

#if defined(QUORV_SCAN_AVX2)
class TAvx2Pair {
public:
  static constexpr std::size_t KBlock = 32;
  [[gnu::target("avx2")]] explicit TAvx2Pair(const TKeys& keys) noexcept
      : FFirstAt(keys.FirstAt),
        FSecondAt(keys.SecondAt),
        FFirst(_mm256_set1_epi8(static_cast<char>(keys.First))),
        FFirstFold(_mm256_set1_epi8(static_cast<char>(keys.FirstFold))),
        FSecond(_mm256_set1_epi8(static_cast<char>(keys.Second))),
        FSecondFold(_mm256_set1_epi8(static_cast<char>(keys.SecondFold))) {}
  [[gnu::target("avx2")]] [[nodiscard]] std::uint32_t Mask(const char* block) const noexcept {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + FFirstAt));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + FSecondAt));
    const __m256i hitA = _mm256_cmpeq_epi8(_mm256_or_si256(a, FFirstFold), FFirst);
    const __m256i hitB = _mm256_cmpeq_epi8(_mm256_or_si256(b, FSecondFold), FSecond);
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(hitA, hitB)));
  }

private:
  std::size_t FFirstAt;
  std::size_t FSecondAt;
  __m256i FFirst;
  __m256i FFirstFold;
  __m256i FSecond;
  __m256i FSecondFold;
};

bool ProcessorHasAvx2() noexcept {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}
#endif

// Where both keys stand for the Blocks * KBlock starts from `at`: bit i for at + i.
template <std::size_t Blocks, class TPair>
std::uint64_t Candidates(const TPair& pair, const char* at) noexcept {
  std::uint64_t mask = 0;
  for (std::size_t block = 0; block < Blocks; ++block) {
    mask |= std::uint64_t{pair.Mask(at + block * TPair::KBlock)} << (block * TPair::KBlock);
  }
  return mask;
}

// Tries the starts from `at` on, Blocks * KBlock at a time while all of them are at most
// `last`: the first where the keys stand and `matches` holds, else npos with `at` the first
// start not tried.
template <std::size_t Blocks, class TPair, class TMatches>
std::size_t StepForward(const TPair& pair, const char* data, std::size_t last, std::size_t& at,
                        const TMatches& matches) {
  constexpr std::size_t KStep = Blocks * TPair::KBlock;
  for (; last >= KStep - 1 && at <= last - (KStep - 1); at += KStep) {
    for (std::uint64_t mask = Candidates<Blocks>(pair, data + at); mask != 0; mask &= mask - 1) {
      const std::size_t start = at + static_cast<std::size_t>(std::countr_zero(mask));
      if (matches(start)) return start;
    }
  }
  return TNeedleSearch::npos;
}

// The same backwards: the starts before `end`, the last first; `end` ends at the first start
// not tried plus one.
template <std::size_t Blocks, class TPair, class TMatches>
std::size_t StepBackward(const TPair& pair, const char* data, std::size_t& end,
                         const TMatches& matches) {
  constexpr std::size_t KStep = Blocks * TPair::KBlock;
  for (; end >= KStep; end -= KStep) {
    const std::size_t at = end - KStep;
    for (std::uint64_t mask = Candidates<Blocks>(pair, data + at); mask != 0;) {
      const auto top = static_cast<unsigned>(63 - std::countl_zero(mask));
      if (matches(at + top)) return at + top;
      mask &= ~(std::uint64_t{1} << top);
    }
  }
  return TNeedleSearch::npos;
}

// The first start in [0, last] of `data` where the needle stands (`matches`); npos when none.
template <class TPair, class TMatches>
std::size_t FirstHit(const TKeys& keys, const char* data, std::size_t last,
                     const TMatches& matches) {
  const TPair pair(keys);
  std::size_t at = 0;
  std::size_t hit = StepForward<2>(pair, data, last, at, matches);
  if (hit == TNeedleSearch::npos) hit = StepForward<1>(pair, data, last, at, matches);
  if (hit == TNeedleSearch::npos) hit = StepForward<1>(TBytePair(keys), data, last, at, matches);
  return hit;
}

// The last start in [0, last] of `data` where the needle stands; npos when none.
template <class TPair, class TMatches>
std::size_t LastHit(const TKeys& keys, const char* data, std::size_t last,
                    const TMatches& matches) {
  const TPair pair(keys);
  std::size_t end = last + 1;
  std::size_t hit = StepBackward<2>(pair, data, end, matches);
  if (hit == TNeedleSearch::npos) hit = StepBackward<1>(pair, data, end, matches);
  if (hit == TNeedleSearch::npos) hit = StepBackward<1>(TBytePair(keys), data, end, matches);
  return hit;
}

TKeys MakeKeys(std::string_view lowered, std::string_view folds, std::size_t first,
               std::size_t second) noexcept {
  return {first,  ByteAt(lowered, first),  ByteAt(folds, first),
          second, ByteAt(lowered, second), ByteAt(folds, second)};
}

#if defined(QUORV_SCAN_AVX2)
// Built for AVX2 as a whole: the pair's vector code is inlined only into code built for it.
template <class TMatches>
[[gnu::target("avx2"), gnu::flatten]] std::size_t FirstHitAvx2(const TKeys& keys, const char* data,
                                                               std::size_t last,
                                                               const TMatches& matches) {
  return FirstHit<TAvx2Pair>(keys, data, last, matches);
}

template <class TMatches>
[[gnu::target("avx2"), gnu::flatten]] std::size_t LastHitAvx2(const TKeys& keys, const char* data,
                                                              std::size_t last,
                                                              const TMatches& matches) {
  return LastHit<TAvx2Pair>(keys, data, last, matches);
}
#endif

}  // namespace

TNeedleSearch::TNeedleSearch(std::string_view needle, bool ignoreAsciiCase, TScanWidth width)
    : FLowered(needle), FFolds(needle.size(), '\0') {
  assert(!needle.empty());
  for (std::size_t i = 0; i < needle.size(); ++i) {
    const std::uint8_t b = ByteAt(needle, i);
    if (ignoreAsciiCase && IsAsciiLetter(b)) {
      FLowered[i] = static_cast<char>(b | 0x20);
      FFolds[i] = 0x20;
      FFolding = true;
    }
  }
#if defined(QUORV_SCAN_AVX2)
  FWide = width == TScanWidth::Widest && ProcessorHasAvx2();
#else
  (void)width;
#endif
  const auto commonness = [this](std::size_t i) { return KCommonness[ByteAt(FLowered, i)]; };
  for (std::size_t i = 1; i < FLowered.size(); ++i) {
    if (commonness(i) < commonness(FFirst)) FFirst = i;
  }
  // The second key: the rarest byte at another place, preferring one of another value, which
  // tells more apart than the first key's value again.
  const auto betterSecond = [&](std::size_t i, std::size_t j) {
    const bool iOther = FLowered[i] != FLowered[FFirst];
    const bool jOther = FLowered[j] != FLowered[FFirst];
    return iOther != jOther ? iOther : commonness(i) < commonness(j);
  };
  FSecond = FFirst == 0 && FLowered.size() > 1 ? 1 : 0;
  for (std::size_t i = 0; i < FLowered.size(); ++i) {
    if (i != FFirst && betterSecond(i, FSecond)) FSecond = i;
  }
}

bool TNeedleSearch::MatchesAt(const char* at) const noexcept {
  if (!FFolding) return std::memcmp(at, FLowered.data(), FLowered.size()) == 0;
  const char* lowered = FLowered.data();
  const char* folds = FFolds.data();
  for (std::size_t i = 0; i < FLowered.size(); ++i) {
    if ((at[i] | folds[i]) != lowered[i]) return false;
  }
  return true;
}

std::size_t TNeedleSearch::FindFirst(std::string_view text) const noexcept {
  if (text.size() < Size()) return npos;
  const TKeys keys = MakeKeys(FLowered, FFolds, FFirst, FSecond);
  const char* data = text.data();
  const std::size_t last = text.size() - Size();  // the last place a needle can start
  const auto matches = [this, data](std::size_t at) { return MatchesAt(data + at); };
#if defined(QUORV_SCAN_AVX2)
  if (FWide) return FirstHitAvx2(keys, data, last, matches);
#endif
  return FirstHit<TNarrowPair>(keys, data, last, matches);
}

std::size_t TNeedleSearch::FindLast(std::string_view text) const noexcept {
  if (text.size() < Size()) return npos;
  const TKeys keys = MakeKeys(FLowered, FFolds, FFirst, FSecond);
  const char* data = text.data();
  const std::size_t last = text.size() - Size();
  const auto matches = [this, data](std::size_t at) { return MatchesAt(data + at); };
#if defined(QUORV_SCAN_AVX2)
  if (FWide) return LastHitAvx2(keys, data, last, matches);
#endif
  return LastHit<TNarrowPair>(keys, data, last, matches);
}

}  // namespace quorv
