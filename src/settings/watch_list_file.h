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

// Writes `list` into the settings file at `path`: its phrases become the phrase lines of
// "watching words" and each rule is stored in its "rule NAME" section, every other byte kept.
// Writing back what ReadWatchList gave leaves the file as it was, byte for byte. The file is
// replaced atomically, with the refusals of WriteProfileValues (a read-only file, a UTF-16
// file); a missing file is created. On failure the error CannotWrite, and the file unchanged.
[[nodiscard]] TSettingsResult<void> WriteWatchList(const std::string& path, const TWatchList& list);

}  // namespace quorv
