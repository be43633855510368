#pragma once

#include <string>
#include <string_view>

#include "settings/settings_result.h"

namespace quorv {

// The settings file's name.
inline constexpr std::string_view KIniFileName = "quorv.ini";

// The settings file for the executable at `executablePath` (as ExecutablePath() gives it):
// quorv.ini in the executable's folder when the executable's file name is exactly "quorv"
// (on Windows "quorv.exe", in any letter case); otherwise (another name, or an empty path)
// the bare name quorv.ini, which every reader and the writer resolve against the current
// folder.
std::string DeriveIniPath(std::string_view executablePath);

// The user's own settings file by the XDG rules: <configHome>/quorv/quorv.ini when
// `configHome` (XDG_CONFIG_HOME) is an absolute path, else <home>/.config/quorv/quorv.ini;
// empty when `home` is not absolute either.
std::string UserSettingsPath(std::string_view configHome, std::string_view home);

// UserSettingsPath from the environment: XDG_CONFIG_HOME, and HOME or, when HOME is unset or
// empty, the home folder of the effective user's account. Empty on Windows, where the settings
// file stays beside quorv.exe.
std::string UserSettingsPath();

// The permission checks that choosing the settings file makes, for the effective user; tests
// replace them, since the superuser may write everywhere.
class TSettingsAccess {
public:
  virtual ~TSettingsAccess() = default;
  // True when the user may write the existing file at `path`.
  virtual bool MayWrite(const std::string& path) const;
  // True when the user may create files in the existing folder `folder` ("" is the current one).
  virtual bool MayCreateIn(const std::string& folder) const;
};

// Where the settings are read and written: chosen once at start by LocateSettings and used by
// every reader and the writer from then on.
struct TSettingsLocation {
  // The file the geometry is written to.
  std::string Path;
  // A settings file beside the executable that the user may not write (a default shipped by a
  // package or an administrator): read in place of Path while nothing exists at Path, and
  // copied to Path by the first write. Empty when there is none.
  std::string SharedDefault;

  // The file to read now: Path once an entry exists there, else SharedDefault when there is
  // one, else Path.
  std::string ReadPath() const;
  bool operator==(const TSettingsLocation&) const = default;
};

// The settings file for the executable at `executablePath`. The portable file DeriveIniPath
// gives is used when it is an existing file that the user may write, or when nothing exists
// at it and the user may create files in its folder. Otherwise it is `userPath` (see
// UserSettingsPath), with the portable file as SharedDefault when a file exists there; when
// `userPath` is empty (no home folder) the portable file stays, and writing it will fail.
TSettingsLocation LocateSettings(std::string_view executablePath, const std::string& userPath,
                                 const TSettingsAccess& access = TSettingsAccess());

// Makes `location.Path` ready for a write: its missing folders are created with mode 0700,
// and when nothing exists at Path but SharedDefault is a file, Path becomes an atomic copy of
// its bytes, so that the write keeps its phrases and comments. The error CannotWrite naming
// Path when a folder cannot be made, or the default exists but cannot be read or copied; Path
// is then left absent.
[[nodiscard]] TSettingsResult<void> PrepareSettingsWrite(const TSettingsLocation& location);

}  // namespace quorv
