/*
 * Checks reading a watch list from a settings file and writing it back. Phrases are the lines of
 * "[watching words]" and rules are "[rule name]" sections. Most tests write a text, call
 * ReadWatchList or WriteWatchList, and compare the list, the reported problems and the exact
 * bytes. A rule with a bad value is left out of the list and reported, yet a later write leaves
 * its section alone. The last group, for POSIX systems, checks that a rule with a command loads
 * only while other users cannot change the file or its folder.
 */
#include "settings/watch_list_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "settings_result_of.h"
#include "temp_dir.h"
#include "watch/rule_pattern.h"

namespace quorv {

// Printed by GoogleTest when a comparison fails.
void PrintTo(const TWatchRule& rule, std::ostream* out) {
  *out << "{'" << rule.Name << "' Match='" << rule.Match << "' Regex=" << rule.Regex
       << " MatchCase=" << rule.MatchCase
       << " Colour=" << (rule.Colour ? std::to_string(*rule.Colour) : "none")
       << " Alert=" << static_cast<int>(rule.Alert) << " Sound=" << rule.Sound << " Command='"
       << rule.Command << "' Rollup=" << rule.Rollup << " Quiet=" << rule.Quiet << "}";
}

// Stands outside the unnamed namespace below on purpose: argument-dependent lookup, by which
// GoogleTest finds it, would not see it in there.
void PrintTo(const TRuleProblem& problem, std::ostream* out) {
  *out << "{'" << problem.Rule << "' " << problem.Key << ": " << problem.Message << "}";
}

namespace {

using namespace std::string_literals;

// The other fields keep their defaults, so comparing with such a rule also checks that keys absent
// from the file read as defaults.
TWatchRule Rule(std::string name, std::string match) {
  TWatchRule rule;
  rule.Name = std::move(name);
  rule.Match = std::move(match);
  return rule;
}

// The list and problems of the file `text`, which must read.
TWatchListRead ReadText(const TTempDir& dir, std::string_view text) {
  // The text replaces quorv.ini in the folder before it is read, so a call in the middle of a test
  // overwrites what was there.
  const TSettingsResult<TWatchListRead> read = ReadWatchList(dir.Write("quorv.ini", text));
  EXPECT_EQ(ErrorText(read), std::nullopt);
  // A read that failed is already recorded as a test failure; the empty list lets the caller carry
  // on without taking a value from a failed result.
  return read ? read.Value() : TWatchListRead();
}

// A settings file edited by hand: a byte order mark, CR LF, phrases among comments, rules with
// keys in other letter case, blanks around '=', inline comments, an unknown key, a ';' inside a
// pattern and a command, a comment before a section, and no line end at the very end.
constexpr std::string_view KHandWritten =
    "\xEF\xBB\xBF; Quorvwatch\r\n"
    "[env]\r\n"
    "Top=5\r\n"
    "\r\n"
    "[watching words]\r\n"
    "ERROR\r\n"
    "; not watched\r\n"
    "  warn\r\n"
    "\r\n"
    "[rule disk full]\r\n"
    "; storage\r\n"
    "match = disk (full|quota exceeded)\r\n"
    "Regex=1          ; 0 (default): Match is plain text\r\n"
    "MatchCase=0\r\n"
    "colour=#D04040   ; red\r\n"
    "Alert=Notify\r\n"
    "SOUND=1\r\n"
    "Command=/usr/local/bin/page-oncall --team \"storage ops\" ; paged\r\n"
    "Rollup=60\r\n"
    "Owner=ops        ; kept, not read\r\n"
    "\r\n"
    "; the log goes quiet\r\n"
    "[Rule  quiet ]\r\n"
    "Match=\r\n"
    "Quiet=300\r\n"
    "[rule plain]\r\n"
    "Match=a;b ; c";

// What KHandWritten must read as. Inline comments are cut from Regex, Colour and the like, but
// Match and Command keep everything: "; paged" stays in the command and "a;b ; c" is the whole
// pattern. Phrases keep their leading blanks, as "  warn" does, while the blanks around a rule's
// name go, so "[Rule  quiet ]" is "quiet".
TWatchList HandWrittenList() {
  TWatchRule disk = Rule("disk full", "disk (full|quota exceeded)");
  disk.Regex = true;
  disk.MatchCase = false;
  disk.Colour = 0xD04040;
  disk.Alert = TAlertKind::Notify;
  disk.Sound = true;
  disk.Command = "/usr/local/bin/page-oncall --team \"storage ops\" ; paged";
  disk.Rollup = 60;
  TWatchRule quiet = Rule("quiet", "");
  quiet.Quiet = 300;
  return {PhraseRule("ERROR"), PhraseRule("  warn"), disk, quiet, Rule("plain", "a;b ; c")};
}

// Writing a list that equals what the file holds must not tidy anything: the odd spacing, the
// letter case of keys, the unknown Owner key and the missing line end at the end of the file all
// stay.
TEST(WatchListFileTest, HandWrittenFileReadsAndWritesBackByteForByte) {
  TTempDir dir;
  const TWatchListRead read = ReadText(dir, KHandWritten);
  EXPECT_EQ(read.List, HandWrittenList());
  EXPECT_EQ(read.Problems, std::vector<TRuleProblem>());
  ASSERT_EQ(ErrorText(WriteWatchList(dir.File("quorv.ini"), read.List)), std::nullopt);
  EXPECT_EQ(dir.Read("quorv.ini"), KHandWritten);
}

TEST(WatchListFileTest, EditsChangeOnlyWhatChanged) {
  TTempDir dir;
  const std::string path = dir.Write("quorv.ini", KHandWritten);
  TWatchList list = HandWrittenList();
  list[1] = PhraseRule("WARN");
  // This insertion moves the rules down by one. The list is now ERROR, WARN, FATAL, disk full,
  // quiet, plain, so index 3 below is "disk full" and begin() + 4 is "quiet".
  list.insert(list.begin() + 2, PhraseRule("FATAL"));
  list[3].Colour = 0x00FF00;     // disk full
  list[3].Rollup = 0;            // back at its default, still written
  list.erase(list.begin() + 4);  // quiet
  // There is no section for this rule yet, so one is added at the end, with Match and only those
  // other keys that differ from their defaults.
  TWatchRule net = Rule("net down", "connection refused");
  net.MatchCase = false;
  net.Alert = TAlertKind::Mark;
  list.push_back(net);
  ASSERT_EQ(ErrorText(WriteWatchList(path, list)), std::nullopt);
  // The new colour is written in small hex digits and keeps the blanks and the comment behind it.
  // The section "quiet" goes, but the comment above it stays, as comments are not part of the
  // section that follows. The former last line gets a line end before the new section is added.
  EXPECT_EQ(dir.Read("quorv.ini"),
            "\xEF\xBB\xBF; Quorvwatch\r\n"
            "[env]\r\n"
            "Top=5\r\n"
            "\r\n"
            "[watching words]\r\n"
            "ERROR\r\n"
            "; not watched\r\n"
            "WARN\r\n"
            "FATAL\r\n"
            "\r\n"
            "[rule disk full]\r\n"
            "; storage\r\n"
            "match = disk (full|quota exceeded)\r\n"
            "Regex=1          ; 0 (default): Match is plain text\r\n"
            "MatchCase=0\r\n"
            "colour=#00ff00   ; red\r\n"
            "Alert=Notify\r\n"
            "SOUND=1\r\n"
            "Command=/usr/local/bin/page-oncall --team \"storage ops\" ; paged\r\n"
            "Rollup=0\r\n"
            "Owner=ops        ; kept, not read\r\n"
            "\r\n"
            "; the log goes quiet\r\n"
            "[rule plain]\r\n"
            "Match=a;b ; c\r\n"
            "\r\n"
            "[rule net down]\r\n"
            "Match=connection refused\r\n"
            "MatchCase=0\r\n"
            "Alert=mark\r\n");
  // Exact bytes show the form; reading them again shows that the form still means the same list.
  EXPECT_EQ(ReadText(dir, dir.Read("quorv.ini")).List, list);
}

TEST(WatchListFileTest, RenamedAndInsertedRulesKeepTheListsOrder) {
  TTempDir dir;
  const std::string path =
      dir.Write("quorv.ini", "[rule a]\nMatch=1\n\n[rule b]\nMatch=2\n\n[rule c]\nMatch=3\n");
  // Sections must follow the order of the list. "first" goes in front of a section that already
  // exists, "B2" takes the place of "b" between "a" and "c", and "d" goes to the end, each set off
  // by an empty line.
  const TWatchList list{Rule("first", "0"), Rule("a", "1"), Rule("B2", "2"), Rule("c", "3"),
                        Rule("d", "4")};
  ASSERT_EQ(ErrorText(WriteWatchList(path, list)), std::nullopt);
  EXPECT_EQ(dir.Read("quorv.ini"),
            "[rule first]\nMatch=0\n\n"
            "[rule a]\nMatch=1\n\n"
            "[rule B2]\nMatch=2\n\n"
            "[rule c]\nMatch=3\n\n"
            "[rule d]\nMatch=4\n");
  EXPECT_EQ(ReadText(dir, dir.Read("quorv.ini")).List, list);
}

// Having no settings file is not an error for reading: an empty path, a missing file and a folder
// all give an empty list without problems.
TEST(WatchListFileTest, NothingThereIsAnEmptyList) {
  TTempDir dir;
  std::filesystem::create_directory(FsPathOf(dir.File("folder.ini")));
  for (const std::string& path : {std::string(), dir.File("missing.ini"), dir.File("folder.ini")}) {
    const TSettingsResult<TWatchListRead> read = ReadWatchList(path);
    // ASSERT ends the test here on an error, since the lines below take the value out of the
    // result.
    ASSERT_EQ(ErrorText(read), std::nullopt) << path;
    EXPECT_EQ(read.Value().List, TWatchList()) << path;
    EXPECT_EQ(read.Value().Problems, std::vector<TRuleProblem>()) << path;
  }
}

// Only Sound differs from its default, so it is the only key written besides Match. An empty line
// parts the two sections.
TEST(WatchListFileTest, MissingFileIsCreated) {
  TTempDir dir;
  TWatchRule rule = Rule("x", "y");
  rule.Sound = true;
  ASSERT_EQ(ErrorText(WriteWatchList(dir.File("quorv.ini"), {PhraseRule("ERROR"), rule})),
            std::nullopt);
  EXPECT_EQ(dir.Read("quorv.ini"), "[watching words]\nERROR\n\n[rule x]\nMatch=y\nSound=1\n");
}

TEST(WatchListFileTest, PhrasesAreMatchedFromBothEnds) {
  TTempDir dir;
  const std::string path =
      dir.Write("quorv.ini", "[watching words]\na\n; one\nb\nc\n; two\nd\n[env]\nTop=1\n");
  // "a" is matched from the front and "d" from the back, so only the lines between them, "b" and
  // "c", are removed. Both comments stay where they are.
  ASSERT_EQ(ErrorText(WriteWatchList(path, {PhraseRule("a"), PhraseRule("d")})), std::nullopt);
  EXPECT_EQ(dir.Read("quorv.ini"), "[watching words]\na\n; one\n; two\nd\n[env]\nTop=1\n");
  // Each write starts from the result of the one before. "x" goes right after the phrase it
  // follows in the list, and so before the comments.
  ASSERT_EQ(ErrorText(WriteWatchList(path, {PhraseRule("a"), PhraseRule("x"), PhraseRule("d")})),
            std::nullopt);
  EXPECT_EQ(dir.Read("quorv.ini"), "[watching words]\na\nx\n; one\n; two\nd\n[env]\nTop=1\n");
  // Removing the last phrase leaves the header and its comments, so the next phrase has a section
  // to go into, directly below the header.
  ASSERT_EQ(ErrorText(WriteWatchList(path, {})), std::nullopt);
  EXPECT_EQ(dir.Read("quorv.ini"), "[watching words]\n; one\n; two\n[env]\nTop=1\n");
  ASSERT_EQ(ErrorText(WriteWatchList(path, {PhraseRule("z")})), std::nullopt);
  EXPECT_EQ(dir.Read("quorv.ini"), "[watching words]\nz\n; one\n; two\n[env]\nTop=1\n");
}

// Lets a table row build a changed rule inside its braces. The parameter is a plain function
// pointer, so only lambdas without captures fit.
TWatchRule With(TWatchRule rule, void (*change)(TWatchRule&)) {
  change(rule);
  return rule;
}

struct TWriteCase {
  const char* Name;
  std::string Before;
  // Serves twice: it is the list that gets written, and the list that After must read back as.
  TWatchList List;
  std::string After;
};

void PrintTo(const TWriteCase& c, std::ostream* out) { *out << c.Name; }

class WatchListWriteTest : public ::testing::TestWithParam<TWriteCase> {};

TEST_P(WatchListWriteTest, WritesAndReadsBack) {
  const TWriteCase& c = GetParam();
  TTempDir dir;
  const std::string path = dir.Write("quorv.ini", c.Before);
  ASSERT_EQ(ErrorText(WriteWatchList(path, c.List)), std::nullopt);
  EXPECT_EQ(dir.Read("quorv.ini"), c.After);
  // ReadText writes After to the file once more, so this checks the expected text itself, even
  // when the comparison above has failed.
  EXPECT_EQ(ReadText(dir, c.After).List, c.List);
}

// A new key goes after the last key of its rule, not at the end of the section: Quiet=5 lands
// before the empty line and "; b next", which lead up to the following rule. For the same reason
// removing rule "a" takes its trailing empty line but leaves that comment. A key that is already
// written gets its default value instead of being deleted, so Sound=1 becomes Sound=0. Added lines
// take the line end of the file, even a lone CR, and a section added to a file with only a byte
// order mark gets no empty line before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, WatchListWriteTest,
    ::testing::Values(TWriteCase{"KeyAddedAfterALastLineWithoutLineEnd",
                                 "[rule a]\nMatch=x",
                                 {With(Rule("a", "x"), [](TWatchRule& r) { r.Sound = true; })},
                                 "[rule a]\nMatch=x\nSound=1\n"},
                      TWriteCase{
                          "KeyAddedBeforeTheCommentsThatFollow",
                          "[rule a]\nMatch=x\n\n; b next\n[rule b]\n",
                          {With(Rule("a", "x"), [](TWatchRule& r) { r.Quiet = 5; }), Rule("b", "")},
                          "[rule a]\nMatch=x\nQuiet=5\n\n; b next\n[rule b]\n"},
                      TWriteCase{"BadValueReplacedKeepingItsComment",
                                 "[rule a]\nColour=   ; none yet\n",
                                 {With(Rule("a", ""), [](TWatchRule& r) { r.Colour = 0x102030; })},
                                 "[rule a]\nColour=#102030   ; none yet\n"},
                      TWriteCase{"DefaultValueStaysWritten",
                                 "[rule a]\nMatch=x\nSound=1\n",
                                 {Rule("a", "x")},
                                 "[rule a]\nMatch=x\nSound=0\n"},
                      TWriteCase{"LastSectionRemovedWithItsEmptyLines",
                                 "[watching words]\nA\n\n[rule a]\nMatch=x\n\n",
                                 {PhraseRule("A")},
                                 "[watching words]\nA\n\n"},
                      TWriteCase{"RemovedSectionLeavesTheNextOnesComment",
                                 "[rule a]\nMatch=x\n\n; b next\n[rule b]\nMatch=y\n",
                                 {Rule("b", "y")},
                                 "; b next\n[rule b]\nMatch=y\n"},
                      TWriteCase{"RenamedInLetterCase",
                                 "[rule a]\r\nMatch=x\r\n",
                                 {Rule("A", "x")},
                                 "[rule A]\r\nMatch=x\r\n"},
                      TWriteCase{"LoneCrLineEnds",
                                 "[watching words]\rA\r",
                                 {PhraseRule("A"), Rule("r", "x")},
                                 "[watching words]\rA\r\r[rule r]\rMatch=x\r"},
                      TWriteCase{"PhraseSectionAddedAtTheEnd",
                                 "[rule a]\nMatch=x",
                                 {PhraseRule("P"), Rule("a", "x")},
                                 "[rule a]\nMatch=x\n\n[watching words]\nP\n"},
                      TWriteCase{"FirstPhraseAfterTheHeader",
                                 "[watching words]\n; none yet\n[env]\n",
                                 {PhraseRule("P")},
                                 "[watching words]\nP\n; none yet\n[env]\n"},
                      TWriteCase{"Utf8ByteOrderMarkAlone",
                                 "\xEF\xBB\xBF",
                                 {PhraseRule("P")},
                                 "\xEF\xBB\xBF[watching words]\nP\n"}),
    [](const auto& row) { return row.param.Name; });

// A write must tell rules that the caller dropped from rules that never loaded. "bad" has an
// unknown Alert and was never in the list, so its section stays. "gone" was loaded and is now
// absent, so it goes, together with its repeat "GONE": if the repeat stayed, it would load as a
// rule on the next read.
TEST(WatchListFileTest, RulesThatDoNotLoadStayAsWritten) {
  TTempDir dir;
  const std::string text =
      "[rule bad]\nAlert=popup\n[rule gone]\nMatch=x\n[rule GONE]\nMatch=y\n[rule kept]\nMatch=z\n";
  const std::string path = dir.Write("quorv.ini", text);
  ASSERT_EQ(ReadText(dir, text).List, (TWatchList{Rule("gone", "x"), Rule("kept", "z")}));
  ASSERT_EQ(ErrorText(WriteWatchList(path, {Rule("kept", "z")})), std::nullopt);
  EXPECT_EQ(dir.Read("quorv.ini"), "[rule bad]\nAlert=popup\n[rule kept]\nMatch=z\n");
}

// Each case would be lost or changed by a write and a read. A phrase "; x" would come back as a
// comment, "[env]" as a header, and "a\nb" as two phrases; blanks around a name or a pattern would
// be trimmed. Names are compared without letter case, so "R" repeats "r". A phrase behind a rule
// cannot keep its place, because phrases are read before rules. The open quote and the broken
// pattern would be refused when read.
TEST(WatchListFileTest, WhatTheFileCannotHoldIsNotWritten) {
  TTempDir dir;
  const std::string text = "[watching words]\nERROR\n";
  const std::string path = dir.Write("quorv.ini", text);
  TWatchRule openQuote = Rule("q", "x");
  openQuote.Command = "run \"x";
  TWatchRule badPattern = Rule("p", "(a");
  badPattern.Regex = true;
  // Each list is paired with the name that the error message must give. For the repeated name that
  // is the later rule, and for the late phrase it is the rule in front of it.
  const std::vector<std::pair<TWatchList, std::string>> cases{
      {{PhraseRule("; x")}, "; x"},
      {{PhraseRule("")}, ""},
      {{PhraseRule("[env]")}, "[env]"},
      {{PhraseRule("a\nb")}, "a\nb"},
      {{Rule("r", " padded")}, "r"},
      {{Rule("r", "a\r\nb")}, "r"},
      {{Rule(" r", "x")}, " r"},
      {{Rule("r", "x"), Rule("R", "y")}, "R"},
      {{Rule("r", "x"), PhraseRule("late")}, "r"},
      {{openQuote}, "q"},
      {{badPattern}, "p"},
  };
  for (const auto& [list, name] : cases) {
    EXPECT_EQ(ErrorText(WriteWatchList(path, list)), MessageWith(KCannotStoreMessage, {name, path}))
        << name;
    // The refusal must come before anything is written; part of a list must not reach the file.
    EXPECT_EQ(dir.Read("quorv.ini"), text) << name;
  }
}

TEST(WatchListFileTest, Utf16FileIsNotWritten) {
  TTempDir dir;
  // The s suffix keeps the NUL bytes. Unlike a missing file, which a write creates, this one must
  // be refused and keep its bytes.
  const std::string text = "\xFF\xFE[\0w\0"s;
  const std::string path = dir.Write("quorv.ini", text);
  EXPECT_EQ(ErrorText(WriteWatchList(path, {PhraseRule("x")})),
            MessageWith(KCannotWriteMessage, path));
  EXPECT_EQ(dir.Read("quorv.ini"), text);
}

struct TBadValueCase {
  const char* Name;
  std::string Lines;  // the bad rule's key lines
  // The key as the report spells it, which is not always the spelling in the file: "matchcase = 2
  // ; c" is reported as "MatchCase".
  std::string Key;
  std::string_view Message;
  // The value as the report shows it, after blanks and an inline comment are cut: "2" for
  // "matchcase = 2 ; c".
  std::string Value;
};

void PrintTo(const TBadValueCase& c, std::ostream* out) { *out << c.Name; }

class WatchListBadValueTest : public ::testing::TestWithParam<TBadValueCase> {};

// The bad rule stands between two good ones, so the test shows both that reading goes on after it
// and that exactly one problem is reported.
TEST_P(WatchListBadValueTest, SkipsTheRuleAndLoadsTheOthers) {
  const TBadValueCase& c = GetParam();
  TTempDir dir;
  const TWatchListRead read =
      ReadText(dir, "[rule before]\nMatch=x\n[rule bad]\n" + c.Lines + "\n[rule after]\nMatch=y\n");
  EXPECT_EQ(read.List, (TWatchList{Rule("before", "x"), Rule("after", "y")}));
  EXPECT_EQ(
      read.Problems,
      (std::vector<TRuleProblem>{{"bad", c.Key, MessageWith(c.Message, {"bad", c.Key, c.Value})}}));
}

// A ';' starts an inline comment only after a blank, so "Sound=1;x" has the value "1;x" and is no
// flag. Seconds are plain digits without a sign or a fraction, up to 2592000, which is 30 * 24 *
// 60 * 60; one more is refused. The row with twenty nines exceeds even an unsigned 64-bit number,
// so it must be refused and not wrap round. When a key is repeated, its first line decides, and
// the good second line does not rescue the rule.
INSTANTIATE_TEST_SUITE_P(
    Cases, WatchListBadValueTest,
    ::testing::Values(
        TBadValueCase{"RegexWord", "Regex=yes", "Regex", KNotAFlagMessage, "yes"},
        TBadValueCase{"MatchCaseTwo", "matchcase = 2 ; c", "MatchCase", KNotAFlagMessage, "2"},
        TBadValueCase{"SoundEmpty", "Sound=", "Sound", KNotAFlagMessage, ""},
        TBadValueCase{"SoundSemicolonNoBlank", "Sound=1;x", "Sound", KNotAFlagMessage, "1;x"},
        TBadValueCase{"ColourName", "Colour=red", "Colour", KNotAColourMessage, "red"},
        TBadValueCase{"ColourShort", "Colour=#12345", "Colour", KNotAColourMessage, "#12345"},
        TBadValueCase{"ColourNotHex", "Colour=#12345g", "Colour", KNotAColourMessage, "#12345g"},
        TBadValueCase{"ColourNoHash", "Colour=123456", "Colour", KNotAColourMessage, "123456"},
        TBadValueCase{"AlertOther", "Alert=popup", "Alert", KNotAnAlertMessage, "popup"},
        TBadValueCase{"RollupNegative", "Rollup=-1", "Rollup", KNotSecondsMessage, "-1"},
        TBadValueCase{"RollupPlus", "Rollup=+1", "Rollup", KNotSecondsMessage, "+1"},
        TBadValueCase{"RollupOverAMonth", "Rollup=2592001", "Rollup", KNotSecondsMessage,
                      "2592001"},
        TBadValueCase{"QuietFraction", "Quiet=1.5", "Quiet", KNotSecondsMessage, "1.5"},
        TBadValueCase{"QuietHuge", "Quiet=99999999999999999999", "Quiet", KNotSecondsMessage,
                      "99999999999999999999"},
        TBadValueCase{"CommandOpenQuote", "Command=run \"a b", "Command", KOpenQuoteMessage,
                      "run \"a b"},
        TBadValueCase{"FirstLineOfAKeyCounts", "Regex=x\nRegex=1", "Regex", KNotAFlagMessage, "x"}),
    [](const auto& row) { return row.param.Name; });

TEST(WatchListFileTest, PatternThatDoesNotCompileIsABadValue) {
  TTempDir dir;
  const TWatchListRead read =
      ReadText(dir, "[rule p]\nMatch=(a ; x\nRegex=1\n[rule q]\nMatch=(a\n");
  TWatchRule pattern = Rule("p", "(a ; x");
  pattern.Regex = true;
  // The wording comes from the regex engine, so the test asks for it instead of spelling it out;
  // value() throws if the pattern is accepted after all.
  const std::string engine = CheckRulePattern(pattern).value().Message;
  EXPECT_EQ(read.List, (TWatchList{Rule("q", "(a")}));
  EXPECT_EQ(
      read.Problems,
      (std::vector<TRuleProblem>{
          {"p", "Match", MessageWith(KBadPatternMessage, {"p", "Match", "(a ; x", engine})}}));
}

// The accepted edge of each form: hex digits in mixed case, a single blank or a tab before an
// inline comment, the largest number of seconds, and leading zeros, which do not mean octal, so
// 007 is 7. Blanks around the command go but its quotes stay, and the \" inside the last argument
// does not close it.
TEST(WatchListFileTest, GoodValuesInEveryForm) {
  TTempDir dir;
  const TWatchListRead read = ReadText(dir,
                                       "[RULE v]\n"
                                       "Colour=#AbCdEf ;x\n"
                                       "ALERT=MARK\t; quiet\n"
                                       "Rollup=2592000\n"
                                       "Quiet=007\n"
                                       "Regex=0\n"
                                       "Command=  \"C:\\Program Files\\x.exe\" \"a \\\" b\"  \n");
  TWatchRule rule = Rule("v", "");
  rule.Colour = 0xABCDEF;
  rule.Alert = TAlertKind::Mark;
  rule.Rollup = 2592000;
  rule.Quiet = 7;
  rule.Command = "\"C:\\Program Files\\x.exe\" \"a \\\" b\"";
  EXPECT_EQ(read.Problems, std::vector<TRuleProblem>());
  EXPECT_EQ(read.List, TWatchList{rule});
}

// "[rule]" is reported as a rule without a name, also with blanks behind the word. "[rules]" and
// "[rule\tx]" are not rule sections at all and bring no problem, so a space must follow the word.
// "[RULE X ]" repeats "x", since case and outer blanks do not count, and is reported by its own
// spelling.
TEST(WatchListFileTest, SectionsWithoutANameOrWithAnEarlierName) {
  TTempDir dir;
  const TWatchListRead read =
      ReadText(dir,
               "[rule]\nMatch=a\n[rule   ]\nMatch=b\n[rules]\nMatch=c\n"
               "[rule x]\nMatch=d\n[RULE X ]\nMatch=e\n[rule\tx]\nMatch=f\n");
  EXPECT_EQ(read.List, (TWatchList{Rule("x", "d")}));
  EXPECT_EQ(read.Problems, (std::vector<TRuleProblem>{
                               {"", "", MessageWith(KNoRuleNameMessage, "rule")},
                               {"", "", MessageWith(KNoRuleNameMessage, "rule")},
                               {"X", "", MessageWith(KRepeatedRuleMessage, "X")},
                           }));
}

#ifndef _WIN32
// A settings file "quorv.ini" in a folder "conf" of a fresh private folder, holding a rule with
// a command and one without.
class CommandSafetyTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directory(FsPathOf(FDir.File("conf")));
    ::chmod(FDir.File("conf").c_str(), 0700);
    // The rule without a command comes last, so that Problems can look for it at the end of the
    // list whether "run" loaded or not.
    FPath = FDir.Write("conf/quorv.ini",
                       "[rule run]\nCommand=/bin/true\n[rule mark]\nMatch=x\nAlert=mark\n");
    ::chmod(FPath.c_str(), 0600);
  }

  // The problems of reading `path`, and whether the rule without a command loaded.
  std::vector<TRuleProblem> Problems(const std::string& path) {
    const TSettingsResult<TWatchListRead> read = ReadWatchList(path);
    EXPECT_EQ(ErrorText(read), std::nullopt);
    // Without a value there is nothing to inspect; the failure has already been recorded above.
    if (!read) return {};
    EXPECT_EQ(read.Value().List.back().Name, "mark");
    return read.Value().Problems;
  }

  // The message carries the path that the caller passed in, even when that is a link to the
  // settings file.
  std::vector<TRuleProblem> Refused(const std::string& path) {
    return {{"run", "Command", MessageWith(KCommandRefusedMessage, {"run", path})}};
  }

  TTempDir FDir;
  std::string FPath;
};

