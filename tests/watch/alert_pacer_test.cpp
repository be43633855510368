// Rolled-up alerts and noticed silences, on a clock the test sets.
#include "watch/alert_pacer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorv {
namespace {

using TKind = TPacedMatch::TKind;

TPaceTime At(double seconds) {
  return TPaceTime(std::chrono::milliseconds(static_cast<long long>(seconds * 1000)));
}

TWatchRule Rule(std::uint32_t rollup, std::uint32_t quiet) {
  TWatchRule rule;
  rule.Name = "r";
  rule.Match = "x";
  rule.Rollup = rollup;
  rule.Quiet = quiet;
  return rule;
}

// Entries: 0 a phrase (every match alerts), 1 Rollup=60, 2 Rollup=5.
TEST(AlertPacerTest, MatchesStartOrJoinTheirEntrysAlert) {
  TAlertPacer pacer;
  pacer.SetList({PhraseRule("ERROR"), Rule(60, 0), Rule(5, 0)}, At(0));
  const struct {
    double At;
    std::size_t Rule;
    TPacedMatch Expected;
  } steps[] = {
      {10, 0, {TKind::Starts, 1, At(10)}},
      {10, 0, {TKind::Starts, 1, At(10)}},     // Rollup=0: each match its own alert
      {10, 1, {TKind::Starts, 1, At(10)}},     // the first match alerts at once
      {10, 1, {TKind::Joins, 2, At(10)}},      // the same check
      {69.999, 1, {TKind::Joins, 3, At(10)}},  // within 60 s of the alert's start
      {70, 1, {TKind::Starts, 1, At(70)}},     // the window has passed: a new alert
      {71, 1, {TKind::Joins, 2, At(70)}},
      {71, 2, {TKind::Starts, 1, At(71)}},  // entries are paced apart
      {75.999, 2, {TKind::Joins, 2, At(71)}},
      {76, 2, {TKind::Starts, 1, At(76)}},
      {79, 2, {TKind::Joins, 2, At(76)}},
      {79, 9, {TKind::Starts, 1, At(0)}},  // no such entry: an alert of its own, unpaced
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << "at " << step.At << " entry " << step.Rule);
    const TPacedMatch paced = pacer.Matched(step.Rule, At(step.At));
    EXPECT_EQ(paced.Kind, step.Expected.Kind);
    EXPECT_EQ(paced.Count, step.Expected.Count);
    EXPECT_EQ(paced.Since, step.Expected.Since);
  }
}

// A storm of matches within the window makes one alert whose count holds them all; setting
// the list again forgets the alert under way.
TEST(AlertPacerTest, AStormIsOneAlertUntilTheListIsSetAgain) {
  TAlertPacer pacer;
  const TWatchList list{Rule(60, 0)};
  pacer.SetList(list, At(0));
  std::size_t started = 0;
  TPacedMatch last;
  for (int i = 0; i < 1000; ++i) {
    last = pacer.Matched(0, At(1 + i * 0.05));
    if (last.Kind == TKind::Starts) ++started;
  }
  EXPECT_EQ(started, 1u);
  EXPECT_EQ(last, (TPacedMatch{TKind::Joins, 1000, At(1)}));
  pacer.SetList(list, At(52));
  EXPECT_EQ(pacer.Matched(0, At(52)), (TPacedMatch{TKind::Starts, 1, At(52)}));
}

// Entries: 0 Quiet=120, 1 Quiet=30, 2 a phrase. One step a row: an action at a time, then what
// is due then and the nearest deadline after it.
TEST(AlertPacerTest, SilencesAreToldOncePerSilenceWhileFollowing) {
  enum TAction { Follow, Unfollow, Match0, Match1, MatchPhrase, SetList, Look };
  const struct {
    double At;
    TAction Action;
    std::vector<std::size_t> Due;
    std::optional<TQuietDeadline> Next;
  } steps[] = {
      {0, SetList, {}, std::nullopt},  // not followed: no clock runs
      {5, Match0, {}, std::nullopt},   // a match while not followed starts nothing
      {500, Look, {}, std::nullopt},
      {1000, Follow, {}, TQuietDeadline{1, At(1030)}},
      {1000, Follow, {}, TQuietDeadline{1, At(1030)}},  // already following: clocks go on
      {1029, Match1, {}, TQuietDeadline{1, At(1059)}},  // a match renews its silence
      {1059, Look, {1}, TQuietDeadline{0, At(1120)}},   // due at its deadline, told once
      {1100, Look, {}, TQuietDeadline{0, At(1120)}},
      {1110, MatchPhrase, {}, TQuietDeadline{0, At(1120)}},  // other entries' matches count not
      {1200, Look, {0}, std::nullopt},                       // both silences told: nothing runs
      {5000, Look, {}, std::nullopt},
      {5001, Match1, {}, TQuietDeadline{1, At(5031)}},  // the next match ends the silence
      {5010, Unfollow, {}, std::nullopt},
      {6000, Look, {}, std::nullopt},                    // no silence while not followed
      {6001, Follow, {}, TQuietDeadline{1, At(6031)}},   // following again: clocks start afresh
      {6002, SetList, {}, TQuietDeadline{1, At(6032)}},  // so does a list set while following
      {7000, Look, {0, 1}, std::nullopt},
  };
  const TWatchList list{Rule(0, 120), Rule(0, 30), PhraseRule("x")};
  TAlertPacer pacer;
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << "at " << step.At << " action " << step.Action);
    const TPaceTime now = At(step.At);
    switch (step.Action) {
      case Follow:
        pacer.SetFollowing(true, now);
        break;
      case Unfollow:
        pacer.SetFollowing(false, now);
        break;
      case Match0:
        EXPECT_EQ(pacer.Matched(0, now).Kind, TKind::Silent);
        break;
      case Match1:
        EXPECT_EQ(pacer.Matched(1, now).Kind, TKind::Silent);
        break;
      case MatchPhrase:
        EXPECT_EQ(pacer.Matched(2, now).Kind, TKind::Starts);
        break;
      case SetList:
        pacer.SetList(list, now);
        break;
      case Look:
        break;
    }
    EXPECT_EQ(pacer.Due(now), step.Due);
    EXPECT_EQ(pacer.NextDeadline(), step.Next);
  }
}

}  // namespace
}  // namespace quorv
