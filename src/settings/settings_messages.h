#pragma once

#include <initializer_list>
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

// A rule of the settings file that is skipped. %s are, in order: the rule's name, the key, the
// value as written (and for a pattern, the engine's message).
inline constexpr std::string_view KNotAFlagMessage = "rule '%s': %s: '%s' is not 0 or 1";
inline constexpr std::string_view KNotAColourMessage =
    "rule '%s': %s: '%s' is not a colour #rrggbb";
inline constexpr std::string_view KNotAnAlertMessage =
    "rule '%s': %s: '%s' is not window, notify or mark";
inline constexpr std::string_view KNotSecondsMessage =
    "rule '%s': %s: '%s' is not a number of seconds from 0 to 2592000";
inline constexpr std::string_view KBadPatternMessage = "rule '%s': %s: '%s' does not compile: %s";
inline constexpr std::string_view KOpenQuoteMessage = "rule '%s': %s: '%s' has a quote left open";
// A rule with a Command in a settings file that others may change; %s are the rule's name and
// the file's path.
inline constexpr std::string_view KCommandRefusedMessage =
    "rule '%s': Command refused: others may change %s or its folder";
// A "rule" section without a name; %s is the section's name as written.
inline constexpr std::string_view KNoRuleNameMessage = "[%s]: the rule has no name";
// A rule section whose name an earlier one has (ASCII letter case aside); %s is the name.
inline constexpr std::string_view KRepeatedRuleMessage =
    "rule '%s': an earlier rule has this name; this one is skipped";
// An entry of the watch list that the settings file cannot hold as it is (a phrase that would
// read as a comment or a header, a line end in a value, a name used twice...); %s are the
// entry's name (a phrase's text) and the file's path.
inline constexpr std::string_view KCannotStoreMessage = "'%s' cannot be stored in %s as it is";

// `message` with its "%s" replaced by `subject`.
[[nodiscard]] inline std::string MessageWith(std::string_view message, std::string_view subject) {
  const std::size_t at = message.find("%s");
  std::string text(message.substr(0, at));
  text += subject;
  text += message.substr(at + 2);
  return text;
}

// `message` with each "%s" in turn replaced by the next of `subjects`.
[[nodiscard]] inline std::string MessageWith(std::string_view message,
                                             std::initializer_list<std::string_view> subjects) {
  std::string text;
  for (const std::string_view subject : subjects) {
    const std::size_t at = message.find("%s");
    text += message.substr(0, at);
    text += subject;
    message.remove_prefix(at + 2);
  }
  text += message;
  return text;
}

}  // namespace quorv
