// The view's marks: watch phrases as bytes, find's text as the lines show it, in UTF-8 and
// CP932 lines, and a phrase that a partial line completes later.
#include "layout/line_marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "follower/rule_matcher.h"
#include "layout/find_needles.h"
#include "layout/line_profile.h"
#include "text/line_buffer.h"

namespace quorv {
namespace {

// Line 1 holds 警告 in UTF-8, line 2 in CP932 (whose 警 has 'x' as its trail byte), line 3 is
// CP932 警 and an 'x' of its own; the last line is unfinished.
const std::string KLog =
    "start\n"
    "utf8 \xe8\xad\xa6\xe5\x91\x8a ERROR\n"
    "sjis \x8c\x78\x8d\x90 ERROR\n"
    "\x8c\x78x\n"
    "tail ERR";

const TCellWidths KWidths;

std::shared_ptr<const TRuleMatcher> Phrases(std::string_view list) {
  TLineBuffer phrases;
  phrases.Split(list);
  return std::make_shared<const TRuleMatcher>(PhraseList(phrases));
}

// "P5-10 F12-17": each mark's kind (Phrase, Found) and bytes, in order.
std::string MarksText(const TLineMarks& marks) {
  std::string text;
  for (const TByteMark& mark : marks.Marks) {
    if (!text.empty()) text += ' ';
    text += mark.Kind == TMarkKind::Phrase ? 'P' : 'F';
    text += std::to_string(mark.From) + '-' + std::to_string(mark.To);
  }
  return text;
}

// The marks of line `line` of `source`, whole in sight, as the view asks for them.
const TLineMarks& MarksOf(TLineMarker& marker, const TLineSource& source, std::size_t line) {
  const TLineCells cells(
      source, line, std::make_shared<TLineProfile>(MeasureLine(source, line, KWidths)), KWidths);
  return marker.Get(source, line, cells, 0, source.LineLength(line));
}

struct TMarksCase {
  const char* Name;
  std::string Phrases;
  std::u16string Found;
  bool MatchCase = true;
  std::size_t Line = 0;
  std::string Marks;
  bool HoldsPhrase = false;
};

void PrintTo(const TMarksCase& c, std::ostream* out) { *out << c.Name; }

class MarksInLines : public ::testing::TestWithParam<TMarksCase> {};

TEST_P(MarksInLines, PhrasesAsBytesFoundAsShown) {
  const TMarksCase& c = GetParam();
  TLineBuffer buffer;
  buffer.Continue(KLog);
  TLineMarker marker;
  marker.SetRules(Phrases(c.Phrases));
  marker.SetFound(FindNeedles(QString::fromStdU16String(c.Found)), !c.MatchCase);
  const TLineMarks& got = MarksOf(marker, buffer, c.Line);
  EXPECT_EQ(MarksText(got), c.Marks);
  EXPECT_EQ(got.HoldsPhrase, c.HoldsPhrase);
}

const std::u16string KWarning = u"警告";

INSTANTIATE_TEST_SUITE_P(
    Lines, MarksInLines,
    ::testing::Values(
        TMarksCase{"no phrase in line", "ERROR", u"", true, 0, "", false},
        TMarksCase{"phrase, UTF-8 line", "ERROR", u"", true, 1, "P12-17", true},
        TMarksCase{"phrase, CP932 line", "ERROR", u"", true, 2, "P10-15", true},
        // Phrases match bytes as the alert does, a trail byte included.
        TMarksCase{"phrase as bytes in a trail byte", "x", u"", true, 2, "P6-7", true},
        TMarksCase{"phrase as bytes, twice", "x", u"", true, 3, "P1-2 P2-3", true},
        TMarksCase{"found in UTF-8", "", KWarning, true, 1, "F5-11", false},
        TMarksCase{"found in CP932", "", KWarning, true, 2, "F5-9", false},
        // Find marks what the line shows: not the 'x' that is part of 警.
        TMarksCase{"found: not inside a CP932 character", "", u"x", true, 2, "", false},
        TMarksCase{"found: a CP932 line's own character", "", u"x", true, 3, "F2-3", false},
        TMarksCase{"found, case ignored", "", u"error", false, 1, "F12-17", false},
        TMarksCase{"found, case kept", "", u"error", true, 1, "", false},
        TMarksCase{"phrase and found together", "ERROR\nutf8", KWarning, true, 1,
                   "P0-4 F5-11 P12-17", true}));

// A phrase and a find match that the unfinished last line only begins are marked once the
// rest of the line arrives.
TEST(LineMarks, CompletedByLaterBytes) {
  TLineBuffer buffer;
  buffer.Continue(KLog);
  TLineMarker marker;
  marker.SetRules(Phrases("ERROR"));
  marker.SetFound(FindNeedles(QStringLiteral("ERROR d")), false);
  EXPECT_EQ(MarksText(MarksOf(marker, buffer, 4)), "");
  const TLineBuffer::TContinued changed = buffer.Continue("OR done\n");
  marker.Changed(changed.FirstChanged);
  EXPECT_EQ(MarksText(MarksOf(marker, buffer, 4)), "P5-10 F5-12");
  EXPECT_TRUE(MarksOf(marker, buffer, 4).HoldsPhrase);
}

// Each occurrence of an entry carries the entry's index in the list, whatever kind of entry it
// is: a phrase, a pattern (its leftmost non-overlapping matches), a case-insensitive phrase.
TEST(LineMarks, OccurrencesCarryTheirEntry) {
  TLineBuffer buffer;
  buffer.Continue(KLog);
  TWatchList list{PhraseRule("ERROR"), PhraseRule("^utf8"), PhraseRule("error"),
                  PhraseRule("[A-Z]{2}")};
  for (TWatchRule& rule : list) rule.Name = rule.Match;
  list[1].Regex = true;
  list[2].MatchCase = false;
  list[3].Regex = true;
  TLineMarker marker;
  marker.SetRules(std::make_shared<const TRuleMatcher>(list));
  const TLineMarks& marks = MarksOf(marker, buffer, 1);
  std::vector<std::string> got;
  for (const TByteMark& mark : marks.Marks) {
    got.push_back(std::to_string(mark.From) + '-' + std::to_string(mark.To) + ':' +
                  std::to_string(mark.Rule));
  }
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"0-4:1", "12-14:3", "12-17:0", "12-17:2", "14-16:3"}));
  EXPECT_TRUE(marks.HoldsPhrase);
  EXPECT_EQ(MarksText(MarksOf(marker, buffer, 0)), "");
}

}  // namespace
}  // namespace quorv
