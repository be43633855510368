#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/settings_result.h"

namespace quorv {

// The view's settings live in their own section of the settings file, apart from the
// geometry, and are written only when the user changes them.
inline constexpr std::string_view KViewSection = "view";
inline constexpr std::string_view KEncodingKey = "Encoding";
inline constexpr std::string_view KMatchingLinesKey = "MatchingLines";
inline constexpr std::string_view KMatchingLinesHeightKey = "MatchingLinesHeight";

// The encoding name stored in section "view" of the settings file at `iniPath`, as it stands
// (the caller decides what it means); nullopt when the key, the section or the file is missing.
[[nodiscard]] std::optional<std::string> ReadEncodingName(const std::string& iniPath);

// Stores `name` as the encoding in section "view" of the settings file at `iniPath`, changing
// nothing else (see WriteProfileValues). On failure the error CannotWrite naming `iniPath`,
// with the old file unchanged.
[[nodiscard]] TSettingsResult<void> WriteEncodingName(const std::string& iniPath,
                                                      std::string_view name);

// Whether the matching-lines pane is shown, and its height in pixels (0: not stored).
struct TMatchingPaneSettings {
  bool Shown = false;
  int Height = 0;
  bool operator==(const TMatchingPaneSettings&) const = default;
};

// The pane's settings stored in section "view": MatchingLines=1 shows it (any other value, or
// none, hides it); a MatchingLinesHeight that is not a positive number is taken as not stored.
[[nodiscard]] TMatchingPaneSettings ReadMatchingPaneSettings(const std::string& iniPath);

// Stores both keys in section "view", changing nothing else; on failure the error CannotWrite
// naming `iniPath`, with the old file unchanged.
[[nodiscard]] TSettingsResult<void> WriteMatchingPaneSettings(const std::string& iniPath,
                                                              const TMatchingPaneSettings& pane);

}  // namespace quorv
