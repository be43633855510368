/*
 * Hands out settings values as strings of their own, treating a file that cannot be read as an
 * empty text so that the caller's default applies.
 */
#include "settings/profile_reader.h"

#include "settings/profile_parser.h"
#include "settings/settings_file.h"

namespace quorv {

std::string ReadProfileText(const std::string& iniPath) {
  TSettingsResult<std::optional<std::string>> read = ReadFileBytes(iniPath);
  return read ? std::move(read).Value().value_or(std::string()) : std::string();
}

std::string ProfileString(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view defaultValue) {
  const TProfileKeyPlace place = FindProfileKey(text, section, key);
  // KeyLine decides, because an empty Value can also belong to a key that is present.
  return std::string(place.KeyLine ? place.Value : defaultValue);
}

std::string ReadProfileString(const std::string& iniPath, std::string_view section,
                              std::string_view key, std::string_view defaultValue) {
  // The temporary text lives until ProfileString has copied the value out of it.
  return ProfileString(ReadProfileText(iniPath), section, key, defaultValue);
}

}  // namespace quorv
