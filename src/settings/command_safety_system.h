#pragma once

// The check behind OthersMayChangeFile that differs between POSIX systems
// (command_safety_posix.cpp) and Windows (command_safety_win32.cpp).

#include <string>

namespace quorv::command_safety {

// True when the file or folder at `path` (no link) may be changed by someone other than the
// user running the program, or cannot be examined.
[[nodiscard]] bool OthersMayChange(const std::string& path);

}  // namespace quorv::command_safety
