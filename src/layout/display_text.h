#pragma once

#include <QString>

#include <string_view>

#include "chars/encoding.h"
#include "chars/shown_chars.h"

namespace quorv {

// Decodes `bytes`, characters of `encoding` as CharAt (codecs.h) reads them one after the other
// (ShownCharLength: an incomplete character at the end shows as U+FFFD a byte), at `out`, which
// must have room for bytes.size() code units; returns the end of what was written. Never writes
// more code units than there are bytes.
[[nodiscard]] QChar* DecodeAs(TEncoding encoding, std::string_view bytes, QChar* out);

// Decodes the shown bytes of one line (FormOf) for display. The program's own texts (file
// names, messages, phrases) are always read Automatic.
[[nodiscard]] QString DecodeForDisplay(std::string_view line, bool open = false,
                                       TEncodingChoice choice = std::nullopt);

}  // namespace quorv
