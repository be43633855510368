#pragma once

#include <cstddef>
#include <string_view>

namespace quorv {

// The parts of a path as the core spells it. A separator is '/' and, on Windows, also the
// backslash and the ':' of a drive with no folder after it ("C:name").

// Where the last component of `path` starts: just after its last separator, or 0.
[[nodiscard]] std::size_t FileNameAt(std::string_view path) noexcept;

// The last component of `path`.
[[nodiscard]] inline std::string_view FileNameOf(std::string_view path) noexcept {
  return path.substr(FileNameAt(path));
}

// Everything before the last component of `path`, its final separator included; empty for a
// bare name.
[[nodiscard]] inline std::string_view FolderOf(std::string_view path) noexcept {
  return path.substr(0, FileNameAt(path));
}

// True when the file name `name` is that of the executable of the program `program`: exactly
// `program` on POSIX systems; on Windows `program` followed by ".exe", in any letter case, as
// the file system matches names there.
[[nodiscard]] bool IsProgramFileName(std::string_view name, std::string_view program) noexcept;

}  // namespace quorv
