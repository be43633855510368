#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/profile_parser.h"
#include "watch/watch_rule.h"

namespace quorv {

// The "rule NAME" sections of a settings text, found by the rules of profile_parser.h: a
// section whose name is "rule" (ASCII letter case aside), alone or followed by a space and
// NAME, blanks trimmed. The value of a key is the rest of its line after '=', blanks trimmed;
// for every key but Match and Command a ';' after a blank starts a comment, which is no part
// of the value.

// A key line of a rule section.
struct TRuleKeyLine {
  std::string_view Name;    // as written, blanks trimmed
  std::string_view Value;   // the value, as above
  std::size_t ValueAt = 0;  // where Value stands in the text (after the '=' when it is empty)
};

struct TRuleSection {
  std::string_view SectionName;  // the whole section name, blanks trimmed
  std::string_view Name;         // NAME
  TTextLine Header;
  // The section's last line that is neither blank nor a comment (the header when none).
  TTextLine LastKept;
  // Where removing the section stops: past LastKept and the empty lines after it, before a
  // comment that follows (which may speak of what comes next) or the next section.
  std::size_t RemoveEnd = 0;
  std::vector<TRuleKeyLine> Keys;  // in file order
};

// The rule sections of `text`, in file order, repeated names included.
[[nodiscard]] std::vector<TRuleSection> FindRuleSections(std::string_view text);

// A rule as its section gives it, or why it does not load.
struct TRuleOfSection {
  std::optional<TWatchRule> Rule;
  std::string Key;      // the known key whose value is bad; empty when the rule loaded
  std::string Message;  // the problem's whole text
};

// The rule of `section`: the first line of each known key (ASCII letter case aside) sets it,
// unknown keys are ignored; the first bad value stops it. A Match is checked by
// CheckRulePattern, a Command by SplitCommand.
[[nodiscard]] TRuleOfSection RuleOfSection(const TRuleSection& section);

// One known key as it is written for a rule.
struct TRuleKeyText {
  std::string_view Key;    // its spelling in a new line
  std::string Value;       // the value `rule` has, as written
  bool IsDefault = false;  // the value of a rule that does not write the key
  // Whether the line `line` (of this key) already reads as Value.
  bool ReadsAs(const TRuleKeyLine& line) const;
};

// Every known key of `rule`, in the order a new section lists them.
[[nodiscard]] std::vector<TRuleKeyText> RuleKeyTexts(const TWatchRule& rule);

}  // namespace quorv
