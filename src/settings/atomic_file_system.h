#pragma once

// The calls behind ReplaceFileAtomically that differ between POSIX systems
// (atomic_file_posix.cpp) and Windows (atomic_file_win32.cpp). Paths are the core's.

#include <ctime>
#include <string>
#include <string_view>

namespace quorv::atomic_file {

// No live writer takes this long over a settings file; a temporary file this old was left by
// a writer that died.
inline constexpr std::time_t KStaleTempSeconds = 60 * 60;

// True when the folder entry `entry` bears a temporary name for the file `name`.
[[nodiscard]] bool IsTempNameOf(std::string_view entry, std::string_view name);

// Gives the new file at `fd` the permission bits `mode` (nothing to give on Windows).
[[nodiscard]] bool SetMode(int fd, unsigned mode);
[[nodiscard]] bool Close(int fd);
// Best effort: a failure is ignored.
void Remove(const std::string& path);
// Makes a rename into the folder of `path` durable, where the system needs a call for that;
// a failure here cannot be undone and is not reported.
void SyncFolderOf(const std::string& path);
// Removes the regular files in the folder of `path` that bear a temporary name for it and
// were last changed more than KStaleTempSeconds ago. Best effort: failures are ignored.
void RemoveStaleTemps(const std::string& path);

}  // namespace quorv::atomic_file
