#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "watch/watch_rule.h"

namespace quorv {

// A moment on the caller's clock, to the millisecond.
using TPaceTime = std::chrono::sys_time<std::chrono::milliseconds>;

// What a match of an entry does to its alert.
struct TPacedMatch {
  enum class TKind {
    Starts,  // an alert begins with this match
    Joins,   // the match is rolled up into the entry's alert under way
    Silent,  // a Quiet entry's match: it ends or renews a silence and never alerts itself
  };
  TKind Kind = TKind::Starts;
  std::uint64_t Count = 1;  // the matches the alert holds, this one included
  TPaceTime Since{};        // when the alert began
  bool operator==(const TPacedMatch&) const = default;
};

// When a Quiet entry's silence is due to be told, and which entry that is.
struct TQuietDeadline {
  std::size_t Rule = 0;
  TPaceTime When{};
  bool operator==(const TQuietDeadline&) const = default;
};

// Paces the alerts of the active watch list over time, on times the caller gives (never
// earlier than a time given before). An entry with Rollup = N rolls the matches that come
// within N seconds of its alert's start into that alert; Rollup = 0 makes every match an alert.
// An entry with Quiet = N alerts, through Due, when no match of it came for N seconds while a
// file was followed: once per silence; its clock starts when following begins, when the list
// is set while following, and again at each of its matches. Indexes are those of the list; an
// index outside it is ignored.
class TAlertPacer {
public:
  // Paces `list` from now on: every alert under way and every silence is forgotten.
  void SetList(const TWatchList& list, TPaceTime now);
  // A file is followed from `now` on, or no longer: the Quiet clocks start afresh, or stop.
  // Telling the state it is already in changes nothing.
  void SetFollowing(bool following, TPaceTime now);
  // A new line of the followed file matched entry `rule`.
  TPacedMatch Matched(std::size_t rule, TPaceTime now);
  // The Quiet entries whose silence is due at `now`, in list order; each is told once per
  // silence.
  [[nodiscard]] std::vector<std::size_t> Due(TPaceTime now);
  // The nearest silence yet to be told; nullopt when none runs (nothing followed, no Quiet
  // entry, or every silence told).
  [[nodiscard]] std::optional<TQuietDeadline> NextDeadline() const;

private:
  struct TEntry {
    std::chrono::seconds Rollup{0};
    std::chrono::seconds Quiet{0};
    std::uint64_t Count = 0;            // the matches of the alert under way; 0: none
    TPaceTime Since{};                  // when that alert began
    std::optional<TPaceTime> QuietDue;  // the running silence's deadline
  };
  std::vector<TEntry> FEntries;
  bool FFollowing = false;
};

}  // namespace quorv
