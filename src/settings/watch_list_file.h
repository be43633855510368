#pragma once

#include <string>
#include <vector>

#include "settings/settings_result.h"
#include "watch/watch_rule.h"

namespace quorv {

// A rule of the settings file that was not loaded, and why.
struct TRuleProblem {
  std::string Rule;     // the rule's name as written (empty for a section without one)
  std::string Key;      // the key whose value is at fault; empty when the section as a whole is
  std::string Message;  // the whole text to show the user
  bool operator==(const TRuleProblem&) const = default;
};

// The watch list of a settings file, with the rules it skipped.
struct TWatchListRead {
  TWatchList List;
  std::vector<TRuleProblem> Problems;  // in file order
};

// The watch list of the settings file at `path`: the phrases of "watching words", exactly as
// ReadWatchPhrases reads them, then the rules of the "rule NAME" sections in file order. A
// section with an empty or repeated NAME, a known key with a bad value, or a Command in a file
// that others may change (see OthersMayChangeFile) is reported in Problems and skipped; the
// other rules load. An empty path, a missing file or a directory gives an empty list; a file
// that cannot be read gives the error CannotOpen naming `path`.
[[nodiscard]] TSettingsResult<TWatchListRead> ReadWatchList(const std::string& path);

// Writes `list` (its phrases first, then its rules) into the settings file at `path`, so that
// ReadWatchList gives it back, keeping every other byte; writing back what ReadWatchList gave
// leaves the file as it was, byte for byte.
// - Phrases: the phrase lines of "watching words" become the list's phrases; lines that both
//   start and end alike stay, the ones between are replaced in turn, left-over old ones go,
//   left-over new ones follow the last phrase line kept. Comments and empty lines stay. A
//   missing section is added at the end.
// - A rule with a section (the first of its name, spelt alike) keeps it: a key whose value
//   already reads as the rule's stays as written; another known key gets the rule's value in
//   place, keeping the key's spelling and an inline comment; a missing key whose value is not
//   the default is added after the section's last line that is no comment. A key set back to
//   its default stays written, with the default value.
// - The section of a rule that loads from the file but is not in the list goes (with later
//   sections of its name), up to the comments before the next section. A renamed rule is a
//   new one. Sections that do not load (a bad value, a refused Command, no name) stay.
// - A new rule's section, holding the keys not at their defaults, follows the section of the
//   rule before it in the list; with none before it, it precedes the first section the list
//   holds, or ends the file.
// Added lines end as the file's first line does (LF when it has none). An entry that the file
// cannot hold so that it reads back alike (a phrase that reads as a comment or a header or is
// empty, a line end or an edge blank in a value, a name used twice, a bad pattern or Command, a
// phrase after a rule) gives CannotWrite with KCannotStoreMessage naming it; any other failure
// CannotWrite naming `path`. The file is replaced atomically, with the refusals of
// EditSettingsFile (a read-only file, a UTF-16 file); a missing file is created. On failure
// the file is unchanged.
[[nodiscard]] TSettingsResult<void> WriteWatchList(const std::string& path, const TWatchList& list);

}  // namespace quorv
