#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorv {

// The file calls of an atomic replacement, as one seam so that tests can make each step fail.
// The members are the real calls (POSIX, or on Windows the C runtime's descriptors and
// MoveFileExW); a test overrides the one that is to fail.
class TReplaceOps {
public:
  virtual ~TReplaceOps() = default;
  // Creates `path` for writing with permission bits `mode` (less the umask); fails if any
  // entry exists there. The descriptor, or -1.
  [[nodiscard]] virtual int Create(const std::string& path, unsigned mode) const;
  // Writes all of `bytes`.
  [[nodiscard]] virtual bool Write(int fd, std::string_view bytes) const;
  // Makes the written bytes durable.
  [[nodiscard]] virtual bool Sync(int fd) const;
  // Puts `from` in the place of `to`; on Windows the replace is written through to the disk.
  [[nodiscard]] virtual bool Rename(const std::string& from, const std::string& to) const;
  // Whether the user running the program may write the existing file `path` itself, as its own
  // permissions decide (those of its folder aside); on Windows a read-only file may not be.
  [[nodiscard]] virtual bool MayWrite(const std::string& path) const;
};

// The path that `path` names after following symbolic links in its last component, so that
// replacing it replaces the link's target, not the link; a dangling link gives its target.
// nullopt when a link cannot be read or links loop. On Windows a link (a reparse point) is
// resolved to the final path of the file it leads to; a dangling one gives nullopt.
[[nodiscard]] std::optional<std::string> FollowLinks(std::string path);

// The permission bits of the file at `path`; nullopt when it cannot be examined. Windows files
// have no such bits: 0444 for a read-only file, else 0666.
[[nodiscard]] std::optional<unsigned> PermissionBits(const std::string& path);

// Replaces the file at `path` (no link) by `bytes`: they go to a new file in the same folder,
// which is flushed to disk and renamed over `path`. The new file gets `keepMode` (the old
// file's permission bits), or 0644 less the umask for a file that did not exist (on Windows
// it gets the folder's permissions). An existing file (`keepMode` given) that the user may not
// write is not replaced, although the rename in a writable folder would go around its
// permissions: that fails. On failure the new file is removed and `path` stays exactly as it
// was. After a replace, new files of `path` left by writers that were killed on the way
// (regular files under its temporary-name pattern, unchanged for over an hour) are removed.
[[nodiscard]] bool ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                                         std::optional<unsigned> keepMode,
                                         const TReplaceOps& ops = TReplaceOps());

}  // namespace quorv
