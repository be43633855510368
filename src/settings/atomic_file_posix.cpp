/*
 * Supplies the POSIX calls with which ReplaceFileAtomically creates, fills, flushes and renames a
 * temporary file, and the lookups of links and permission bits. Steps that decide the outcome
 * report failure to the caller, while the cleanup and the folder flush after the rename ignore it.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>

#include <vector>

#include "platform/path_name.h"
#include "settings/atomic_file.h"
#include "settings/atomic_file_system.h"

namespace quorv {
namespace {

constexpr int KMaxLinks = 40;

// The folder of `path` as the calls take it: "." for a bare name.
std::string FolderToOpen(const std::string& path) {
  const std::string_view folder = FolderOf(path);
  return folder.empty() ? std::string(".") : std::string(folder);
}

}  // namespace

namespace atomic_file {

// Unlike the mode given to open, fchmod is not cut down by the umask, so the old file's bits
// arrive whole.
bool SetMode(int fd, unsigned mode) { return ::fchmod(fd, static_cast<mode_t>(mode)) == 0; }

bool Close(int fd) { return ::close(fd) == 0; }

void Remove(const std::string& path) { ::unlink(path.c_str()); }

void SyncFolderOf(const std::string& path) {
  const int fd = ::open(FolderToOpen(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void RemoveStaleTemps(const std::string& path) {
  const std::string_view name = FileNameOf(path);
  DIR* dir = ::opendir(FolderToOpen(path).c_str());
  if (dir == nullptr) return;
  const std::time_t now = ::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTempNameOf(entry->d_name, name)) continue;
    struct stat st {};
    // The entry itself is examined, not what it links to, so a symbolic link is no regular file
    // and stays. An age of exactly 3600 seconds also stays.
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode) && now - st.st_mtime > KStaleTempSeconds) {
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

}  // namespace atomic_file

int TReplaceOps::Create(const std::string& path, unsigned mode) const {
  // O_EXCL makes a taken name fail with EEXIST, on which ReplaceFileAtomically tries another name.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
}

bool TReplaceOps::Write(int fd, std::string_view bytes) const {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0) {
      // A signal arrived before any byte was written, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

bool TReplaceOps::Sync(int fd) const { return ::fsync(fd) == 0; }

bool TReplaceOps::Rename(const std::string& from, const std::string& to) const {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool TReplaceOps::MayWrite(const std::string& path) const {
  // AT_EACCESS asks for the effective user, whose rights open uses; the default would ask for the
  // real one.
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

std::optional<std::string> FollowLinks(std::string path) {
  // Hops 0 to 40 allow 40 links to be followed plus a last look at what they lead to.
  for (int hop = 0; hop <= KMaxLinks; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> target(PATH_MAX);
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    // readlink cuts a long target without an error, so a full buffer counts as a cut one.
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return std::nullopt;
    std::string next(target.data(), static_cast<std::size_t>(n));
    // A relative target counts from the link's folder: "/etc/a.ini" leading to "b.ini" gives
    // "/etc/b.ini".
    path = next.starts_with('/') ? next : std::string(FolderOf(path)) + next;
  }
  return std::nullopt;
}

std::optional<unsigned> PermissionBits(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<unsigned>(st.st_mode & 07777);
}

}  // namespace quorv
