#pragma once

#include <string>

namespace quorv {

// True when the settings file at `path`, or the folder holding it, may be changed by someone
// other than the user running the program (a rule's Command from it would then run what
// another user chose). A symbolic link is followed: the file it leads to and that file's
// folder count, and so does the link's own folder, where another link could take its place. POSIX:
// each must be owned by the user or by root and writable by neither group nor others. Windows:
// neither's access list may grant a right to write to Everyone, Authenticated Users or
// BUILTIN\Users. A file or folder that cannot be examined counts as one that others may change.
[[nodiscard]] bool OthersMayChangeFile(const std::string& path);

}  // namespace quorv
