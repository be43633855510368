#pragma once

#include <string_view>

#include <QString>

namespace quorv {

// The caption of the program's message boxes: the executable's file name cut at its first
// period, with every character after the first in lower case ("quorv" for .../quorv).
[[nodiscard]] QString ApplicationTitle(std::string_view executablePath);

}  // namespace quorv
