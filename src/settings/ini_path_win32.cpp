#include <windows.h>

#include <filesystem>

#include "platform/win32_text.h"
#include "settings/atomic_file.h"
#include "settings/ini_path.h"
#include "settings/ini_path_system.h"

namespace quorv {

namespace ini_path {

TEntry EntryAt(const std::string& path) {
  const std::optional<std::wstring> wide = WideOf(path);
  if (!wide || wide->empty()) return TEntry::None;
  const DWORD attributes = ::GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return TEntry::None;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return TEntry::Folder;
  return (attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? TEntry::Other : TEntry::File;
}

// A new folder gets the permissions its parent hands down, as Windows folders do.
bool MakeFolders(const std::string& folder) {
  if (folder.empty()) return true;
  const std::optional<std::wstring> wide = WideOf(folder);
  if (!wide) return false;
  std::error_code error;
  std::filesystem::create_directories(*wide, error);
  return EntryAt(folder) == TEntry::Folder;
}

}  // namespace ini_path

// The settings file stays beside quorv.exe on Windows, where the program is unpacked from its
// zip into a folder of the user's: there is no file of the user's own elsewhere.
std::string UserSettingsPath() { return {}; }

bool TSettingsAccess::MayWrite(const std::string& path) const {
  const std::optional<unsigned> bits = PermissionBits(path);
  return bits && (*bits & 0200u) != 0;
}

bool TSettingsAccess::MayCreateIn(const std::string& folder) const {
  return ini_path::EntryAt(folder.empty() ? "." : folder) == ini_path::TEntry::Folder;
}

}  // namespace quorv
