#pragma once

#include <optional>
#include <string>

#include "settings/settings_result.h"

namespace quorv {

// The main window's outer rectangle, in pixels.
struct TGeometry {
  int Top = 0;
  int Left = 0;
  int Height = 0;
  int Width = 0;
  bool operator==(const TGeometry&) const = default;
};

struct TScreenSize {
  int Width = 0;
  int Height = 0;
};

// A read that fails only in part: the geometry is whole whatever happened, and the error, if
// any, is shown beside it.
struct [[nodiscard]] TGeometryRead {
  TGeometry Geometry;                   // to apply, whatever happened
  std::optional<TSettingsError> Error;  // a stored value that does not convert (NotAnInteger)
};

// The geometry stored in section "env" of the settings file at `iniPath`: Top, Left, Height
// and Width in this order, defaults 0, 0, 173 and 429 for what is missing (a missing or
// unreadable file included). At the first value that does not convert, its message is
// reported and it and the values after it keep their `design` values. Then, in every case,
// a left edge greater than primary.Width - 10 becomes 10 and a top edge greater than
// primary.Height - 10 becomes 10, so that the window can be reached on the primary screen.
// Negative edges and the right and bottom edges are not checked.
[[nodiscard]] TGeometryRead ReadGeometry(const std::string& iniPath, TGeometry design,
                                         TScreenSize primary);

// Stores `geometry` as decimal text in section "env" of the settings file at `iniPath`,
// changing nothing else (see WriteProfileValues). On failure the error CannotWrite naming
// `iniPath`, with the old file unchanged.
[[nodiscard]] TSettingsResult<void> WriteGeometry(const std::string& iniPath, TGeometry geometry);

}  // namespace quorv
