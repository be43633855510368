#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <re2/filtered_re2.h>
#include <re2/re2.h>

#include "follower/phrase_matcher.h"
#include "watch/watch_rule.h"

namespace quorv {

// Matches every entry of a watch list in a line's bytes as the entry's options say:
// - a plain case-sensitive entry byte for byte, all such entries in one Aho-Corasick pass;
// - a plain case-insensitive entry in a second pass that folds ASCII case (one whose Match is
//   UTF-8 text with letters beyond ASCII is folded by the regular-expression engine instead);
// - a pattern (Regex) with RE2 under RulePatternOptions, linear in the line; a line runs through
//   the engine only for the patterns whose required literals it holds (or that have none);
// - a rule with an empty Match matches every line (a phrase with an empty Match never does);
// - a pattern that does not compile never matches.
// Entries are named by their index in the list. A line handed to it holds no line end and no
// NUL, so no match crosses one. Once built it never changes: its const members may be called
// from several threads at once.
class TRuleMatcher {
public:
  // Where the plain entries' passes stand in a line fed in pieces.
  struct TPlainState {
    TPhraseMatcher::TState Exact = TPhraseMatcher::KStart;
    TPhraseMatcher::TState Folded = TPhraseMatcher::KStart;
    bool operator==(const TPlainState&) const = default;
  };

  explicit TRuleMatcher(const TWatchList& list);

  // True when no entry can match.
  [[nodiscard]] bool Empty() const noexcept {
    return FExact.Empty() && FFolded.Empty() && FPatternRule.empty() && FEveryLine.empty();
  }
  // The entries of the list it was built from.
  [[nodiscard]] std::size_t Count() const noexcept { return FCount; }
  // True when some entry is judged on a line's whole bytes (MatchWhole), not piece by piece.
  [[nodiscard]] bool JudgesWholeLines() const noexcept {
    return !FPatternRule.empty() || !FEveryLine.empty();
  }
  // The bytes of the longest plain entry: no plain occurrence is longer.
  [[nodiscard]] std::size_t LongestPlain() const noexcept {
    return std::max(FExact.Longest(), FFolded.Longest());
  }

  // Runs the plain entries over the next `bytes` of a line from `state` (a default state at the
  // line's start) and returns the state after them; calls found(entry) for each occurrence of
  // a plain entry that ends within `bytes`.
  template <class TFound>
  TPlainState ScanPlain(TPlainState state, std::string_view bytes, TFound&& found) const;
  // Appends to `found` each entry judged on whole lines that matches `line` (all of a line's
  // bytes, or all that have arrived), each once, in no particular order.
  void MatchWhole(std::string_view line, std::vector<std::uint32_t>& found) const;
  // Each occurrence in `line`: of a plain entry every one (overlapping too), of a pattern its
  // leftmost non-overlapping non-empty matches; found(entry, begin, end) with byte offsets in
  // `line`. An entry that matches every line has no occurrence. Grouped by entry, not sorted.
  template <class TFound>
  void Occurrences(std::string_view line, TFound&& found) const;

private:
  // The patterns that may match `line` (its prefilter passed), by filter id, into `ids`.
  void Candidates(std::string_view line, std::vector<int>& ids) const;

  std::size_t FCount = 0;
  TPhraseMatcher FExact;
  std::vector<std::uint32_t> FExactRule;  // per phrase of FExact: its entry
  TPhraseMatcher FFolded;
  std::vector<std::uint32_t> FFoldedRule;
  std::vector<std::uint32_t> FEveryLine;  // entries that match every line
  // The patterns, by filter id; FPatternRule gives each id's entry.
  re2::FilteredRE2 FFilter;
  std::vector<std::uint32_t> FPatternRule;
  // The filter's atoms (lower case) found over ASCII-folded text; atoms with a byte beyond
  // ASCII, which such a pass cannot fold, count as always found.
  std::unique_ptr<TPhraseMatcher> FAtoms;
  std::vector<int> FAlwaysAtoms;
  // The patterns a line that holds no other atom may match: those without atoms, and those
  // the always-found atoms let through.
  std::vector<int> FIdleCandidates;
};

// Tells which entries occur in one line, each once, while the line arrives in pieces. Plain
// entries are found as the pieces are fed; entries judged on the whole line are judged when
// Report is called, over the line's bytes fed so far, which the scanner keeps while the matcher
// has such entries (call Report when the line ends or no more of it is at hand, not per piece).
class TRuleScanner {
public:
  explicit TRuleScanner(const TRuleMatcher& matcher);
  void BeginLine() noexcept;
  // The next bytes of the current line.
  void Feed(std::string_view bytes);
  // Appends to `firstFound` each entry that occurs in the line's bytes fed so far and was not
  // reported for the line before, in entry order.
  void Report(std::vector<std::uint32_t>& firstFound);
  // True when an entry occurred in the bytes fed since the line began (an entry judged on the
  // whole line: as of the last Report).
  [[nodiscard]] bool Holds() const noexcept { return FHolds; }

private:
  void Found(std::uint32_t entry);

  const TRuleMatcher& FMatcher;
  TRuleMatcher::TPlainState FState;
  std::string FLine;                       // the line's bytes, when the matcher judges whole lines
  std::vector<std::uint32_t> FUnreported;  // entries found, not yet reported
  std::vector<std::uint32_t> FWhole;
  std::vector<std::uint32_t> FSeenInLine;  // per entry: the line serial that last saw it
  std::uint32_t FLineSerial = 1;
  bool FHolds = false;
};

template <class TFound>
TRuleMatcher::TPlainState TRuleMatcher::ScanPlain(TPlainState state, std::string_view bytes,
                                                  TFound&& found) const {
  if (!FExact.Empty()) {
    state.Exact =
        FExact.Scan(state.Exact, bytes, [&](std::uint32_t phrase) { found(FExactRule[phrase]); });
  }
  if (!FFolded.Empty()) {
    state.Folded = FFolded.Scan(state.Folded, bytes,
                                [&](std::uint32_t phrase) { found(FFoldedRule[phrase]); });
  }
  return state;
}

template <class TFound>
void TRuleMatcher::Occurrences(std::string_view line, TFound&& found) const {
  const auto plain = [&](const TPhraseMatcher& phrases, const std::vector<std::uint32_t>& rules) {
    if (phrases.Empty()) return;
    phrases.ScanAt(TPhraseMatcher::KStart, line, [&](std::uint32_t phrase, std::size_t end) {
      found(rules[phrase], end - phrases.PhraseLength(phrase), end);
    });
  };
  plain(FExact, FExactRule);
  plain(FFolded, FFoldedRule);
  if (FPatternRule.empty()) return;
  std::vector<int> ids;
  Candidates(line, ids);
  for (const int id : ids) {
    const RE2& pattern = FFilter.GetRE2(id);
    std::size_t at = 0;
    re2::StringPiece match;
    while (at <= line.size() && pattern.Match(line, at, line.size(), RE2::UNANCHORED, &match, 1)) {
      const auto begin = static_cast<std::size_t>(match.data() - line.data());
      const std::size_t end = begin + match.size();
      if (end > begin) found(FPatternRule[static_cast<std::size_t>(id)], begin, end);
      at = end > begin ? end : end + 1;
    }
  }
}

}  // namespace quorv
