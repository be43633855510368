#pragma once

#include <string>
#include <string_view>

namespace quorv {

// The text of the settings file at `iniPath`; empty when the file is missing, a directory, or
// cannot be read (a FIFO, socket or device counts as unreadable and is never waited on).
[[nodiscard]] std::string ReadProfileText(const std::string& iniPath);

// The value of `key` in `section` of a settings text by the rules of profile_parser.h, or
// `defaultValue` when the section or the key is absent. A key present with nothing after its
// '=' gives the empty text, not the default.
[[nodiscard]] std::string ProfileString(std::string_view text, std::string_view section,
                                        std::string_view key, std::string_view defaultValue);

// ProfileString over the settings file at `iniPath`, read as ReadProfileText reads it.
[[nodiscard]] std::string ReadProfileString(const std::string& iniPath, std::string_view section,
                                            std::string_view key, std::string_view defaultValue);

}  // namespace quorv
