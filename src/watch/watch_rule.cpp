/*
 * Builds watch-list entries from plain phrases, with every option but Match at its default, and
 * picks the text that names an entry.
 */
#include "watch/watch_rule.h"

#include <utility>

namespace quorv {

TWatchRule PhraseRule(std::string phrase) {
  TWatchRule rule;
  rule.Match = std::move(phrase);
  return rule;
}

TWatchList PhraseList(const TLineBuffer& phrases) {
  TWatchList list;
  list.reserve(phrases.Count());
  for (std::size_t i = 0; i < phrases.Count(); ++i) {
    list.push_back(PhraseRule(std::string(phrases.Line(i))));
  }
  return list;
}

// The reference points into `rule` and is valid no longer than it.
const std::string& ShownName(const TWatchRule& rule) noexcept {
  return rule.IsPhrase() ? rule.Match : rule.Name;
}

}  // namespace quorv
