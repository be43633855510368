/*
 * Checks looking up one value in INI text, first in memory and then through files. A table of rows
 * runs ProfileString with the default "D", so a result of "D" means that nothing was found, while
 * an empty result means that the key is there without a value. The later tests write files into a
 * temporary folder and go through ReadProfileString, covering paths that cannot be read and very
 * large inputs.
 */
#include "settings/profile_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "temp_dir.h"

namespace quorv {
namespace {

using namespace std::string_literals;

struct TReadCase {
  const char* Name;
  // Text and Expected are std::string, not const char*, so that a row can hold NUL bytes; those
  // rows need the s suffix, or the literal would end at its first NUL.
  std::string Text;
  const char* Section;
  const char* Key;
  std::string Expected;  // "D" is the default
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name instead of dumping
// the bytes of the struct.
void PrintTo(const TReadCase& c, std::ostream* out) { *out << c.Name; }

class ProfileStringTest : public ::testing::TestWithParam<TReadCase> {};

TEST_P(ProfileStringTest, FindsTheValue) {
  const TReadCase& c = GetParam();
  EXPECT_EQ(ProfileString(c.Text, c.Section, c.Key, "D"), c.Expected);
}

// Some rows hang on one byte. "\xc3\xa9" and "\xc3\x89" are the small and capital form of one
// accented letter in UTF-8, so "D" shows that only ASCII letters are folded. A section name runs
// to the last ']' of its line, so "[env] ; x]" names "env] ; x". A lone quote stays, since one
// character cannot both open and close. A NUL drops the rest of its own line, yet the next line is
// still read. Row names become test names, so they must be unique and without blanks.
INSTANTIATE_TEST_SUITE_P(
    Rules, ProfileStringTest,
    ::testing::Values(
        TReadCase{"Plain", "[env]\nTop=5\n", "env", "Top", "5"},
        TReadCase{"NamesIgnoreCase", "[ENV]\ntOP=5\n", "Env", "top", "5"},
        TReadCase{"HighBytesNotFolded", "[\xc3\xa9]\nk=1\n", "\xc3\x89", "k", "D"},
        TReadCase{"BlanksAroundNames", " \t[ \tenv \t] \n \tTop \t= \t5 \t\n", "env", "Top", "5"},
        TReadCase{"BlanksInTheNameAsked", "[env]\nTop=5\n", " env\t", "\tTop ", "5"},
        TReadCase{"BlanksInsideKept", "[env]\nTop=a  b\n", "env", "Top", "a  b"},
        TReadCase{"BlanksInsideNamesCount", "[my env]\nmy key=1\n", "my  env", "my key", "D"},
        TReadCase{"HeaderTextAfterBracket", "[env] trailing\nTop=5\n", "env", "Top", "5"},
        TReadCase{"HeaderUpToLastBracket", "[env] ; x]\nTop=5\n", "env] ; x", "Top", "5"},
        TReadCase{"HeaderWithoutCloseIsNoHeader", "[env\nTop=5\n", "env", "Top", "D"},
        TReadCase{"ValueAfterFirstEquals", "[env]\nTop==5=6\n", "env", "Top", "=5=6"},
        TReadCase{"DoubleQuotesRemoved", "[env]\nTop=\" 5 \"\n", "env", "Top", " 5 "},
        TReadCase{"SingleQuotesRemoved", "[env]\nTop='5'\n", "env", "Top", "5"},
        TReadCase{"MixedQuotesKept", "[env]\nTop=\"5'\n", "env", "Top", "\"5'"},
        TReadCase{"LoneQuoteKept", "[env]\nTop=\"\n", "env", "Top", "\""},
        TReadCase{"EmptyQuotes", "[env]\nTop=\"\"\n", "env", "Top", ""},
        TReadCase{"QuotesInsideBlanks", "[env]\nTop=  '5'  \n", "env", "Top", "5"},
        TReadCase{"CommentLine", "[env]\n;Top=1\nTop=2\n", "env", "Top", "2"},
        TReadCase{"IndentedComment", "[env]\n  ;Top=1\nTop=2\n", "env", "Top", "2"},
        TReadCase{"HashIsOrdinary", "[env]\n#Top=1\n#Top=3\n", "env", "#Top", "1"},
        TReadCase{"SemicolonAfterValueBelongs", "[env]\nTop=5 ; five\n", "env", "Top", "5 ; five"},
        TReadCase{"EmptyValue", "[env]\nTop=\n", "env", "Top", ""},
        TReadCase{"BlankValue", "[env]\nTop= \t \n", "env", "Top", ""},
        TReadCase{"NoEqualsNoKey", "[env]\nTop\n", "env", "Top", "D"},
        TReadCase{"FirstSectionOnly", "[env]\nLeft=1\n[env]\nTop=5\n", "env", "Top", "D"},
        TReadCase{"FirstKeyWins", "[env]\nTop=1\ntop=2\n", "env", "Top", "1"},
        TReadCase{"KeyOfAnotherSection", "[env]\nLeft=1\n[other]\nTop=5\n", "env", "Top", "D"},
        TReadCase{"BeforeFirstHeaderIsNoSection", "Top=1\n[env]\n", "env", "Top", "D"},
        TReadCase{"MissingSection", "[other]\nTop=1\n", "env", "Top", "D"},
        TReadCase{"CrLf", "[env]\r\nTop=5\r\nLeft=6\r\n", "env", "Left", "6"},
        TReadCase{"LoneCr", "[env]\rTop=5\rLeft=6", "env", "Left", "6"},
        TReadCase{"NoFinalLineEnd", "[env]\nTop=5", "env", "Top", "5"},
        TReadCase{"NulEndsItsLineOnly", "[env]\nTop=5\0junk\nLeft=6\n"s, "env", "Left", "6"},
        TReadCase{"NulCutsTheValue", "[env]\nTop=5\0junk\n"s, "env", "Top", "5"},
        TReadCase{"NulBeforeEquals", "[env]\nTop\0=5\n"s, "env", "Top", "D"},
        TReadCase{"NulInHeader", "[env\0]\nTop=5\n"s, "env", "Top", "D"},
        TReadCase{"ValueCutAt2047", "[env]\nTop=" + std::string(3000, 'x') + "\n", "env", "Top",
                  std::string(2047, 'x')},
        TReadCase{"HighBytes", "[env]\nTop=\x82\xa0\x93\xfa\n", "env", "Top", "\x82\xa0\x93\xfa"},
        TReadCase{"Empty", "", "env", "Top", "D"},
        TReadCase{"Utf8ByteOrderMarkSkipped", "\xef\xbb\xbf[env]\nTop=5\n", "env", "Top", "5"},
        TReadCase{"Utf8ByteOrderMarkBeforeBlanks", "\xef\xbb\xbf [env]\nTop=5\n", "env", "Top",
                  "5"},
        TReadCase{"Utf8ByteOrderMarkBeforeAKeyIsNoSection", "\xef\xbb\xbfTop=1\n[env]\n", "env",
                  "Top", "D"},
        TReadCase{"Utf8ByteOrderMarkOnlyAtTheStart", "[env]\n\xef\xbb\xbfTop=5\n", "env", "Top",
                  "D"},
        TReadCase{"SecondByteOrderMarkIsText", "\xef\xbb\xbf\xef\xbb\xbf[env]\nTop=5\n", "env",
                  "Top", "D"}),
    [](const auto& row) { return row.param.Name; });

// A default-made view has a null data pointer, unlike the "Empty" row, whose view comes from a
// std::string and points at a real byte.
TEST(ProfileStringTest, AnEmptyViewGivesTheDefault) {
  EXPECT_EQ(ProfileString(std::string_view(), "env", "Top", "D"), "D");
}

TEST(ReadProfileStringTest, FilesThatCannotBeReadGiveTheDefault) {
  TTempDir dir;
  dir.Write("plain.ini", "[env]\nTop=5\n");
  dir.Write("file", "x");
  std::filesystem::create_directory(dir.File("folder.ini"));
#ifndef _WIN32  // FIFOs are POSIX; on Windows no file is there
  // Opening a FIFO for reading normally blocks until somebody opens it for writing. Nobody does
  // here, so a reader that simply opened the path would hang the test.
  ASSERT_EQ(::mkfifo(dir.File("fifo.ini").c_str(), 0600), 0);
#endif
  // The readable file comes first as a control: it shows that the defaults below come from the
  // paths themselves and not from the folder.
  EXPECT_EQ(ReadProfileString(dir.File("plain.ini"), "env", "Top", "D"), "5");
  // "file/sub.ini" uses a regular file as a folder, which fails differently from a name that is
  // missing in a real folder.
  for (const char* name : {"missing.ini", "folder.ini", "fifo.ini", "file/sub.ini"}) {
    EXPECT_EQ(ReadProfileString(dir.File(name), "env", "Top", "D"), "D") << name;
  }
  EXPECT_EQ(ReadProfileString("", "env", "Top", "D"), "D");
}

// Nothing here measures time; a lookup whose work grew with the square of the input would show as
// a run that hardly ends.
TEST(ReadProfileStringTest, HostileFilesEndQuickly) {
  TTempDir dir;
  // The value has 1048576 bytes. Left behind it must still be found, so the limit of 2047 cuts
  // only the value returned, not the line or the text that is read.
  const std::string longLine =
      "[env]\nTop=" + std::string(std::size_t{1} << 20, 'y') + "\nLeft=3\n";
  dir.Write("long.ini", longLine);
  EXPECT_EQ(ReadProfileString(dir.File("long.ini"), "env", "Left", "D"), "3");
  EXPECT_EQ(ReadProfileString(dir.File("long.ini"), "env", "Top", "D").size(), 2047u);
  // Four MiB without any line end form one single line, which the NUL rule ends at its first byte,
  // so no section is found.
  dir.Write("nuls.ini", std::string(std::size_t{4} << 20, '\0'));
  EXPECT_EQ(ReadProfileString(dir.File("nuls.ini"), "env", "Top", "D"), "D");
  std::string manyLines;
  // Top stands behind 200000 other keys, so the lookup has to pass every one of them.
  for (int i = 0; i < 200000; ++i) manyLines += "k" + std::to_string(i) + "=v\n";
  dir.Write("many.ini", "[env]\n" + manyLines + "Top=9\n");
  EXPECT_EQ(ReadProfileString(dir.File("many.ini"), "env", "Top", "D"), "9");
}

}  // namespace
}  // namespace quorv
