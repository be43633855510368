#pragma once

#include <QChar>

#include <string_view>

namespace quorv {

// Decodes `pairs`, a run of whole double-byte CP932 characters (each a lead byte followed by
// a valid trail byte), written at `out`: a pair that CP932 leaves undefined becomes U+FFFD.
// Returns the end of what was written, at most pairs.size() code units past `out`. The
// system's converter does the work: Qt's ICU decoder (cp932_pairs_icu.cpp), or on Windows,
// whose Qt has no ICU, MultiByteToWideChar (cp932_pairs_win32.cpp).
QChar* DecodeCp932Pairs(std::string_view pairs, QChar* out);

}  // namespace quorv
