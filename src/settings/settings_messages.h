#pragma once

#include <string>
#include <string_view>

namespace quorv {

// The messages of the settings code, as the user reads them; "%s" stands for what each names.

// A stored number that does not convert; %s is the stored text, untrimmed.
inline constexpr std::string_view KNotAnIntegerMessage = "'%s' は整数ではありません";
// The settings file could not, or must not, be written; %s is its path.
inline constexpr std::string_view KCannotWriteMessage = "%s に書き込めません";
// The settings file is there but cannot be read; %s is its path.
inline constexpr std::string_view KCannotOpenMessage = "ファイル %s は開けません";

// `message` with its "%s" replaced by `subject`.
[[nodiscard]] inline std::string MessageWith(std::string_view message, std::string_view subject) {
  const std::size_t at = message.find("%s");
  std::string text(message.substr(0, at));
  text += subject;
  text += message.substr(at + 2);
  return text;
}

}  // namespace quorv
