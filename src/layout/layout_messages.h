#pragma once

namespace quorv {

// The status bar while a file loads, in UTF-8: %1 is the per cent done, %2 the bytes read and
// %3 the file's size, as the locale writes data sizes.
inline constexpr char KLoadProgressMessage[] = "Loading… %1% (%2 of %3)";

// The desktop notice of an alert: its summary, %1 the phrase and %2 the file's name; and the
// line added to its body when %1 lines matched since the last alert was seen.
inline constexpr char KAlertSummaryMessage[] = "\"%1\" in %2";
inline constexpr char KAlertCountMessage[] = "\n(%1 matches in all)";

}  // namespace quorv
