#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <string_view>

namespace quorv::test {

// `path` in the core's spelling: the file system's bytes, UTF-8 on Windows.
inline std::string CorePathOf(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return {utf8.begin(), utf8.end()};
}

// A new, empty folder in the system's temporary folder, named `prefix` and six random
// characters, as mkdtemp makes one (which Windows lacks); its path in the core's spelling, or
// empty when none could be made.
inline std::string MakeTempFolder(std::string_view prefix) {
  constexpr std::string_view KChars = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) return {};
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name(prefix);
    for (int i = 0; i < 6; ++i) name += KChars[random() % KChars.size()];
    const std::filesystem::path folder = base / name;
    if (std::filesystem::create_directory(folder, error)) return CorePathOf(folder);
    if (error) return {};
  }
  return {};
}

// A fresh temporary folder (MakeTempFolder) that is removed with everything in it when the
// object goes. Declared before the objects that open files in it, so that they are gone first:
// Windows cannot remove a folder that holds a file still open.
class TTempFolder {
public:
  explicit TTempFolder(std::string_view prefix) : FPath(MakeTempFolder(prefix)) {}
  ~TTempFolder() {
    std::error_code ignored;
    if (!FPath.empty())
      std::filesystem::remove_all(std::u8string(FPath.begin(), FPath.end()), ignored);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  // Empty when no folder could be made.
  const std::string& Path() const noexcept { return FPath; }

private:
  std::string FPath;
};

}  // namespace quorv::test
