#include "watch/rule_pattern.h"

#include "chars/utf8.h"

namespace quorv {
namespace {

// Where the first ')' that closes no group stands in `pattern`, skipping escapes and bracket
// expressions; the pattern's size when there is none.
std::size_t UnmatchedCloseParen(const std::string& pattern) {
  std::size_t depth = 0;
  bool inClass = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\') {
      ++i;
    } else if (inClass) {
      inClass = c != ']';
    } else if (c == '[') {
      inClass = true;
      // A ']' right after '[' or '[^' is a member, not the end.
      if (i + 1 < pattern.size() && pattern[i + 1] == '^') ++i;
      if (i + 1 < pattern.size() && pattern[i + 1] == ']') ++i;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth == 0) return i;
      --depth;
    }
  }
  return pattern.size();
}

// Where the fault RE2 reports lies in `pattern`: the start of the part it names, the end for a
// group left open, the stray ')' for one closed too often.
std::size_t FaultPosition(const std::string& pattern, const RE2& compiled) {
  switch (compiled.error_code()) {
    case RE2::ErrorMissingParen:
      return pattern.size();
    case RE2::ErrorUnexpectedParen:
      return UnmatchedCloseParen(pattern);
    default:
      break;
  }
  const std::string& part = compiled.error_arg();
  const std::size_t at = part.empty() ? std::string::npos : pattern.find(part);
  return at == std::string::npos ? pattern.size() : at;
}

}  // namespace

RE2::Options RulePatternOptions(const TWatchRule& rule) {
  RE2::Options options;
  options.set_log_errors(false);
  options.set_case_sensitive(rule.MatchCase);
  options.set_literal(!rule.Regex);
  options.set_never_nl(true);
  options.set_encoding(ScanUtf8(rule.Match).Valid == rule.Match.size()
                           ? RE2::Options::EncodingUTF8
                           : RE2::Options::EncodingLatin1);
  return options;
}

std::optional<TPatternError> CheckRulePattern(const TWatchRule& rule) {
  if (!rule.Regex) return std::nullopt;
  const RE2 pattern(rule.Match, RulePatternOptions(rule));
  if (pattern.ok()) return std::nullopt;
  return TPatternError{pattern.error(), FaultPosition(rule.Match, pattern)};
}

}  // namespace quorv
