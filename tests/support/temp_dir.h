#pragma once

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

namespace quorv {

// `path` in the core's spelling: the file system's bytes, UTF-8 on Windows.
inline std::string CorePathOf(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return {utf8.begin(), utf8.end()};
}

// The core's spelling of a path as the standard library takes it.
inline std::filesystem::path FsPathOf(std::string_view path) {
  return std::u8string(path.begin(), path.end());
}

// A fresh private folder (mode 0700 where files have modes) under the system's temporary
// folder ($TMPDIR, or on Windows %TMP%), removed with everything in it when the object goes. Names
// are relative to the folder and may lead into folders made in it; paths are in the core's
// spelling. A failure to make the folder or to write or read a file in it throws std::system_error
// naming the path: a test fails with it at once, a fuzz target aborts. Declare it before the
// objects that open files in it, so that they are gone first: Windows keeps a folder that holds an
// open file.
class TTempDir {
public:
  TTempDir() {
    constexpr std::string_view KChars = "abcdefghijklmnopqrstuvwxyz0123456789";
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100 && FPath.empty(); ++attempt) {
      std::string name = "quorv-test-";
      for (int i = 0; i < 6; ++i) name += KChars[random() % KChars.size()];
      const std::filesystem::path folder = base / name;
      std::error_code error;
      if (std::filesystem::create_directory(folder, error)) {
        FPath = CorePathOf(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
      }
      if (error) throw std::system_error(error, "cannot create " + CorePathOf(folder));
    }
    if (FPath.empty()) Fail("cannot create a folder in", CorePathOf(base), EEXIST);
  }
  ~TTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(FsPathOf(FPath), ignored);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  // The folder itself.
  const std::string& Path() const noexcept { return FPath; }
  // The path of `name` in the folder, whether or not it exists.
  std::string File(std::string_view name) const { return FPath + "/" + std::string(name); }

  // Creates or truncates `name` and writes `bytes` into it; its path.
  std::string Write(std::string_view name, std::string_view bytes) const {
    return Put(name, bytes, "wb");
  }
  // Adds `bytes` at the end of `name`, creating it when missing; its path.
  std::string Append(std::string_view name, std::string_view bytes) const {
    return Put(name, bytes, "ab");
  }

  // Every byte of `name`.
  std::string Read(std::string_view name) const {
    const std::string path = File(name);
    std::FILE* file = Open(path, "rb");
    if (file == nullptr) Fail("cannot open", path, errno);
    std::string bytes;
    char piece[65536];
    while (const std::size_t got = std::fread(piece, 1, sizeof piece, file)) {
      bytes.append(piece, got);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) Fail("cannot read", path, EIO);
    return bytes;
  }

  // The names of the folder's entries (not those of folders inside it).
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FsPathOf(FPath))) {
      names.insert(CorePathOf(entry.path().filename()));
    }
    return names;
  }

private:
  [[noreturn]] static void Fail(std::string_view what, const std::string& path, int error) {
    throw std::system_error(error, std::generic_category(), std::string(what) + " " + path);
  }

  // Opens the file at `path` (the core's spelling) in binary `mode`, not inherited by child
  // processes.
  static std::FILE* Open(const std::string& path, std::string mode) {
#ifdef _WIN32
    const std::wstring wide = FsPathOf(path).wstring();
    const std::wstring wideMode(mode.begin(), mode.end());
    return ::_wfopen(wide.c_str(), (wideMode + L"N").c_str());
#else
    return std::fopen(path.c_str(), (mode + "e").c_str());
#endif
  }

  std::string Put(std::string_view name, std::string_view bytes, const char* mode) const {
    const std::string path = File(name);
    std::FILE* file = Open(path, mode);
    if (file == nullptr) Fail("cannot open", path, errno);
    const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int error = errno;
    if (std::fclose(file) != 0 || !wrote) Fail("cannot write", path, wrote ? EIO : error);
    return path;
  }

  std::string FPath;
};

}  // namespace quorv
