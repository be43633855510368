#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/profile_parser.h"
#include "settings/settings_result.h"
#include "text/line_buffer.h"

namespace quorv {

// The lines of the first section "watching words" (name compared without regard to ASCII
// letter case, blanks counting) of the settings file at `path`, each line whole and raw, in
// file order. The file is split into lines as a line buffer splits, after a UTF-8 byte order
// mark at its start, if any; empty lines and lines
// whose first byte is ';' are skipped; a line whose first byte is '[' and last byte is ']'
// starts a section named by the bytes between, untrimmed; every other line, with '=' or not,
// belongs to the current section. An empty path, a missing file or a directory gives no
// phrases and no error; a file that cannot be read (a FIFO, socket or device among them,
// never waited on) gives the error CannotOpen naming `path`.
[[nodiscard]] TSettingsResult<TLineBuffer> ReadWatchPhrases(const std::string& path);

// Where the phrases of ReadWatchPhrases stand in the settings text `text`.
struct TPhraseSection {
  std::optional<TTextLine> Header;  // the section's header line; nullopt when there is none
  std::vector<TTextLine> Phrases;   // each phrase's line, in order
};
[[nodiscard]] TPhraseSection FindPhraseSection(std::string_view text);

}  // namespace quorv