TEST_F(CommandSafetyTest, PrivateFileInAPrivateFolderRuns) {
  ASSERT_EQ(::getuid(), 0u) << "the test changes owners";
  EXPECT_EQ(Problems(FPath), std::vector<TRuleProblem>());
}

TEST_F(CommandSafetyTest, WhatOthersMayChangeIsRefused) {
  ASSERT_EQ(::getuid(), 0u) << "the test changes owners";
  const std::string folder = FDir.File("conf");
  // Path is a reference, which works because FPath and folder both outlive the loop.
  struct TChange {
    const char* Name;
    const std::string& Path;
    unsigned Mode;
    uid_t Owner;
  };
  // Each row opens one thing only. 0620 and 0602 let the group or others write the file, 0770 does
  // so for the folder, and 65534 makes an owner other than root. The folder with 01777 is refused
  // although its sticky bit keeps users from removing each other's files.
  for (const TChange& change :
       {TChange{"file group", FPath, 0620, 0}, TChange{"file others", FPath, 0602, 0},
        TChange{"file owner", FPath, 0600, 65534}, TChange{"folder group", folder, 0770, 0},
        TChange{"folder others", folder, 01777, 0}, TChange{"folder owner", folder, 0700, 65534}}) {
    const unsigned oldMode = change.Path == FPath ? 0600 : 0700;
    ASSERT_EQ(::chmod(change.Path.c_str(), change.Mode), 0);
    ASSERT_EQ(::chown(change.Path.c_str(), change.Owner, 0), 0);
    // EXPECT lets the loop go on after a failure, so the mode and the owner are put back and the
    // next row starts from the private state.
    EXPECT_EQ(Problems(FPath), Refused(FPath)) << change.Name;
    ASSERT_EQ(::chmod(change.Path.c_str(), oldMode), 0);
    ASSERT_EQ(::chown(change.Path.c_str(), 0, 0), 0);
  }
  // Reading once more without a problem shows that every change was undone, so no refusal above
  // was left over from an earlier row.
  EXPECT_EQ(Problems(FPath), std::vector<TRuleProblem>());
}

