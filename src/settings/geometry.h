#pragma once

#include <optional>
#include <string>
#include <string_view>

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

struct TGeometryRead {
  TGeometry Geometry;                // to apply, whatever happened
  std::optional<std::string> Error;  // a stored value that does not convert, to show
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
// changing nothing else (see WriteProfileValues). On failure the message KCannotWriteMessage
// naming `iniPath`, with the old file unchanged.
[[nodiscard]] std::optional<std::string> WriteGeometry(const std::string& iniPath,
                                                       TGeometry geometry);

}  // namespace quorv
