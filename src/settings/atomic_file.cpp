#include "settings/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>

#include <algorithm>
#include <ctime>
#include <random>
#include <vector>

namespace quorv {
namespace {

constexpr int KMaxLinks = 40;
constexpr int KTempNameTries = 16;
constexpr std::size_t KTempDigits = 12;
// No live writer takes this long over a settings file; a temporary file this old was left by
// a writer that died.
constexpr std::time_t KStaleTempSeconds = 60 * 60;

// The folder part of `path`, with its final slash; empty for a bare name.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

constexpr std::string_view KTempDigitSet = "0123456789abcdef";

// A free name for the new file: ".<name>.<12 hex digits>" in the folder of `path`.
std::string TempNameFor(const std::string& path) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::uint64_t bits = random();
  std::string name = FolderOf(path) + "." + path.substr(FolderOf(path).size()) + ".";
  for (std::size_t i = 0; i < KTempDigits; ++i, bits >>= 4) name += KTempDigitSet[bits & 0xF];
  return name;
}

bool IsTempNameOf(std::string_view entry, std::string_view name) {
  if (entry.size() != name.size() + 2 + KTempDigits || !entry.starts_with('.')) return false;
  entry.remove_prefix(1);
  if (!entry.starts_with(name) || entry[name.size()] != '.') return false;
  const std::string_view digits = entry.substr(name.size() + 1);
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return KTempDigitSet.find(c) != std::string_view::npos; });
}

// Removes the regular files in the folder of `path` that bear a temporary name for it and
// were last changed more than KStaleTempSeconds ago. Best effort: failures are ignored.
void RemoveStaleTemps(const std::string& path) {
  const std::string folder = FolderOf(path);
  const std::string name = path.substr(folder.size());
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;
  const std::time_t now = ::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTempNameOf(entry->d_name, name)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode) && now - st.st_mtime > KStaleTempSeconds) {
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
  }
  ::closedir(dir);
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

bool TReplaceOps::MayWrite(const std::string& path) const {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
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
  if (keepMode && !ops.MayWrite(path)) return false;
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
  RemoveStaleTemps(path);
  return true;
}

}  // namespace quorv
