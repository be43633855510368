#pragma once

#include <QString>

#include "follower/follower.h"

namespace quorv {

// The status bar while a file loads, in UTF-8: %1 is the per cent done, %2 the bytes read and
// %3 the file's size, as the locale writes data sizes.
inline constexpr char KLoadProgressMessage[] = "Loading… %1% (%2 of %3)";

// What the status bar says while a file loads: how far the load is, in per cent and bytes.
[[nodiscard]] QString LoadProgressText(const TLoadProgress& progress);

}  // namespace quorv
