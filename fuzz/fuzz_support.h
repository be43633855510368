#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

// Helpers shared by the fuzz targets.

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

// One file, rewritten for each input, in a folder of this process's own under the temporary
// folder ($TMPDIR); the folder is removed when the process ends normally.
class TScratchFile {
public:
  TScratchFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorv-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    FFolder = pattern;
    FPath = FFolder + "/quorv.ini";
  }
  ~TScratchFile() {
    std::error_code ignored;
    std::filesystem::remove_all(FFolder, ignored);
  }
  TScratchFile(const TScratchFile&) = delete;
  TScratchFile& operator=(const TScratchFile&) = delete;

  // Replaces the file's bytes; the file's path.
  const std::string& Write(std::string_view bytes) const {
    const int fd = ::open(FPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    QUORV_FUZZ_CHECK(fd >= 0);
    while (!bytes.empty()) {
      const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
      QUORV_FUZZ_CHECK(wrote > 0);
      bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    ::close(fd);
    return FPath;
  }

private:
  std::string FFolder;
  std::string FPath;
};

}  // namespace quorv::fuzz
