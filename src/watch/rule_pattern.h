#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <re2/re2.h>

#include "watch/watch_rule.h"

namespace quorv {

// How a rule's Match compiles. A pattern that is valid UTF-8 matches UTF-8 text (its `.` is a
// character, its case folding Unicode's); any other pattern matches bytes (Latin-1 in the
// engine's terms), so a phrase written in another encoding still matches its bytes. A plain
// rule's Match is taken literally. Matching is linear in the text (no backtracking), and never
// runs across a line end.
[[nodiscard]] RE2::Options RulePatternOptions(const TWatchRule& rule);

// Why a rule's Match does not compile: the engine's message and the byte offset in Match
// where the fault lies (the offending part's start; Match's size when it lies at the end).
struct TPatternError {
  std::string Message;
  std::size_t Position = 0;
  bool operator==(const TPatternError&) const = default;
};

// nullopt when `rule` compiles (always for a plain rule).
[[nodiscard]] std::optional<TPatternError> CheckRulePattern(const TWatchRule& rule);

}  // namespace quorv
