#pragma once

#include <cstddef>
#include <string_view>

#include <QString>

#include "layout/display_text.h"
#include "layout/notice.h"
#include "text/line_source.h"

namespace quorv {

// How many characters of a line an alert's notice shows at most.
inline constexpr qsizetype KNoticeLineLength = 100;

// The start of line `line` of `lines` as a notice shows it: decoded for display as `encoding`
// reads it, each run of blanks and control characters one space, trimmed, cut to
// KNoticeLineLength characters with an ellipsis when longer. Reads only the first few KiB of a
// long line. Empty when there is no such line.
QString NoticeLineText(const TLineSource& lines, std::size_t line,
                       TEncodingChoice encoding = std::nullopt);

// The notice for the alerts of one poll: the phrase of the last of `alerts` alerts and the
// file's name in the summary, the start of its line in the body.
TNotice AlertNotice(std::string_view phrase, std::string_view filePath, const QString& lineText,
                    std::size_t alerts);

}  // namespace quorv
