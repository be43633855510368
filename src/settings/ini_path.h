#pragma once

#include <string>
#include <string_view>

namespace quorv {

// The settings file's name.
inline constexpr std::string_view KIniFileName = "quorv.ini";

// The settings file for the executable at `executablePath` (as ExecutablePath() gives it):
// quorv.ini in the executable's folder when the executable's file name is exactly "quorv"
// (on Windows "quorv.exe", in any letter case); otherwise (another name, or an empty path)
// the bare name quorv.ini, which every reader and the writer resolve against the current
// folder.
std::string DeriveIniPath(std::string_view executablePath);

}  // namespace quorv
