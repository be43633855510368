#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "follower/file_search.h"
#include "follower/needle_search.h"
#include "follower/phrase_matcher.h"
#include "layout/line_cells.h"
#include "text/line_source.h"

namespace quorv {

enum class TMarkKind : std::uint8_t {
  Phrase,  // an active watch phrase
  Found,   // a match of the find text
};

// Bytes [From, To) of a line that hold a watch phrase or a match of the find text.
struct TByteMark {
  std::uint64_t From = 0;
  std::uint64_t To = 0;
  TMarkKind Kind = TMarkKind::Phrase;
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
  bool HoldsPhrase = false;      // a phrase overlaps [From, To)
  std::vector<TByteMark> Marks;  // by From
};

// What the view marks in the lines in sight: the active watch phrases, byte for byte wherever
// they stand (as the alerts match them, never across a line end or a NUL gap), and the find
// text as the lines show it (the needles of FindNeedles: a needle counts in lines shown in its
// form, at the start of a character). A line of up to KWholeMarkedLine bytes is looked at
// whole; a longer one only at the part in sight and as many bytes on either side as the
// longest phrase or needle could reach, so marking costs what is in sight whatever the line's
// length. What a line holds is kept until the line changes, the part in sight leaves what was
// looked at, or what is marked changes.
class TLineMarker {
public:
  // The active phrases; nullptr or an empty list marks none.
  void SetPhrases(std::shared_ptr<const TPhraseMatcher> phrases);
  // The find text's needles; an empty list marks none.
  void SetFound(const std::vector<TNeedle>& needles, bool ignoreAsciiCase);
  // True when nothing is marked in any line.
  [[nodiscard]] bool Empty() const noexcept { return !FPhrases && FNeedles.empty(); }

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

  std::shared_ptr<const TPhraseMatcher> FPhrases;  // null when no phrase can match
  std::vector<TNeedle> FNeedles;
  std::vector<TNeedleSearch> FSearches;  // one per needle
  std::uint64_t FReach = 0;              // bytes a mark may reach past where it starts, less one
  std::unordered_map<std::size_t, TLineMarks> FLines;
};

}  // namespace quorv
