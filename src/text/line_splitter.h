#pragma once

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QUORV_SPLIT_AVX2 1
#endif

namespace quorv {

// What a NUL byte does in a text.
enum class TNulRule {
  // The first NUL ends the text of one read: nothing after it in that read is looked at, and
  // the line it cuts is finished (how the settings file is read).
  EndsText,
  // A run of NULs is a gap: never part of a line, it ends a line that has text the way a line
  // end does, adds no line of its own, and the bytes after it are split as usual (a hole that a
  // truncation or a crash left in a log must not hide the lines after it).
  Gap,
};

// Where a split stands between two pieces of one text.
struct TSplitState {
  bool Open = false;       // a line has begun and has no end yet
  bool SwallowLf = false;  // the text so far ends with CR: an LF next completes that line end
  bool operator==(const TSplitState&) const = default;
};

namespace split_detail {

inline bool IsStop(char c) noexcept { return c == '\r' || c == '\n' || c == '\0'; }

#if defined(QUORV_SPLIT_AVX2)
// FindStop, 32 bytes at a time, for processors that have AVX2.
__attribute__((target("avx2"))) inline std::size_t FindStopAvx2(const char* p,
                                                                std::size_t n) noexcept {
  std::size_t i = 0;
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i zero = _mm256_setzero_si256();
  for (; i + 32 <= n; i += 32) {
    __m256i v;
    std::memcpy(&v, p + i, sizeof v);
    const __m256i hit =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, cr), _mm256_cmpeq_epi8(v, lf)),
                        _mm256_cmpeq_epi8(v, zero));
    const unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(hit));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  for (; i < n; ++i) {
    if (IsStop(p[i])) return i;
  }
  return n;
}

inline const bool KHasAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#endif

// Index of the first CR, LF or NUL in [p, p + n), or n.
inline std::size_t FindStop(const char* p, std::size_t n) noexcept {
#if defined(QUORV_SPLIT_AVX2)
  if (KHasAvx2) return FindStopAvx2(p, n);
#endif
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    __m128i v;
    std::memcpy(&v, p + i, sizeof v);
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                     _mm_cmpeq_epi8(v, zero));
    const int mask = _mm_movemask_epi8(hit);
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  for (; i < n; ++i) {
    if (IsStop(p[i])) return i;
  }
  return n;
}

// Index of the first byte that is not NUL in [p, p + n), or n.
inline std::size_t SkipNuls(const char* p, std::size_t n) noexcept {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    __m128i v;
    std::memcpy(&v, p + i, sizeof v);
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)) ^ 0xFFFF;
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  while (i < n && p[i] == '\0') ++i;
  return i;
}

}  // namespace split_detail

// Splits the next piece [p, p + n) of a text into lines, going on from `state`.
//
// Line ends: CR LF, a lone LF and a lone CR each end one line; LF followed by CR ends two; a CR
// at the end of one piece and an LF at the start of the next are one line end. What a NUL does
// is `rule`'s. A line holds no CR, LF or NUL.
//
// Reports to `sink`, offsets counted from p:
//   sink.Begin(at)            a line begins at `at`
//   sink.Finish(at, length)   the line begun last ends at `at`; `length` bytes of line end follow
//                             it (0 when a NUL ended it)
//   sink.WidenEnd()           the LF at the start of this piece completes the CR that ended the
//                             last line, whose line end is now two bytes long
// Returns n, or under TNulRule::EndsText the offset of the NUL that ended the text.
template <class TSink>
std::size_t SplitPiece(TSplitState& state, const char* p, std::size_t n, TNulRule rule,
                       TSink& sink) {
  std::size_t i = 0;
  if (state.SwallowLf && n > 0) {
    state.SwallowLf = false;
    if (p[0] == '\n') {
      sink.WidenEnd();
      i = 1;
    }
  }
  while (i < n) {
    if (p[i] == '\0') {
      if (state.Open) sink.Finish(i, 0);
      state.Open = false;
      if (rule == TNulRule::EndsText) return i;
      i += split_detail::SkipNuls(p + i, n - i);
      continue;
    }
    if (!state.Open) {
      sink.Begin(i);
      state.Open = true;
    }
    const std::size_t stop = i + split_detail::FindStop(p + i, n - i);
    if (stop == n) return n;
    if (p[stop] == '\0') {
      i = stop;
      continue;
    }
    std::size_t length = 1;
    if (p[stop] == '\r') {
      if (stop + 1 == n) {
        state.SwallowLf = true;
      } else if (p[stop + 1] == '\n') {
        length = 2;
      }
    }
    state.Open = false;
    sink.Finish(stop, length);
    i = stop + length;
  }
  return n;
}

}  // namespace quorv
