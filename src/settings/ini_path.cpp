/*
 * Chooses where settings live and readies that place for writing. LocateSettings tests the file
 * beside the executable and falls back to the user's path, keeping an unwritable portable file as
 * a default. ReadPath and PrepareSettingsWrite look at the disk again on each call, so reads move
 * to the user's file once it exists.
 */
#include "settings/ini_path.h"

#include <optional>

#include "platform/path_name.h"
#include "settings/atomic_file.h"
#include "settings/ini_path_system.h"
#include "settings/settings_file.h"

namespace quorv {
namespace {

using ini_path::EntryAt;
using ini_path::TEntry;

bool IsAbsolute(std::string_view path) { return path.starts_with('/'); }

// The folder of `path` as the folder calls take it: without its final separator, except for a
// root ("/", "C:\"); "" for a bare name.
std::string FolderPathOf(std::string_view path) {
  std::string_view folder = FolderOf(path);
  const bool separator = !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
  // "/opt/app/quorv.ini" gives "/opt/app", while "/quorv.ini" keeps "/". "C:\" keeps its separator
  // because "C:" alone means the current folder of that drive.
  if (separator && folder.size() > 1 && folder[folder.size() - 2] != ':') folder.remove_suffix(1);
  return std::string(folder);
}

}  // namespace

std::string DeriveIniPath(std::string_view executablePath) {
  if (!IsProgramFileName(FileNameOf(executablePath), "quorv")) return std::string(KIniFileName);
  std::string path(FolderOf(executablePath));
  path.append(KIniFileName);
  return path;
}

std::string UserSettingsPath(std::string_view configHome, std::string_view home) {
  std::string folder;
  // A relative `configHome` is passed over as if unset; "/cfg" gives "/cfg/quorv/quorv.ini".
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

std::string TSettingsLocation::ReadPath() const {
  if (SharedDefault.empty() || EntryAt(Path) != TEntry::None) return Path;
  return SharedDefault;
}

TSettingsLocation LocateSettings(std::string_view executablePath, const std::string& userPath,
                                 const TSettingsAccess& access) {
  std::string portable = DeriveIniPath(executablePath);
  const TEntry found = EntryAt(portable);
  // An existing entry is judged by its own permissions and an absent one by its folder's. A folder
  // bearing the file's name is never usable.
  const bool usable = found != TEntry::None ? found != TEntry::Folder && access.MayWrite(portable)
                                            : access.MayCreateIn(FolderPathOf(portable));
  if (usable || userPath.empty()) return {std::move(portable), {}};
  const bool shared = found == TEntry::File;
  return {userPath, shared ? std::move(portable) : std::string()};
}

TSettingsResult<void> PrepareSettingsWrite(const TSettingsLocation& location) {
  const auto failed = [&] { return SettingsError(TSettingsErrorKind::CannotWrite, location.Path); };
  // The folders come first because the copy below creates its temporary file in the last of them.
  if (!ini_path::MakeFolders(FolderPathOf(location.Path))) return failed();
  // Any entry at Path, even a folder, ends the copying, so the user's own file is not overwritten
  // by the default.
  if (location.SharedDefault.empty() || EntryAt(location.Path) != TEntry::None) return {};
  const TSettingsResult<std::optional<std::string>> shared = ReadFileBytes(location.SharedDefault);
  if (!shared) return failed();
  if (!shared.Value()) return {};
  const std::optional<std::string> target = FollowLinks(location.Path);
  // Without a `keepMode` the copy is made as a new file, so it does not take over the default's
  // permission bits, which could bar later writes.
  if (target && ReplaceFileAtomically(*target, *shared.Value(), std::nullopt)) return {};
  return failed();
}

}  // namespace quorv
