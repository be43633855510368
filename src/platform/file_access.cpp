#include "platform/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>

#include <algorithm>
#include <future>
#include <vector>

namespace quorv {
namespace {

TFileProbe ProbeOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_size),
          {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}};
}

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

bool TPosixFileSystem::Exists(const std::string& path) const {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::optional<TFileProbe> TPosixFileSystem::Probe(const std::string& path) const {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return ProbeOf(st);
}

std::unique_ptr<TOpenFile> TPosixFileSystem::Open(const std::string& path) const {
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

std::optional<TRangeRead> ReadRange(TOpenFile& file, std::uint64_t from, std::uint64_t to,
                                    TByteSink& sink, std::size_t piece, bool readAhead) {
  TRangeRead result;
  std::uint64_t at = from;  // where the next read begins
  // The read of the next piece: run on another thread while the sink takes the last piece
  // (readAhead), or when its bytes are wanted.
  std::future<std::optional<std::size_t>> next;
  const auto launch = [&] {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(to - at, piece));
    const std::span<char> room = sink.Room(want);
    next = std::async(readAhead ? std::launch::async : std::launch::deferred,
                      [&file, room, offset = at] { return file.ReadAt(offset, room); });
  };
  // Whether [at, to) goes on with bytes to read; a hole before them is handed over first.
  const auto bytesFollow = [&] {
    if (at >= to) return false;
    if (const std::uint64_t data = std::min(file.DataFrom(at), to); data > at) {
      // A hole: its bytes read as zeros, so none need reading.
      sink.Zeros(data - at);
      result.Arrived += data - at;
      at = data;
    }
    return at < to;
  };
  if (bytesFollow()) launch();
  while (next.valid()) {
    const std::optional<std::size_t> got = next.get();
    if (!got) return std::nullopt;
    if (*got == 0) break;
    at += *got;
    result.Arrived += *got;
    // With readAhead the next piece is asked for before this one is taken, so the sink's two
    // rooms are in use at once; a hole ahead waits until this piece is taken.
    const bool ahead = readAhead && at < to && file.DataFrom(at) <= at;
    if (ahead) launch();
    if (!sink.Take(*got)) {
      result.Stopped = true;
      if (next.valid()) next.wait();
      break;
    }
    if (!ahead && bytesFollow()) launch();
  }
  return result;
}

void TByteSink::Zeros(std::uint64_t count) {
  while (count > 0) {
    const std::span<char> room =
        Room(static_cast<std::size_t>(std::min<std::uint64_t>(count, std::size_t{1} << 20)));
    std::fill(room.begin(), room.end(), '\0');
    Take(room.size());
    count -= room.size();
  }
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
