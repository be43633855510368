#pragma once

namespace quorv {

// The messages of the windows, as the user reads them.

// More than one file was dropped on the main window at once.
inline constexpr char KOnlyOneFileMessage[] = "I permit only one file dropped.";

// The status bar while a file loads, in UTF-8: %1 is the per cent done, %2 the bytes read and
// %3 the file's size, as the locale writes data sizes.
inline constexpr char KLoadProgressMessage[] = "Loading… %1% (%2 of %3)";

// Told after the state while the file system does not tell of the followed file's changes and
// only the once-a-second look finds them.
inline constexpr char KLookingOnceASecondMessage[] = "looking once a second";

}  // namespace quorv
