#pragma once

// The calls behind choosing the settings file that differ between POSIX systems
// (ini_path_posix.cpp) and Windows (ini_path_win32.cpp). Paths are the core's.

#include <string>

namespace quorv::ini_path {

enum class TEntry { None, Folder, File, Other };

// What is at `path`, links followed; None when nothing is there (or it cannot be told).
[[nodiscard]] TEntry EntryAt(const std::string& path);

// Creates every missing folder on the way to `folder` (POSIX: each with mode 0700, private to
// the user). True when `folder` is a folder afterwards.
[[nodiscard]] bool MakeFolders(const std::string& folder);

}  // namespace quorv::ini_path
