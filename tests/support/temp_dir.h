#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

namespace quorv {

// A fresh folder of its own under the system's temporary folder ($TMPDIR), removed with
// everything in it when the object goes. Names are relative to the folder and may lead into
// folders made in it. A failure to make the folder or to write or read a file in it throws
// std::system_error naming the path: a test fails with it at once, a fuzz target aborts.
class TTempDir {
public:
  TTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorv-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot create", pattern);
    FPath = pattern;
  }
  ~TTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  // The folder itself.
  const std::string& Path() const noexcept { return FPath; }
  // The path of `name` in the folder, whether or not it exists.
  std::string File(std::string_view name) const { return FPath + "/" + std::string(name); }

  // Creates or truncates `name` and writes `bytes` into it; its path.
  std::string Write(std::string_view name, std::string_view bytes) const {
    return Put(name, bytes, O_TRUNC);
  }
  // Adds `bytes` at the end of `name`, creating it when missing; its path.
  std::string Append(std::string_view name, std::string_view bytes) const {
    return Put(name, bytes, O_APPEND);
  }

  // Every byte of `name`.
  std::string Read(std::string_view name) const {
    const std::string path = File(name);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("cannot open", path);
    std::string bytes;
    char piece[65536];
    for (;;) {
      const ssize_t got = ::read(fd, piece, sizeof piece);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        Fail("cannot read", path);
      }
      if (got == 0) break;
      bytes.append(piece, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
  }

  // The names of the folder's entries (not those of folders inside it).
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FPath)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

private:
  [[noreturn]] static void Fail(std::string_view what, const std::string& path) {
    throw std::system_error(errno, std::generic_category(), std::string(what) + " " + path);
  }

  std::string Put(std::string_view name, std::string_view bytes, int how) const {
    const std::string path = File(name);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | how, 0666);
    if (fd < 0) Fail("cannot open", path);
    while (!bytes.empty()) {
      const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        const int error = wrote < 0 ? errno : EIO;
        ::close(fd);
        errno = error;
        Fail("cannot write", path);
      }
      bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    if (::close(fd) != 0) Fail("cannot write", path);
    return path;
  }

  std::string FPath;
};

}  // namespace quorv
