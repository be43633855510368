#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "follower/file_search.h"
#include "follower/needle_search.h"
#include "follower/rule_matcher.h"
#include "layout/line_cells.h"
#include "text/line_source.h"

namespace quorv {

enum class TMarkKind : std::uint8_t {
  Phrase,  // an entry of the active watch list
  Found,   // a match of the find text
};

// Bytes [From, To) of a line that hold an occurrence of a watch-list entry or a match of the
// find text.
struct TByteMark {
  std::uint64_t From = 0;
  std::uint64_t To = 0;
  TMarkKind Kind = TMarkKind::Phrase;
  std::uint32_t Rule = 0;  // a Phrase mark's entry, by its index in the watch list
  friend bool operator==(const TByteMark&, const TByteMark&) = default;
};

// A line of at most this many bytes is looked at whole for marks; a longer one only around the
// part in sight.
inline constexpr std::uint64_t KWholeMarkedLine = 64 * 1024;

// What was found to mark in one line.
struct TLineMarks {
  std::uint64_t Length = 0;  // the line's length and state they were found in
  bool Open = false;
  std::uint64_t From = 0;  // the bytes looked at: marks overlapping them are all here
  std::uint64_t To = 0;
  bool HoldsPhrase = false;      // an entry's occurrence overlaps [From, To)
  std::vector<TByteMark> Marks;  // by From
};

// What the view marks in the lines in sight: the occurrences of the active watch list's entries
// wherever they stand (TRuleMatcher::Occurrences, as the alerts match them, never across a
// line end or a NUL gap), and the find text as the lines show it (the needles of FindNeedles: a
// needle counts in lines shown in its form, at the start of a character). A line of up to
// KWholeMarkedLine bytes is looked at whole; a longer one only at the part in sight and as many
// bytes on either side as the longest plain entry or needle could reach (a pattern's matches
// are those within these bytes), so marking costs what is in sight whatever the line's
// length. What a line holds is kept until the line changes, the part in sight leaves what was
// looked at, or what is marked changes.
class TLineMarker {
public:
  // The active watch list's matcher; nullptr or one that cannot match marks none.
  void SetRules(std::shared_ptr<const TRuleMatcher> rules);
  // The find text's needles; an empty list marks none.
  void SetFound(const std::vector<TNeedle>& needles, bool ignoreAsciiCase);
  // True when nothing is marked in any line.
  [[nodiscard]] bool Empty() const noexcept { return !FRules && FNeedles.empty(); }

  // The marks of line `line` of `source`, measured by `cells`, whose part in sight is bytes
  // [shownFrom, shownTo).
  const TLineMarks& Get(const TLineSource& source, std::size_t line, const TLineCells& cells,
                        std::uint64_t shownFrom, std::uint64_t shownTo);
  // The source was replaced.
  void Clear() noexcept { FLines.clear(); }
  // Lines from `first` on are new or longer.
  void Changed(std::size_t first);
  // Forgets the lines outside [first, last].
  void Keep(std::size_t first, std::size_t last);

private:
  TLineMarks Make(const TLineSource& source, std::size_t line, const TLineCells& cells,
                  std::uint64_t shownFrom, std::uint64_t shownTo) const;
  void AddFound(std::string_view bytes, std::uint64_t base, const TLineCells& cells,
                TLineMarks& marks) const;

  std::shared_ptr<const TRuleMatcher> FRules;  // null when no entry can match
  std::vector<TNeedle> FNeedles;
  std::vector<TNeedleSearch> FSearches;  // one per needle
  std::uint64_t FReach = 0;              // bytes a mark may reach past where it starts, less one
  std::unordered_map<std::size_t, TLineMarks> FLines;
};

}  // namespace quorv
