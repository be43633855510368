#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// Helpers shared by the fuzz targets. The targets that read files rewrite one file for each
// input, in a TTempDir (temp_dir.h) of their own under $TMPDIR.

// Aborts the run, naming the property that failed, so that libFuzzer keeps the input. Unlike
// assert() it holds in every build type.
#define QUORV_FUZZ_CHECK(condition)                                                         \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (false)

namespace quorv::fuzz {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The UTF-8 byte order mark, which the settings readers skip at the start of a file.
inline constexpr std::string_view KUtf8Bom = "\xEF\xBB\xBF";

}  // namespace quorv::fuzz
