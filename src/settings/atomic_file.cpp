#include "settings/atomic_file.h"

#include <cerrno>

#include <algorithm>
#include <random>

#include "platform/path_name.h"
#include "settings/atomic_file_system.h"

namespace quorv {
namespace {

constexpr int KTempNameTries = 16;
constexpr std::size_t KTempDigits = 12;
constexpr std::string_view KTempDigitSet = "0123456789abcdef";

// A free name for the new file: ".<name>.<12 hex digits>" in the folder of `path`.
std::string TempNameFor(const std::string& path) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::uint64_t bits = random();
  const std::string_view folder = FolderOf(path);
  std::string name = std::string(folder) + "." + path.substr(folder.size()) + ".";
  for (std::size_t i = 0; i < KTempDigits; ++i, bits >>= 4) name += KTempDigitSet[bits & 0xF];
  return name;
}

}  // namespace

bool atomic_file::IsTempNameOf(std::string_view entry, std::string_view name) {
  if (entry.size() != name.size() + 2 + KTempDigits || !entry.starts_with('.')) return false;
  entry.remove_prefix(1);
  if (!entry.starts_with(name) || entry[name.size()] != '.') return false;
  const std::string_view digits = entry.substr(name.size() + 1);
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return KTempDigitSet.find(c) != std::string_view::npos; });
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                           std::optional<unsigned> keepMode, const TReplaceOps& ops) {
  if (keepMode && !ops.MayWrite(path)) return false;
  std::string temp;
  int fd = -1;
  for (int i = 0; i < KTempNameTries && fd < 0; ++i) {
    temp = TempNameFor(path);
    // An existing file's bits are set only once the file is ours and private. A new one is
    // never group- or world-writable, whatever the umask: a settings file others may change
    // cannot choose the commands its rules run.
    fd = ops.Create(temp, keepMode ? 0600u : 0644u);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return false;
  bool done =
      (!keepMode || atomic_file::SetMode(fd, *keepMode)) && ops.Write(fd, bytes) && ops.Sync(fd);
  done = atomic_file::Close(fd) && done;
  done = done && ops.Rename(temp, path);
  if (!done) {
    atomic_file::Remove(temp);
    return false;
  }
  atomic_file::SyncFolderOf(path);
  atomic_file::RemoveStaleTemps(path);
  return true;
}

}  // namespace quorv
