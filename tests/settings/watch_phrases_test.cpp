/*
 * Checks which bytes ReadWatchPhrases returns for settings files written into a temporary
 * directory, and which lines it leaves out. A table of small files drives one parameterised test,
 * while separate tests cover paths with nothing to read, a FIFO and very large input. Where a read
 * should succeed, the absence of an error is asserted before the value is used.
 */
#include "settings/watch_phrases.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "hand_edited_ini.h"
#include "lines_of.h"
#include "settings_result_of.h"
#include "temp_dir.h"

namespace quorv {
namespace {

using namespace std::string_literals;

struct TPhraseCase {
  // Also becomes the suffix of the test's name, so keep it unique among the cases and made of
  // letters and digits.
  const char* Name;
  // A std::string, so that a case can carry a NUL byte; NulEndsTheText needs the `s` suffix for
  // that, or the literal would be cut at the NUL.
  std::string File;
  TLines Phrases;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name instead of dumping
// its bytes.
void PrintTo(const TPhraseCase& c, std::ostream* out) { *out << c.Name; }

class WatchPhrasesTest : public ::testing::TestWithParam<TPhraseCase> {};

TEST_P(WatchPhrasesTest, ReadsTheSectionRaw) {
  const TPhraseCase& c = GetParam();
  TTempDir dir;
  const TSettingsResult<TLineBuffer> read = ReadWatchPhrases(dir.Write("quorv.ini", c.File));
  ASSERT_EQ(ErrorText(read), std::nullopt);
  EXPECT_EQ(LinesOf(read.Value()), c.Phrases);
}

// The header matches in any letter case but must fill its line: one blank before, after or inside
// the brackets yields no phrases. A semicolon drops a line only in the first column, so "; off"
// goes and " ;x" stays. Empty lines go, but " \t" is a phrase. In "a\n\rb" the CR ends an empty
// line, leaving "a" and "b".
INSTANTIATE_TEST_SUITE_P(
    Cases, WatchPhrasesTest,
    ::testing::Values(
        TPhraseCase{
            "CommentHashAndEmpty",
            "[env]\r\nTop=0\r\n[watching words]\r\nERROR\r\n  warn\r\n; off\r\n# on\r\n\r\n",
            {"ERROR", "  warn", "# on"}},
        TPhraseCase{"OtherLetterCase", "[WATCHING Words]\nERROR\n", {"ERROR"}},
        TPhraseCase{"BlankAfterHeader", "[watching words] \nERROR\n", {}},
        TPhraseCase{"BlankBeforeHeader", " [watching words]\nERROR\n", {}},
        TPhraseCase{"BlankInsideName", "[ watching words]\nERROR\n", {}},
        TPhraseCase{"FirstOfTwoSections", "[watching words]\na\n[watching words]\nb\n", {"a"}},
        TPhraseCase{
            "EqualsAndBlanksKept", "[watching words]\na = b\n \t\n=x\n", {"a = b", " \t", "=x"}},
        TPhraseCase{"IndentedSemicolonAndBracketsKept",
                    "[watching words]\n ;x\n[x\n x]\n",
                    {" ;x", "[x", " x]"}},
        TPhraseCase{"EndsAtTheNextSection", "[watching words]\na\n[other]\nb\n", {"a"}},
        TPhraseCase{"LinesBeforeAnyHeaderDropped", "a\n[watching words]\nb", {"b"}},
        TPhraseCase{"NoSection", "[env]\nTop=0\n", {}},
        TPhraseCase{"LoneCrAndLfCr", "[watching words]\ra\n\rb", {"a", "b"}},
        TPhraseCase{"NulEndsTheText", "[watching words]\na\0b\nc\n"s, {"a"}},
        TPhraseCase{
            "Utf8ByteOrderMarkSkipped", "\xef\xbb\xbf[watching words]\r\nERROR\r\n", {"ERROR"}},
        TPhraseCase{"Utf8ByteOrderMarkAlone", "\xef\xbb\xbf", {}},
        TPhraseCase{"Utf8ByteOrderMarkInsideIsText",
                    "[watching words]\n\xef\xbb\xbfx\n",
                    {"\xef\xbb\xbfx"}},
        TPhraseCase{
            "SecondByteOrderMarkIsText", "\xef\xbb\xbf\xef\xbb\xbf[watching words]\nERROR\n", {}},
        TPhraseCase{"HandEdited",
                    std::string(KHandEditedIni),
                    {"ERROR", "  warn", "a = b", "# watched",
                     "\x82\xa0\x83\x65\x83X\x83g\xe3\x81\x82", "\t[tab]"}},
        TPhraseCase{"HighBytes",
                    "[watching words]\n\x83\x47\x83\x89\x81\x5b\n",
                    {"\x83\x47\x83\x89\x81\x5b"}}),
    [](const auto& row) { return row.param.Name; });

TEST(WatchPhrasesFileTest, NothingThereIsNoError) {
  TTempDir dir;
  std::filesystem::create_directory(dir.File("folder.ini"));
  // A regular file used as a parent directory below, so "file/sub.ini" fails differently from a
  // plain missing name.
  dir.Write("file", "");
  for (const std::string& path :
       {std::string(), dir.File("missing.ini"), dir.File("folder.ini"), dir.File("file/sub.ini")}) {
    const TSettingsResult<TLineBuffer> read = ReadWatchPhrases(path);
    ASSERT_EQ(ErrorText(read), std::nullopt) << path;
    EXPECT_TRUE(read.Value().Empty()) << path;
  }
}

#ifndef _WIN32  // FIFOs are POSIX; file_access_test refuses a Windows pipe and device
// Unlike a missing path, a FIFO exists, so the error must name it. Nobody opens its writing end,
// so an ordinary blocking open would hang here.
TEST(WatchPhrasesFileTest, AFileThatCannotBeReadIsNamed) {
  TTempDir dir;
  const std::string fifo = dir.File("fifo.ini");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const TSettingsResult<TLineBuffer> read = ReadWatchPhrases(fifo);
  EXPECT_EQ(ErrorText(read), "ファイル " + fifo + " は開けません");
}
#endif

// A phrase of 1,048,576 bytes must come back uncut, with "x" after it. In 4 MiB of NULs the text
// ends at the first byte, so no phrase is found.
TEST(WatchPhrasesFileTest, HostileFilesEndQuickly) {
  TTempDir dir;
  const std::string longPhrase(std::size_t{1} << 20, 'p');
  const TSettingsResult<TLineBuffer> longRead =
      ReadWatchPhrases(dir.Write("long.ini", "[watching words]\n" + longPhrase + "\nx\n"));
  ASSERT_EQ(ErrorText(longRead), std::nullopt);
  EXPECT_EQ(LinesOf(longRead.Value()), (TLines{longPhrase, "x"}));
  const TSettingsResult<TLineBuffer> nulRead =
      ReadWatchPhrases(dir.Write("nuls.ini", std::string(std::size_t{4} << 20, '\0')));
  ASSERT_EQ(ErrorText(nulRead), std::nullopt);
  EXPECT_TRUE(nulRead.Value().Empty());
}

}  // namespace
}  // namespace quorv
