#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "follower/file_search.h"

namespace quorv {

// The CP932 bytes of `text` as the view's CP932 decoding reads them back, each character by
// its first code (the JIS rows and NEC's special characters before IBM's extensions, those
// before NEC's selection of them); nullopt when a character has no CP932 code.
std::optional<std::string> EncodeCp932(const QString& text);

// What find looks for to find `text` as the view shows lines: its UTF-8 bytes for lines shown
// as UTF-8 and its CP932 bytes for lines shown as CP932, one needle when they are the same
// (ASCII). Empty for an empty text.
std::vector<TNeedle> FindNeedles(const QString& text);

}  // namespace quorv
