// The texts the windows build from times, paths, load progress and lines: they need QtCore
// only.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>

#include <ostream>
#include <string>

#include "layout/alert_notice.h"
#include "layout/alert_time.h"
#include "layout/app_title.h"
#include "layout/codecs.h"
#include "layout/load_progress.h"
#include "qt_print.h"
#include "text/line_buffer.h"

namespace quorv {
namespace {

// Locale is a name such as "de_DE", from which the test builds the QLocale; Text is UTF-16, so the
// Japanese time units can be written as they are shown.
struct TAlertTimeCase {
  const char* Name;
  const char* Locale;
  QDateTime When;
  std::u16string Text;
};

// GoogleTest finds this overload by the argument's type and prints a case by its name; without it
// a failure would show the struct's raw bytes.
void PrintTo(const TAlertTimeCase& c, std::ostream* out) { *out << c.Name; }

class AlertTime : public ::testing::TestWithParam<TAlertTimeCase> {};

TEST_P(AlertTime, InTheLocalesForm) {
  const TAlertTimeCase& c = GetParam();
  EXPECT_EQ(AlertTimeText(c.When, QLocale(QString::fromLatin1(c.Locale))),
            QString::fromStdU16String(c.Text));
}

// Day 4 and month 12 differ, so the expected texts show the order of the fields: 12/4/26 in en_US,
// 04.12.26 in de_DE.
const QDate KDay(2026, 12, 4);

// The midnight case is 400 milliseconds past the hour and still shows no time, so a fraction of a
// second does not count; one full second past midnight brings the time back as 00:00:01.
INSTANTIATE_TEST_SUITE_P(
    Locales, AlertTime,
    ::testing::Values(TAlertTimeCase{"en_US afternoon", "en_US", QDateTime(KDay, QTime(13, 2, 3)),
                                     u"12/4/26 1:02:03 PM"},
                      TAlertTimeCase{"de_DE", "de_DE", QDateTime(KDay, QTime(9, 5, 7)),
                                     u"04.12.26 09:05:07"},
                      TAlertTimeCase{"ja_JP", "ja_JP", QDateTime(KDay, QTime(23, 59, 59)),
                                     u"2026/12/04 23時59分59秒"},
                      TAlertTimeCase{"midnight shows the date alone", "de_DE",
                                     QDateTime(KDay, QTime(0, 0, 0, 400)), u"04.12.26"},
                      TAlertTimeCase{"a second after midnight", "de_DE",
                                     QDateTime(KDay, QTime(0, 0, 1)), u"04.12.26 00:00:01"}));

struct TTitleCase {
  const char* Name;
  std::string Path;
  std::u16string Title;
};

void PrintTo(const TTitleCase& c, std::ostream* out) { *out << c.Name; }

class ApplicationTitles : public ::testing::TestWithParam<TTitleCase> {};

TEST_P(ApplicationTitles, FromTheExecutablesName) {
  const TTitleCase& c = GetParam();
  EXPECT_EQ(ApplicationTitle(c.Path), QString::fromStdU16String(c.Title));
}

// In /opt/v1.2/QUORV.Tool.exe the folder has a period too, so the folder must go before the cut:
// QUORV.Tool.exe is cut to QUORV and then becomes Quorv.
INSTANTIATE_TEST_SUITE_P(
    Paths, ApplicationTitles,
    ::testing::Values(TTitleCase{"installed", "/usr/bin/quorv", u"quorv"},
                      TTitleCase{"cut at the first period, lower case after the first",
                                 "/opt/v1.2/QUORV.Tool.exe", u"Quorv"},
                      TTitleCase{"no folder", "Watcher", u"Watcher"},
                      TTitleCase{"unknown path", "", u""}));

struct TProgressCase {
  const char* Name;
  std::uint64_t Done = 0;
  std::uint64_t Size = 0;
  std::u16string Text;
};

void PrintTo(const TProgressCase& c, std::ostream* out) { *out << c.Name; }

class LoadProgress : public ::testing::TestWithParam<TProgressCase> {};

TEST_P(LoadProgress, PerCentAndBytes) {
  const TProgressCase& c = GetParam();
  // A default-constructed QLocale copies the current default. LoadProgressText is given no locale,
  // so the test makes the C locale the default to fix the form of the numbers, and puts the saved
  // one back before the check so that later tests in the process find it unchanged.
  const QLocale saved;
  QLocale::setDefault(QLocale::c());
  TLoadProgress progress;
  progress.Done = c.Done;
  progress.Size = c.Size;
  const QString shown = LoadProgressText(progress);
  QLocale::setDefault(saved);
  EXPECT_EQ(shown, QString::fromStdU16String(c.Text));
}

// 1024 of 2048 bytes makes 50%. An empty file has no size to divide by and counts as fully loaded,
// 100%.
INSTANTIATE_TEST_SUITE_P(
    Loads, LoadProgress,
    ::testing::Values(TProgressCase{"start", 0, 2048, u"Loading… 0% (0 bytes of 2.00 KiB)"},
                      TProgressCase{"half", 1024, 2048, u"Loading… 50% (1.00 KiB of 2.00 KiB)"},
                      TProgressCase{"empty file", 0, 0, u"Loading… 100% (0 bytes of 0 bytes)"}));

struct TNoticeLineCase {
  const char* Name;
  std::string Line;
  std::u16string Text;
  // Empty where the case names no encoding; the CP932 case leaves it empty and still expects its
  // bytes decoded.
  TEncodingChoice Encoding;
};

void PrintTo(const TNoticeLineCase& c, std::ostream* out) { *out << c.Name; }

// The fixture has the name of the function under test and hides it inside the test body, so the
// calls there are qualified as quorv::NoticeLineText.
class NoticeLineText : public ::testing::TestWithParam<TNoticeLineCase> {};

// The start of the line, as a notice shows it.
TEST_P(NoticeLineText, StartOfTheLine) {
  const TNoticeLineCase& c = GetParam();
  // The choice may be empty, so it is tested before it is dereferenced. A named encoding that Qt
  // cannot convert here skips the case instead of failing it.
  if (c.Encoding && !EncodingAvailable(*c.Encoding)) {
    GTEST_SKIP() << "Qt has no converter for it here";
  }
  TLineBuffer lines;
  // A line in front puts the tested one at index 1, so text taken from the wrong line would show
  // as "before". Index 2 is then one past the last line and must give an empty text.
  lines.Add("before");
  lines.Add(c.Line);
  EXPECT_EQ(quorv::NoticeLineText(lines, 1, c.Encoding), QString::fromStdU16String(c.Text));
  EXPECT_EQ(quorv::NoticeLineText(lines, 2), QString());
}

std::string Repeated(std::string_view unit, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += unit;
  return text;
}

// A cut text is 99 characters and an ellipsis, 100 in all. Tabs and controls act as blanks: runs
// shrink to one, and those at the ends go. In the EUC-JP case 1 + 4094 bytes precede the first
// two-byte character, so a cut after 4096 bytes would split it; neither half a character nor the
// blanks may show in the result.
INSTANTIATE_TEST_SUITE_P(
    Lines, NoticeLineText,
    ::testing::Values(
        TNoticeLineCase{"plain", "12:00 ERROR disk full", u"12:00 ERROR disk full", {}},
        TNoticeLineCase{
            "blanks and controls", "\t12:00  ERROR\x1b[31m red \x7f", u"12:00 ERROR [31m red", {}},
        TNoticeLineCase{
            "long line", std::string(300, 'x'), std::u16string(99, u'x') + u'\u2026', {}},
        TNoticeLineCase{"long UTF-8 line cut inside a character",
                        Repeated("\xe3\x81\x82", 2000),
                        std::u16string(99, u'\u3042') + u'\u2026',
                        {}},
        TNoticeLineCase{"CP932", "\x8c\x78\x8d\x90 disk", u"警告 disk", {}},
        TNoticeLineCase{"Windows-1252", "caf\xe9 full", u"café full", TEncoding::Windows1252},
        TNoticeLineCase{"long EUC-JP line cut inside a character",
                        "x" + std::string(4094, ' ') + "\xc6\xfc\xc6\xfc", u"x",
                        TEncoding::EucJp}));

// A rule's rolled-up alert and its silence as the notice and the watch-words list tell them:
// the count grouped as the locale does, the start as hh:mm:ss, the name as it is written, even
// where it holds what looks like a placeholder.
TEST(RuleAlertTexts, CountSinceAndSilence) {
  const QDateTime since(QDate(2026, 12, 4), QTime(10, 4, 31));
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  const QLocale german(QLocale::German, QLocale::Germany);
  // Locale is a reference, so the two locales above must outlive the table. In the last row the
  // name holds "%2": if the name were put in first and the other values after it, a later value
  // would replace that part of the name.
  const struct {
    const char* Name;
    std::uint64_t Lines;
    const QLocale& Locale;
    std::u16string Text;
  } rollups[] = {
      {"disk full", 4812, english, u"disk full: 4,812 lines since 10:04:31"},
      {"disk full", 4812, german, u"disk full: 4.812 lines since 10:04:31"},
      {"disk full", 1, english, u"disk full: 1 line since 10:04:31"},
      {"%2 \xe2\x9c\x93", 2, english, u"%2 \u2713: 2 lines since 10:04:31"},
  };
  for (const auto& c : rollups) {
    EXPECT_EQ(RollupText(c.Name, c.Lines, since, c.Locale), QString::fromStdU16String(c.Text))
        << c.Name << " " << c.Lines;
  }
  // The last argument picks the wording: false for a rule whose phrase stays away, true for a log
  // that gets no lines at all. The "%1" in the second name must survive here too.
  EXPECT_EQ(QuietText("heartbeat", 120, false),
            QStringLiteral("heartbeat: no matching line for 120 s"));
  EXPECT_EQ(QuietText("%1 writer", 30, true),
            QStringLiteral("%1 writer: the log went quiet (no line for 30 s)"));
}

}  // namespace
}  // namespace quorv
