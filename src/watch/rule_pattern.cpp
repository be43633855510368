#include "watch/rule_pattern.h"

#include "chars/utf8.h"

namespace quorv {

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
  const std::string& part = pattern.error_arg();
  const std::size_t at = part.empty() ? std::string::npos : rule.Match.find(part);
  return TPatternError{pattern.error(), at == std::string::npos ? rule.Match.size() : at};
}

}  // namespace quorv
