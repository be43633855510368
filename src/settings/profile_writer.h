#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "settings/atomic_file.h"
#include "settings/settings_result.h"

namespace quorv {

struct TProfileValue {
  std::string_view Key;
  std::string Value;
};

// `text` with each of `values` set in `section`, in order, found by the rules of
// profile_parser.h, so that reading gives back exactly these values. Nothing else changes:
// - a key that already reads as its value keeps its line as it is;
// - another existing key line keeps its place and its name's spelling and becomes
//   name=value, with the line's own line end;
// - a missing key is added after the section's last line holding more than blanks;
// - a missing section is added at the end, after a line end if the text lacks a final one;
// - a UTF-8 byte order mark at the start stays there.
// New lines end as the text's first line does (LF when it has no line end), except that a
// line added right before an LF ends in CR LF rather than a lone CR, which would join that LF
// and so swallow the empty line it ends. Every other byte is kept as it stands.
[[nodiscard]] std::string SetProfileValues(std::string_view text, std::string_view section,
                                           std::span<const TProfileValue> values);

// Sets `values` in `section` of the settings file at `iniPath` as SetProfileValues does. The
// file is replaced atomically (see ReplaceFileAtomically) and keeps its permission bits; a
// symbolic link is followed and its target replaced; a missing file is created; a file that
// already holds the values is not written. A file that starts with a UTF-16 byte order mark is
// never written into (its lines are not 8-bit text), nor is a file that the user running the
// program may not write (see ReplaceFileAtomically). False on failure, with the old file
// unchanged.
[[nodiscard]] bool WriteProfileValues(const std::string& iniPath, std::string_view section,
                                      std::span<const TProfileValue> values,
                                      const TReplaceOps& ops = TReplaceOps());

// Replaces the text of the settings file at `iniPath` by what `edit` makes of it (the empty text
// for a missing file), with the refusals and the atomic replace of WriteProfileValues. An
// error of `edit` is handed on; any other failure gives CannotWrite naming `iniPath`. The old
// file stays unchanged on failure.
[[nodiscard]] TSettingsResult<void> EditSettingsFile(
    const std::string& iniPath,
    const std::function<TSettingsResult<std::string>(std::string_view)>& edit,
    const TReplaceOps& ops = TReplaceOps());

}  // namespace quorv
