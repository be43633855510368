#include "settings/atomic_file.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <vector>

namespace quorv {
namespace {

constexpr int KMaxLinks = 40;
constexpr int KTempNameTries = 16;

// The folder part of `path`, with its final slash; empty for a bare name.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string TempNameFor(const std::string& path) {
  static constexpr char KDigits[] = "0123456789abcdef";
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::uint64_t bits = random();
  std::string name = FolderOf(path) + "." + path.substr(FolderOf(path).size()) + ".";
  for (int i = 0; i < 12; ++i, bits >>= 4) name += KDigits[bits & 0xF];
  return name;
}

// Makes the rename itself durable; a failure here cannot be undone and is not reported.
void SyncFolder(const std::string& path) {
  const std::string folder = FolderOf(path);
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

int TReplaceOps::Create(const std::string& path, unsigned mode) const {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
}

bool TReplaceOps::Write(int fd, std::string_view bytes) const {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

bool TReplaceOps::Sync(int fd) const { return ::fsync(fd) == 0; }

bool TReplaceOps::Rename(const std::string& from, const std::string& to) const {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

std::optional<std::string> FollowLinks(std::string path) {
  for (int hop = 0; hop <= KMaxLinks; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> target(PATH_MAX);
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return std::nullopt;
    std::string next(target.data(), static_cast<std::size_t>(n));
    path = next.starts_with('/') ? next : FolderOf(path) + next;
  }
  return std::nullopt;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                           std::optional<unsigned> keepMode, const TReplaceOps& ops) {
  std::string temp;
  int fd = -1;
  for (int i = 0; i < KTempNameTries && fd < 0; ++i) {
    temp = TempNameFor(path);
    // An existing file's bits are set only once the file is ours and private.
    fd = ops.Create(temp, keepMode ? 0600u : 0666u);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return false;
  bool done = (!keepMode || ::fchmod(fd, static_cast<mode_t>(*keepMode)) == 0) &&
              ops.Write(fd, bytes) && ops.Sync(fd);
  done = ::close(fd) == 0 && done;
  done = done && ops.Rename(temp, path);
  if (!done) {
    ::unlink(temp.c_str());
    return false;
  }
  SyncFolder(path);
  return true;
}

}  // namespace quorv
