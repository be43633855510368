/*
 * Gives a test its own folder on disk, together with helpers that write, read and list files by
 * names relative to it. The folder lives exactly as long as the object.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "temp_folder.h"

namespace quorv::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TTempDir {
public:
  TTempDir() : FRoot(MakeTempFolder("quorv-settings-")) {
    // ADD_FAILURE marks the test as failed but does not stop it; the ASSERT macros return from the
    // function and cannot be used in a constructor.
    if (FRoot.empty()) ADD_FAILURE() << "cannot create a temporary folder";
  }
  ~TTempDir() {
    std::error_code ignored;
    // The overload with an error code is used so that a failed removal does not throw out of the
    // destructor.
    std::filesystem::remove_all(FRoot, ignored);
  }
  // A copy would remove the same folder a second time, while the other object may still be using
  // it.
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  std::string Path(std::string_view name) const { return FRoot + "/" + std::string(name); }

  std::string Write(std::string_view name, std::string_view bytes) const {
    const std::string path = Path(name);
    // Binary mode keeps CR LF and lone LF as given; text mode on Windows would change them.
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  std::string Read(std::string_view name) const {
    std::error_code error;
    std::string bytes(static_cast<std::size_t>(std::filesystem::file_size(Path(name), error)),
                      '\0');
    if (error) return "<unreadable>";
    std::ifstream(Path(name), std::ios::binary)
        .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
  }

  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FRoot)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

private:
  std::string FRoot;
};

}  // namespace quorv::test
