#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "follower/file_search.h"
#include "layout/display_text.h"

namespace quorv {

// The CP932 bytes of `text` as the view's CP932 decoding reads them back, each character by
// its first code (the JIS rows and NEC's special characters before IBM's extensions, those
// before NEC's selection of them); nullopt when a character has no CP932 code.
std::optional<std::string> EncodeCp932(const QString& text);

// The bytes of `text` in `encoding` that the view reads back as exactly `text`; nullopt when
// the encoding has none (a character it lacks, U+FFFD, or no converter here).
std::optional<std::string> EncodeAs(TEncoding encoding, const QString& text);

// What find looks for to find `text` as the view shows lines. Automatic: its UTF-8 bytes for
// lines shown as UTF-8 and its CP932 bytes for lines shown as CP932, one needle when they are
// the same (ASCII). A chosen encoding: its bytes in that encoding, a Chosen needle, none when
// the encoding cannot hold it. Empty for an empty text.
std::vector<TNeedle> FindNeedles(const QString& text, TEncodingChoice choice = std::nullopt);

// The test for where a character of `encoding` starts that find's Chosen needles need
// (TFindRequest::StartsChar); null for the encodings whose every byte starts a character.
std::function<bool(std::string_view line, std::size_t at)> CharStartTest(TEncoding encoding);

}  // namespace quorv
