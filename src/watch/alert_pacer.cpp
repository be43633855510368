/*
 * Sorts matches into alerts that start, alerts that go on and silences that are renewed, using
 * only the times handed in. SetList and SetFollowing arm the silence deadlines, Matched pushes
 * them back, Due consumes those that have passed, and NextDeadline reads the nearest, so a caller
 * can wait for it and then call Due.
 */
#include "watch/alert_pacer.h"

namespace quorv {

void TAlertPacer::SetList(const TWatchList& list, TPaceTime now) {
  FEntries.assign(list.size(), {});
  for (std::size_t i = 0; i < list.size(); ++i) {
    FEntries[i].Rollup = std::chrono::seconds(list[i].Rollup);
    FEntries[i].Quiet = std::chrono::seconds(list[i].Quiet);
    if (FFollowing && list[i].Quiet > 0) FEntries[i].QuietDue = now + FEntries[i].Quiet;
  }
}

void TAlertPacer::SetFollowing(bool following, TPaceTime now) {
  if (following == FFollowing) return;
  FFollowing = following;
  for (TEntry& entry : FEntries) {
    entry.QuietDue.reset();
    if (following && entry.Quiet.count() > 0) entry.QuietDue = now + entry.Quiet;
  }
}

TPacedMatch TAlertPacer::Matched(std::size_t rule, TPaceTime now) {
  if (rule >= FEntries.size()) return {};
  TEntry& entry = FEntries[rule];
  // Quiet takes precedence: an entry that has it never reaches the Rollup counting below.
  if (entry.Quiet.count() > 0) {
    if (FFollowing) entry.QuietDue = now + entry.Quiet;
    return {TPacedMatch::TKind::Silent, 0, now};
  }
  // The span runs from the alert's start and joining matches do not extend it: with Rollup 10 and
  // a start at 0 s, a match at 9.999 s joins and one at 10 s starts anew.
  if (entry.Count > 0 && entry.Rollup.count() > 0 && now < entry.Since + entry.Rollup) {
    return {TPacedMatch::TKind::Joins, ++entry.Count, entry.Since};
  }
  entry.Count = 1;
  entry.Since = now;
  return {TPacedMatch::TKind::Starts, 1, now};
}

std::vector<std::size_t> TAlertPacer::Due(TPaceTime now) {
  std::vector<std::size_t> due;
  for (std::size_t i = 0; i < FEntries.size(); ++i) {
    std::optional<TPaceTime>& deadline = FEntries[i].QuietDue;
    if (deadline && *deadline <= now) {
      // Left empty until the next match or restart, so the same silence is not returned twice.
      deadline.reset();
      due.push_back(i);
    }
  }
  return due;
}

std::optional<TQuietDeadline> TAlertPacer::NextDeadline() const {
  std::optional<TQuietDeadline> next;
  for (std::size_t i = 0; i < FEntries.size(); ++i) {
    const std::optional<TPaceTime>& deadline = FEntries[i].QuietDue;
    if (deadline && (!next || *deadline < next->When)) next = TQuietDeadline{i, *deadline};
  }
  return next;
}

}  // namespace quorv
