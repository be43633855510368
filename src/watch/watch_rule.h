#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "text/line_buffer.h"

namespace quorv {

// What a match of a rule does beyond marking and counting its line.
enum class TAlertKind {
  Window,  // the watch-words window comes up, with the notification and the attention request
  Notify,  // the notification and the attention request; no window is raised
  Mark,    // nothing beyond the mark and the count
};

// One entry of the watch list: a phrase of the "watching words" section (Name empty, every
// option at its default: plain, case-sensitive, the window raised) or a rule of a
// "rule NAME" section.
struct TWatchRule {
  std::string Name;   // empty: a watch phrase
  std::string Match;  // the phrase's bytes, or the pattern; empty: every line
  bool Regex = false;
  bool MatchCase = true;
  std::optional<std::uint32_t> Colour;  // 0xRRGGBB; nullopt: the palette's highlight
  TAlertKind Alert = TAlertKind::Window;
  bool Sound = false;
  std::string Command;       // a program and its arguments; empty: none
  std::uint32_t Rollup = 0;  // seconds; 0: each check's matches alert on their own
  std::uint32_t Quiet = 0;   // seconds; > 0: the rule alerts on silence, not on its matches

  [[nodiscard]] bool IsPhrase() const noexcept { return Name.empty(); }
  bool operator==(const TWatchRule&) const = default;
};

// The active watch list: an alert names its entry by its index here.
using TWatchList = std::vector<TWatchRule>;

// A phrase of the "watching words" section as a watch-list entry.
[[nodiscard]] TWatchRule PhraseRule(std::string phrase);
// Each line of `phrases` as a phrase entry, in order.
[[nodiscard]] TWatchList PhraseList(const TLineBuffer& phrases);
// How `rule` is named to the user: a rule by its name, a phrase by its text.
[[nodiscard]] const std::string& ShownName(const TWatchRule& rule) noexcept;

}  // namespace quorv
