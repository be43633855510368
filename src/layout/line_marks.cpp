/*
 * Finds the byte ranges to highlight in a line and keeps them per line number. Get answers from
 * the kept marks while length, open state and looked-at range still fit, and otherwise has Make
 * read the bytes once, collect phrase marks, add find matches and sort them. Setting rules or
 * needles drops all kept marks. The cache does not know which source it was filled from, so Clear
 * must be called when that changes.
 */
#include "layout/line_marks.h"

#include <algorithm>
#include <utility>

#include "chars/shown_chars.h"
#include "layout/line_profile.h"

namespace quorv {

void TLineMarker::SetRules(std::shared_ptr<const TRuleMatcher> rules) {
  FRules = rules && !rules->Empty() ? std::move(rules) : nullptr;
  FReach = 0;
  // A match that overlaps a range by one byte reaches its length less one beyond it. The test for
  // zero keeps the unsigned subtraction from wrapping.
  if (FRules && FRules->LongestPlain() > 0) FReach = FRules->LongestPlain() - 1;
  for (const TNeedleSearch& search : FSearches) FReach = std::max(FReach, search.Size() - 1);
  FLines.clear();
}

void TLineMarker::SetFound(const std::vector<TNeedle>& needles, bool ignoreAsciiCase) {
  FNeedles.clear();
  FSearches.clear();
  for (const TNeedle& needle : needles) {
    // An empty needle would make Size() - 1 wrap in SetRules. Skipping it in both lists keeps them
    // parallel, as AddFound pairs them by index.
    if (needle.Bytes.empty()) continue;
    FNeedles.push_back(needle);
    FSearches.emplace_back(needle.Bytes, ignoreAsciiCase);
  }
  // Called last because it works out FReach from the new searches and clears the kept marks; the
  // rules stay the same.
  SetRules(std::move(FRules));
}

// The reference points into the cache: it holds until the line's entry is replaced or dropped.
const TLineMarks& TLineMarker::Get(const TLineSource& source, std::size_t line,
                                   const TLineCells& cells, std::uint64_t shownFrom,
                                   std::uint64_t shownTo) {
  const std::uint64_t length = source.LineLength(line);
  const bool open = IsOpenLine(source, line);
  const auto found = FLines.find(line);
  if (found != FLines.end()) {
    const TLineMarks& kept = found->second;
    if (kept.Length == length && kept.Open == open &&
        (length <= KWholeMarkedLine || (kept.From <= shownFrom && shownTo <= kept.To))) {
      return kept;
    }
  }
  return FLines[line] = Make(source, line, cells, shownFrom, shownTo);
}

void TLineMarker::Changed(std::size_t first) {
  std::erase_if(FLines, [first](const auto& item) { return item.first >= first; });
}

void TLineMarker::Keep(std::size_t first, std::size_t last) {
  std::erase_if(FLines, [=](const auto& item) { return item.first < first || item.first > last; });
}

TLineMarks TLineMarker::Make(const TLineSource& source, std::size_t line, const TLineCells& cells,
                             std::uint64_t shownFrom, std::uint64_t shownTo) const {
  TLineMarks marks;
  marks.Length = source.LineLength(line);
  marks.Open = IsOpenLine(source, line);
  const bool whole = marks.Length <= KWholeMarkedLine;
  marks.From = whole ? 0 : shownFrom;
  marks.To = whole ? marks.Length : shownTo;
  // Length, state and range are already set, so this empty result can be kept like any other.
  if (Empty()) return marks;

  // With a longest needle of 5 bytes FReach is 4: for a part from 100 to 200, reading runs from 96
  // to 204, which holds a match at 96 that covers byte 100 and one at 199.
  std::uint64_t readFrom = marks.From - std::min(marks.From, FReach);
  // CP932 characters are told apart from the start of one; asked before reading, since a read
  // is valid only until the next.
  if (!FNeedles.empty() && cells.Profile().Encoding == TEncoding::Cp932) {
    readFrom = cells.AtByte(readFrom).Byte;
  }
  const std::uint64_t readTo = std::min(marks.Length, marks.To + FReach);
  if (readFrom >= readTo) return marks;
  const std::string_view bytes =
      source.LineBytes(line, readFrom, static_cast<std::size_t>(readTo - readFrom));
  const auto overlaps = [&](std::uint64_t from, std::uint64_t to) {
    return to > marks.From && from < marks.To;
  };

  if (FRules) {
    // Offsets are relative to the bytes read, so readFrom is added. Occurrences wholly in the
    // margins are dropped and do not set HoldsPhrase.
    FRules->Occurrences(bytes, [&](std::uint32_t rule, std::size_t begin, std::size_t end) {
      const std::uint64_t from = readFrom + begin;
      const std::uint64_t to = readFrom + end;
      if (!overlaps(from, to)) return;
      marks.HoldsPhrase = true;
      marks.Marks.push_back({from, to, TMarkKind::Phrase, rule});
    });
  }
  // `bytes` is still the source's view here, so AddFound takes only the profile from `cells` and
  // starts no new read.
  AddFound(bytes, readFrom, cells, marks);
  // Being stable, the sort keeps a phrase before a find match that starts at the same byte.
  std::stable_sort(marks.Marks.begin(), marks.Marks.end(),
                   [](const TByteMark& a, const TByteMark& b) { return a.From < b.From; });
  return marks;
}

void TLineMarker::AddFound(std::string_view bytes, std::uint64_t base, const TLineCells& cells,
                           TLineMarks& marks) const {
  if (FNeedles.empty()) return;
  const TLineProfile& profile = cells.Profile();
  const bool utf8 = profile.Encoding == TEncoding::Utf8;
  const std::vector<bool> starts =
      utf8 ? std::vector<bool>() : ShownCharStarts(profile.Encoding, bytes);
  for (std::size_t k = 0; k < FNeedles.size(); ++k) {
    // Chosen needles count in lines read in the chosen encoding, the others in Automatic lines
    // shown in their form.
    const TNeedleForm form = FNeedles[k].Form;
    if ((form == TNeedleForm::Chosen) != profile.Chosen) continue;
    if (form == (utf8 ? TNeedleForm::Cp932 : TNeedleForm::Utf8)) continue;
    const TNeedleSearch& search = FSearches[k];
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t hit = search.FindFirst(bytes.substr(at));
      if (hit == TNeedleSearch::npos) break;
      const std::size_t start = at + hit;
      // Moving on by one byte finds overlapping matches too: "aa" in "aaa" gives marks at 0 and 1.
      at = start + 1;
      // A trail byte can look like ASCII: CP932 "ソ" is 83 5C, and its second byte must not match a
      // backslash. UTF-8 needs no such test, as no character's bytes occur inside another.
      if (!utf8 && !starts[start]) continue;
      const std::uint64_t from = base + start;
      const std::uint64_t to = from + search.Size();
      if (to > marks.From && from < marks.To) marks.Marks.push_back({from, to, TMarkKind::Found});
    }
  }
}

}  // namespace quorv
