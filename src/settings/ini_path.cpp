#include "settings/ini_path.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

#include <optional>

#include "settings/atomic_file.h"
#include "settings/settings_file.h"

namespace quorv {
namespace {

constexpr mode_t KSettingsFolderMode = 0700;

bool IsAbsolute(std::string_view path) { return path.starts_with('/'); }

std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

// The folder part of `path` without its final slash: "" for a bare name, "/" for the root.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The stat() of `path`, following links; nullopt when nothing is there (or it cannot be told).
std::optional<struct stat> StatOf(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

// Creates every missing folder on the way to `folder`, each with KSettingsFolderMode.
bool MakeFolders(const std::string& folder) {
  if (folder.empty()) return true;
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string prefix = folder.substr(0, slash);
    if (::mkdir(prefix.c_str(), KSettingsFolderMode) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  const std::optional<struct stat> made = StatOf(folder);
  return made && S_ISDIR(made->st_mode);
}

}  // namespace

std::string DeriveIniPath(std::string_view executablePath) {
  const std::size_t slash = executablePath.rfind('/');
  const std::size_t nameAt = slash == std::string_view::npos ? 0 : slash + 1;
  if (executablePath.substr(nameAt) != "quorv") return std::string(KIniFileName);
  std::string path(executablePath.substr(0, nameAt));
  path.append(KIniFileName);
  return path;
}

std::string UserSettingsPath(std::string_view configHome, std::string_view home) {
  std::string folder;
  if (IsAbsolute(configHome)) {
    folder = configHome;
  } else if (IsAbsolute(home)) {
    folder = home;
    if (!folder.ends_with('/')) folder += '/';
    folder += ".config";
  } else {
    return {};
  }
  if (!folder.ends_with('/')) folder += '/';
  folder += "quorv/";
  folder += KIniFileName;
  return folder;
}

std::string UserSettingsPath() {
  std::string_view home = Environment("HOME");
  if (home.empty()) {
    if (const passwd* account = ::getpwuid(::geteuid())) home = account->pw_dir;
  }
  return UserSettingsPath(Environment("XDG_CONFIG_HOME"), home);
}

bool TSettingsAccess::MayWrite(const std::string& path) const {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool TSettingsAccess::MayCreateIn(const std::string& folder) const {
  return ::faccessat(AT_FDCWD, folder.empty() ? "." : folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::string TSettingsLocation::ReadPath() const {
  if (SharedDefault.empty() || StatOf(Path)) return Path;
  return SharedDefault;
}

TSettingsLocation LocateSettings(std::string_view executablePath, const std::string& userPath,
                                 const TSettingsAccess& access) {
  std::string portable = DeriveIniPath(executablePath);
  const std::optional<struct stat> found = StatOf(portable);
  const bool usable = found ? !S_ISDIR(found->st_mode) && access.MayWrite(portable)
                            : access.MayCreateIn(FolderOf(portable));
  if (usable || userPath.empty()) return {std::move(portable), {}};
  const bool shared = found && S_ISREG(found->st_mode);
  return {userPath, shared ? std::move(portable) : std::string()};
}

bool PrepareSettingsWrite(const TSettingsLocation& location) {
  if (!MakeFolders(FolderOf(location.Path))) return false;
  if (location.SharedDefault.empty() || StatOf(location.Path)) return true;
  const TFileBytes shared = ReadFileBytes(location.SharedDefault);
  if (shared.State == TFileRead::Missing) return true;
  if (shared.State != TFileRead::Read) return false;
  const std::optional<std::string> target = FollowLinks(location.Path);
  return target && ReplaceFileAtomically(*target, shared.Bytes, std::nullopt);
}

}  // namespace quorv
