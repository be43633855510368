#pragma once

#include <QString>

#include <string_view>

namespace quorv {

// Decodes one line's bytes for display: as UTF-8 when the bytes are valid UTF-8, otherwise as
// CP932 (Shift-JIS with the Windows extensions). In CP932 text, a byte that starts no
// character, a lead byte without a valid trail and a pair that CP932 leaves undefined each show
// as U+FFFD, so no byte vanishes without a mark. The result never holds more UTF-16 code units
// than `bytes` holds bytes.
[[nodiscard]] QString DecodeForDisplay(std::string_view bytes);

// The same decoding written at `out`, which must have room for bytes.size() code units; returns
// the end of what was written.
[[nodiscard]] QChar* DecodeForDisplay(std::string_view bytes, QChar* out);

}  // namespace quorv
