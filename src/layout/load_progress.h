#pragma once

#include <QString>

#include "follower/follower.h"

namespace quorv {

// What the status bar says while a file loads: how far the load is, in per cent and bytes.
[[nodiscard]] QString LoadProgressText(const TLoadProgress& progress);

}  // namespace quorv
