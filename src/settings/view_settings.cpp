/*
 * Reads and writes the view's settings, each call going to the settings file anew, with no state
 * kept between calls. The readers load the whole text and look up their keys in section "view",
 * falling back to nullopt or the defaults instead of reporting an error. The writers hand their
 * values to WriteProfileValues and turn its failure into CannotWrite.
 */
#include "settings/view_settings.h"

#include <array>

#include "settings/int_conversion.h"
#include "settings/profile_parser.h"
#include "settings/profile_reader.h"
#include "settings/profile_writer.h"

namespace quorv {

std::optional<std::string> ReadEncodingName(const std::string& iniPath) {
  const std::string text = ReadProfileText(iniPath);
  const TProfileKeyPlace place = FindProfileKey(text, KViewSection, KEncodingKey);
  // KeyLine tells a missing key from an empty one: "Encoding=" gives an empty string, not nullopt.
  if (!place.KeyLine) return std::nullopt;
  return std::string(place.Value);
}

TSettingsResult<void> WriteEncodingName(const std::string& iniPath, std::string_view name) {
  const std::array<TProfileValue, 1> values{{{KEncodingKey, std::string(name)}}};
  if (WriteProfileValues(iniPath, KViewSection, values)) return {};
  return SettingsError(TSettingsErrorKind::CannotWrite, iniPath);
}

TMatchingPaneSettings ReadMatchingPaneSettings(const std::string& iniPath) {
  const std::string text = ReadProfileText(iniPath);
  TMatchingPaneSettings pane;
  const TProfileKeyPlace shown = FindProfileKey(text, KViewSection, KMatchingLinesKey);
  pane.Shown = shown.KeyLine && shown.Value == "1";
  const TProfileKeyPlace height = FindProfileKey(text, KViewSection, KMatchingLinesHeightKey);
  if (height.KeyLine) {
    const TSettingsResult<std::int32_t> pixels = ConvertToInt(height.Value);
    // Text that is no number, "0" and "-5" all leave Height at 0.
    if (pixels && pixels.Value() > 0) pane.Height = pixels.Value();
  }
  return pane;
}

TSettingsResult<void> WriteMatchingPaneSettings(const std::string& iniPath,
                                                const TMatchingPaneSettings& pane) {
  // A Height of 0 is written as "0", which reads back as not stored.
  const std::array<TProfileValue, 2> values{
      {{KMatchingLinesKey, pane.Shown ? "1" : "0"},
       {KMatchingLinesHeightKey, std::to_string(pane.Height)}}};
  if (WriteProfileValues(iniPath, KViewSection, values)) return {};
  return SettingsError(TSettingsErrorKind::CannotWrite, iniPath);
}

}  // namespace quorv
