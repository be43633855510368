/*
 * Answers what choosing a settings file asks of a POSIX system: what stands at a path, whether it
 * may be written, and where the user's own file would be. The access checks and the home folder
 * fallback both go by the effective user. MakeFolders relies on EntryAt for its final verdict.
 */
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

#include "settings/ini_path.h"
#include "settings/ini_path_system.h"

namespace quorv {
namespace {

constexpr mode_t KSettingsFolderMode = 0700;

std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

}  // namespace

namespace ini_path {

TEntry EntryAt(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return TEntry::None;
  if (S_ISDIR(st.st_mode)) return TEntry::Folder;
  return S_ISREG(st.st_mode) ? TEntry::File : TEntry::Other;
}

bool MakeFolders(const std::string& folder) {
  if (folder.empty()) return true;
  // Starting at 1 skips the root slash: "/a/b" makes "/a", then "/a/b".
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string prefix = folder.substr(0, slash);
    // EEXIST also comes when a plain file is in the way, so the EntryAt test below decides.
    if (::mkdir(prefix.c_str(), KSettingsFolderMode) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  return EntryAt(folder) == TEntry::Folder;
}

}  // namespace ini_path

std::string UserSettingsPath() {
  std::string_view home = Environment("HOME");
  if (home.empty()) {
    // home then points into getpwuid's static storage, which a later lookup may overwrite.
    if (const passwd* account = ::getpwuid(::geteuid())) home = account->pw_dir;
  }
  return UserSettingsPath(Environment("XDG_CONFIG_HOME"), home);
}

bool TSettingsAccess::MayWrite(const std::string& path) const {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool TSettingsAccess::MayCreateIn(const std::string& folder) const {
  // Adding an entry to a folder takes search permission as well as write permission.
  return ::faccessat(AT_FDCWD, folder.empty() ? "." : folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace quorv
