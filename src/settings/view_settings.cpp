#include "settings/view_settings.h"

#include <array>

#include "settings/profile_parser.h"
#include "settings/profile_reader.h"
#include "settings/profile_writer.h"

namespace quorv {

std::optional<std::string> ReadEncodingName(const std::string& iniPath) {
  const std::string text = ReadProfileText(iniPath);
  const TProfileKeyPlace place = FindProfileKey(text, KViewSection, KEncodingKey);
  if (!place.KeyLine) return std::nullopt;
  return std::string(place.Value);
}

TSettingsResult<void> WriteEncodingName(const std::string& iniPath, std::string_view name) {
  const std::array<TProfileValue, 1> values{{{KEncodingKey, std::string(name)}}};
  if (WriteProfileValues(iniPath, KViewSection, values)) return {};
  return SettingsError(TSettingsErrorKind::CannotWrite, iniPath);
}

}  // namespace quorv
