/*
 * Sorts watch-list entries at construction into plain phrases, patterns and match-everything
 * entries, each group with a table from its own numbering back to list indexes. A scanner then
 * takes a line through BeginLine, Feed for each piece, and Report: plain hits arrive during Feed
 * and the rest during Report, and both pass through Found, which lets an entry through once per
 * line.
 */
#include "follower/rule_matcher.h"

#include <algorithm>

#include "chars/utf8.h"
#include "watch/rule_pattern.h"

namespace quorv {
namespace {

// Shorter required literals are dropped from a pattern's prefilter: they would let most lines
// through anyway.
constexpr int KMinAtomLength = 3;

bool IsAscii(std::string_view bytes) noexcept {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A plain case-insensitive entry folds by the byte pass unless it is UTF-8 text with letters
// beyond ASCII, which only the engine folds.
bool FoldsByBytes(const TWatchRule& rule) {
  return IsAscii(rule.Match) || ScanUtf8(rule.Match).Valid != rule.Match.size();
}

TLineBuffer Lines(const std::vector<std::string>& items) {
  TLineBuffer lines;
  for (const std::string& item : items) lines.Add(item);
  return lines;
}

}  // namespace

TRuleMatcher::TRuleMatcher(const TWatchList& list)
    : FCount(list.size()), FExact(TLineBuffer()), FFolded(TLineBuffer()), FFilter(KMinAtomLength) {
  TLineBuffer exact;
  TLineBuffer folded;
  for (std::size_t index = 0; index < list.size(); ++index) {
    const TWatchRule& rule = list[index];
    const auto entry = static_cast<std::uint32_t>(index);
    if (rule.Match.empty()) {
      if (!rule.IsPhrase()) FEveryLine.push_back(entry);
    } else if (!rule.Regex && rule.MatchCase) {
      exact.Add(rule.Match);
      FExactRule.push_back(entry);
    } else if (!rule.Regex && FoldsByBytes(rule)) {
      folded.Add(rule.Match);
      FFoldedRule.push_back(entry);
    } else {
      int id = 0;
      // Ids are given only to patterns that compile, counting from 0, so the entry is stored only
      // on success to keep the table in step. If entries 4, 5 and 6 are patterns and 5 is
      // malformed, ids 0 and 1 map to 4 and 6.
      if (FFilter.Add(rule.Match, RulePatternOptions(rule), &id) == RE2::NoError) {
        FPatternRule.push_back(entry);
      }
    }
  }
  FExact = TPhraseMatcher(exact);
  FFolded = TPhraseMatcher(folded, true);
  if (FPatternRule.empty()) return;
  std::vector<std::string> atoms;
  FFilter.Compile(&atoms);
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    // An atom's position in this list is the number the filter knows it by; FAtoms is built in the
    // same order, so its phrase numbers go to the filter unchanged.
    if (!IsAscii(atoms[i])) FAlwaysAtoms.push_back(static_cast<int>(i));
  }
  if (!atoms.empty()) FAtoms = std::make_unique<TPhraseMatcher>(Lines(atoms), true);
  FFilter.AllPotentials(FAlwaysAtoms, &FIdleCandidates);
}

void TRuleMatcher::Candidates(std::string_view line, std::vector<int>& ids) const {
  // Scratch space per thread keeps this const method callable from several threads without a lock.
  thread_local std::vector<int> atoms;
  atoms.clear();
  if (FAtoms) {
    FAtoms->Scan(TPhraseMatcher::KStart, line,
                 [&](std::uint32_t atom) { atoms.push_back(static_cast<int>(atom)); });
  }
  // Most lines hold no atom: their candidates are known from the start.
  if (atoms.empty()) {
    ids.assign(FIdleCandidates.begin(), FIdleCandidates.end());
    return;
  }
  atoms.insert(atoms.end(), FAlwaysAtoms.begin(), FAlwaysAtoms.end());
  // An atom occurring twice is collected twice, and an always-found one may also be hit by the
  // scan: 5, 2, 5 plus 2 becomes 2, 5.
  std::sort(atoms.begin(), atoms.end());
  atoms.erase(std::unique(atoms.begin(), atoms.end()), atoms.end());
  FFilter.AllPotentials(atoms, &ids);
}

void TRuleMatcher::MatchWhole(std::string_view line, std::vector<std::uint32_t>& found) const {
  found.insert(found.end(), FEveryLine.begin(), FEveryLine.end());
  if (FPatternRule.empty()) return;
  thread_local std::vector<int> ids;
  ids.clear();
  Candidates(line, ids);
  for (const int id : ids) {
    if (RE2::PartialMatch(line, FFilter.GetRE2(id))) {
      found.push_back(FPatternRule[static_cast<std::size_t>(id)]);
    }
  }
}

TRuleScanner::TRuleScanner(const TRuleMatcher& matcher)
    : FMatcher(matcher), FSeenInLine(matcher.Count(), 0) {}

void TRuleScanner::BeginLine() noexcept {
  FState = {};
  FHolds = false;
  FUnreported.clear();
  // A very long line's room is given back rather than kept for every line after it.
  if (FLine.capacity() > (std::size_t{1} << 20)) {
    std::string().swap(FLine);
  } else {
    FLine.clear();
  }
  // Raising the serial forgets the last line's entries without clearing the table. When it wraps
  // to 0, old marks could equal new serials, so they are wiped and counting restarts at 1, leaving
  // 0 for "not seen".
  if (++FLineSerial == 0) {
    std::fill(FSeenInLine.begin(), FSeenInLine.end(), 0);
    FLineSerial = 1;
  }
}

void TRuleScanner::Found(std::uint32_t entry) {
  FHolds = true;
  if (FSeenInLine[entry] != FLineSerial) {
    FSeenInLine[entry] = FLineSerial;
    FUnreported.push_back(entry);
  }
}

void TRuleScanner::Feed(std::string_view bytes) {
  FState = FMatcher.ScanPlain(FState, bytes, [this](std::uint32_t entry) { Found(entry); });
  if (FMatcher.JudgesWholeLines()) FLine.append(bytes);
}

// May be called again after more bytes of the same line: whole-line entries are judged afresh over
// everything fed, while the marks in FSeenInLine outlive the clearing of FUnreported and hold back
// those already given.
void TRuleScanner::Report(std::vector<std::uint32_t>& firstFound) {
  if (FMatcher.JudgesWholeLines()) {
    FWhole.clear();
    FMatcher.MatchWhole(FLine, FWhole);
    for (const std::uint32_t entry : FWhole) Found(entry);
  }
  std::sort(FUnreported.begin(), FUnreported.end());
  firstFound.insert(firstFound.end(), FUnreported.begin(), FUnreported.end());
  FUnreported.clear();
}

}  // namespace quorv
