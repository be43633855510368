#pragma once

namespace quorv {

// The messages of the windows, as the user reads them.

// More than one file was dropped on the main window at once.
inline constexpr char KOnlyOneFileMessage[] = "I permit only one file dropped.";

}  // namespace quorv