TEST_F(CommandSafetyTest, RefusedRuleStaysInTheFileThroughAWrite) {
  // Write access for the group is enough to have "run" refused, while the file itself can still be
  // written by the test.
  ASSERT_EQ(::chmod(FPath.c_str(), 0620), 0);
  const std::string before = FDir.Read("conf/quorv.ini");
  const TSettingsResult<TWatchListRead> read = ReadWatchList(FPath);
  ASSERT_EQ(ErrorText(read), std::nullopt);
  TWatchList list = read.Value().List;
  // The list holds only "mark". The writer must not take the absence of "run" for a removal, or
  // saving would delete a rule that the user was only told about.
  ASSERT_EQ(ErrorText(WriteWatchList(FPath, list)), std::nullopt);
  EXPECT_EQ(FDir.Read("conf/quorv.ini"), before);
  // A real change must keep the refused section too: the new rule is added at the end and all
  // earlier bytes stay.
  list.push_back(Rule("new", "y"));
  ASSERT_EQ(ErrorText(WriteWatchList(FPath, list)), std::nullopt);
  EXPECT_EQ(FDir.Read("conf/quorv.ini"), before + "\n[rule new]\nMatch=y\n");
}

TEST_F(CommandSafetyTest, LinkCountsItsTargetAndBothFolders) {
  ASSERT_EQ(::getuid(), 0u) << "the test changes owners";
  std::filesystem::create_directory(FsPathOf(FDir.File("open")));
  ::chmod(FDir.File("open").c_str(), 0777);
  const std::string link = FDir.File("link.ini");
  const std::string openLink = FDir.File("open/link.ini");
  // Both links lead to the same private file and differ only in the folder that holds them.
  // Whoever can write to the folder of a link could point it elsewhere, so the link in "open" is
  // refused although its target is private.
  ASSERT_EQ(::symlink(FPath.c_str(), link.c_str()), 0);
  ASSERT_EQ(::symlink(FPath.c_str(), openLink.c_str()), 0);
  EXPECT_EQ(Problems(link), std::vector<TRuleProblem>());
  EXPECT_EQ(Problems(openLink), Refused(openLink));
  // Now the other side: the link's own folder is unchanged, but the folder of the target is open
  // to all, so the link that passed before is refused.
  ASSERT_EQ(::chmod(FDir.File("conf").c_str(), 0777), 0);
  EXPECT_EQ(Problems(link), Refused(link));
}
#endif

}  // namespace
}  // namespace quorv
