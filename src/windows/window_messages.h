#pragma once

namespace quorv {

// The messages of the windows, as the user reads them, in UTF-8; "%1", "%2" and "%3" stand for
// what each names.

// The main window's caption before the followed file's path: %1 is the project's version.
inline constexpr char KCaptionMessage[] = "Quorvwatch Ver.%1 - ";

// More than one file was dropped on the main window at once.
inline constexpr char KOnlyOneFileMessage[] = "I permit only one file dropped.";

// The rule dialog: why its entry cannot be taken as it stands, and what its pattern matches.
// An entry without a name is a watch phrase, which needs a text that reads back as a phrase.
inline constexpr char KPhraseNeedsTextMessage[] = "a watch phrase needs a text (or give a name)";
inline constexpr char KPhraseReadsOtherwiseMessage[] =
    "a watch phrase cannot start with ';' nor stand between '[' and ']'";
// %1 is the name another entry of the list already has.
inline constexpr char KRuleNameTakenMessage[] = "another entry is named %1";
inline constexpr char KRuleLineEndMessage[] = "a name, a pattern or a command is one line";
// %1 is the pattern library's message, %2 the character (from 1) where the fault lies.
inline constexpr char KPatternErrorMessage[] = "%1 (at character %2)";
// %1 of the %2 lines in sight match.
inline constexpr char KLinesInSightMessage[] = "lines in sight that match: %1 of %2";
// The colour button of a rule that has none (the view's own highlight).
inline constexpr char KNoColourMessage[] = "none";

// How a search went: in the find bar for a text, in the status line for a marked line.
inline constexpr char KSearchingMessage[] = "searching…";
inline constexpr char KNotFoundMessage[] = "not found";
inline constexpr char KNoMarkedLineMessage[] = "no marked line";
inline constexpr char KWrappedToTopMessage[] = "continued from the top";
inline constexpr char KWrappedToBottomMessage[] = "continued from the bottom";

// The matching-lines pane: what it lists (rules, the find text or both), its header while
// nothing is looked for, while it fills (%1 lines so far, %2 percent of the file read) and
// once full (%1 lines; each count after it as "%1: %2", a rule's name or the find text and how
// many of the lines hold it), and what a screen reader hears for the row between two runs.
inline constexpr char KMatchingRulesChoice[] = "rules";
inline constexpr char KMatchingFindTextChoice[] = "find text";
inline constexpr char KMatchingBothChoice[] = "rules and find text";
inline constexpr char KMatchingNothingMessage[] = "no rule or find text to look for";
inline constexpr char KMatchingFillingMessage[] = "%1 so far, %2 % read";
inline constexpr char KMatchingCountMessage[] = "%1: %2";
inline constexpr char KMatchingFindTextName[] = "find text";
inline constexpr char KMatchingGapName[] = "lines left out";
// The save dialog's caption for the pane's lines.
inline constexpr char KSaveMatchingCaption[] = "Save Matching Lines As";
// Saving the pane's lines failed: %1 is the file's path, %2 the system's reason.
inline constexpr char KMatchingSaveFailedMessage[] = "The lines could not be saved in %1: %2";

// The status line's state of the follower (a failure shows the follower's own message).
inline constexpr char KNoFileMessage[] = "no file";
inline constexpr char KWaitingMessage[] = "waiting for the file to exist";
inline constexpr char KFollowingMessage[] = "following";
inline constexpr char KStoppedMessage[] = "stopped";

// A noun after a count in the status line, as the count needs it.
struct TCountNoun {
  const char* One;
  const char* Many;
};
inline constexpr TCountNoun KNewLinesBelowNoun{"new line below", "new lines below"};
inline constexpr TCountNoun KLinesNoun{"line", "lines"};
inline constexpr TCountNoun KPhrasesNoun{"phrase", "phrases"};
inline constexpr TCountNoun KRulesNoun{"rule", "rules"};
inline constexpr TCountNoun KMatchingLinesNoun{"matching line", "matching lines"};

// The status line while the view does not follow the end: with nothing new below it, and
// with %1 the new lines counted below it.
inline constexpr char KPausedMessage[] = "paused";
inline constexpr char KPausedBelowMessage[] = "paused: %1";

// The status line's watch list: empty, and with %1 its phrases counted.
inline constexpr char KWatchingOffMessage[] = "watching off";
inline constexpr char KWatchingMessage[] = "watching %1";
// Told after it while a rule watches for silence: %1 is the nearest time one is due.
inline constexpr char KQuietCheckMessage[] = "quiet check %1";

// A rule's command went wrong, in the status line: "%1: %2" names the rule and tells what
// happened; it could not start (%1 the system's reason), ended with status %1, or crashed.
inline constexpr char KRuleStatusMessage[] = "%1: %2";
inline constexpr char KCommandNotStartedMessage[] = "the command could not start (%1)";
inline constexpr char KCommandExitMessage[] = "the command failed (exit %1)";
inline constexpr char KCommandCrashedMessage[] = "the command crashed";

// Told after the state while the file system does not tell of the followed file's changes and
// only the once-a-second look finds them.
inline constexpr char KLookingOnceASecondMessage[] = "looking once a second";

}  // namespace quorv
