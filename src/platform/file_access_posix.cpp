#include "platform/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>

#include <algorithm>
#include <vector>

namespace quorv {
namespace {

TFileProbe ProbeOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_size),
          {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}};
}

// Safe to call from several threads at once: pread reads at its own offset, and the file
// position that lseek moves in DataFrom is used by no read.
class TPosixOpenFile final : public TOpenFile {
public:
  explicit TPosixOpenFile(int fd) : FFd(fd) {}
  ~TPosixOpenFile() override { ::close(FFd); }
  TPosixOpenFile(const TPosixOpenFile&) = delete;
  TPosixOpenFile& operator=(const TPosixOpenFile&) = delete;

  std::optional<TFileProbe> Probe() const override {
    struct stat st {};
    if (::fstat(FFd, &st) != 0) return std::nullopt;
    return ProbeOf(st);
  }

  std::optional<std::size_t> ReadAt(std::uint64_t offset, std::span<char> into) override {
    for (;;) {
      const ssize_t got = ::pread(FFd, into.data(), into.size(), static_cast<off_t>(offset));
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) return std::nullopt;
    }
  }

  std::uint64_t DataFrom(std::uint64_t offset) const override {
    const off_t data = ::lseek(FFd, static_cast<off_t>(offset), SEEK_DATA);
    if (data >= 0) return static_cast<std::uint64_t>(data);
    // ENXIO: a hole reaches the end of the file, or the file ends before `offset`.
    struct stat st {};
    if (errno != ENXIO || ::fstat(FFd, &st) != 0) return offset;
    return std::max(offset, static_cast<std::uint64_t>(st.st_size));
  }

private:
  int FFd;
};

}  // namespace

bool TLocalFileSystem::Exists(const std::string& path) const {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::optional<TFileProbe> TLocalFileSystem::Probe(const std::string& path) const {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return ProbeOf(st);
}

std::unique_ptr<TOpenFile> TLocalFileSystem::Open(const std::string& path) const {
  if (path.empty()) return nullptr;
  // O_NONBLOCK: opening a FIFO without a writer must not wait; it is refused just below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<TPosixOpenFile>(fd);
}

std::string ExecutablePath() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buffer.size())
      return {buffer.data(), static_cast<std::size_t>(n)};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace quorv
