#pragma once

namespace quorv {

// The status bar while a file loads, in UTF-8: %1 is the per cent done, %2 the bytes read and
// %3 the file's size, as the locale writes data sizes.
inline constexpr char KLoadProgressMessage[] = "Loading… %1% (%2 of %3)";

// The desktop notice of an alert: its summary, %1 the phrase and %2 the file's name; and the
// line added to its body when %1 lines matched since the last alert was seen.
inline constexpr char KAlertSummaryMessage[] = "\"%1\" in %2";
inline constexpr char KAlertCountMessage[] = "\n(%1 matches in all)";

// A rule's alert with its matches rolled up: %1 the rule's name, %2 the lines counted (one
// line, or %1 lines) and %3 the time the alert began.
inline constexpr char KRollupMessage[] = "%1: %2 since %3";
inline constexpr char KRollupOneLineMessage[] = "1 line";
inline constexpr char KRollupLinesMessage[] = "%1 lines";

// A rule's silence: %1 the rule's name, %2 the seconds without a matching line, or without any
// line for a rule that matches every line.
inline constexpr char KQuietMessage[] = "%1: no matching line for %2 s";
inline constexpr char KQuietAnyLineMessage[] = "%1: the log went quiet (no line for %2 s)";

}  // namespace quorv
