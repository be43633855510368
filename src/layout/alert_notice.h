#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <QDateTime>
#include <QLocale>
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

// A rule's alert with its matches rolled up, e.g. "disk full: 4,812 lines since 10:04:31":
// the count as `locale` groups digits, the time the alert began as hh:mm:ss.
QString RollupText(std::string_view name, std::uint64_t lines, const QDateTime& since,
                   const QLocale& locale);
// A rule's silence of `seconds`, e.g. "heartbeat: no matching line for 120 s"; `anyLine` for a
// rule that matches every line ("the log went quiet").
QString QuietText(std::string_view name, std::uint32_t seconds, bool anyLine);

}  // namespace quorv
