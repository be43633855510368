#include "settings/geometry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>

#include <ostream>
#include <set>
#include <string>

#include "settings_result_of.h"
#include "temp_dir.h"

namespace quorv {

void PrintTo(const TGeometry& g, std::ostream* out) {
  *out << "{Top " << g.Top << ", Left " << g.Left << ", Height " << g.Height << ", Width "
       << g.Width << '}';
}

namespace {

using namespace std::string_literals;

const TGeometry KDesign{272, 688, 174, 479};
const TScreenSize KScreen{1920, 1080};

struct TGeometryCase {
  const char* Name;
  std::string Ini;
  TScreenSize Screen;
  TGeometry Expected;
  std::optional<std::string> Error;
};

void PrintTo(const TGeometryCase& c, std::ostream* out) { *out << c.Name; }

class ReadGeometryTest : public ::testing::TestWithParam<TGeometryCase> {};

TEST_P(ReadGeometryTest, AppliesStoredValuesDefaultsAndScreenChecks) {
  const TGeometryCase& c = GetParam();
  TTempDir dir;
  const TGeometryRead read = ReadGeometry(dir.Write("quorv.ini", c.Ini), KDesign, c.Screen);
  EXPECT_EQ(read.Geometry, c.Expected);
  EXPECT_EQ(read.Error ? std::optional(read.Error->Text) : std::nullopt, c.Error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadGeometryTest,
    ::testing::Values(
        TGeometryCase{"EmptyFile", "", KScreen, {0, 0, 173, 429}, std::nullopt},
        TGeometryCase{"Stored",
                      "[env]\nTop=100\nLeft=200\nHeight=300\nWidth=400\n",
                      KScreen,
                      {100, 200, 300, 400},
                      std::nullopt},
        TGeometryCase{
            "PartlyStored", "[ENV]\nwidth = 0x200\n", KScreen, {0, 0, 173, 512}, std::nullopt},
        TGeometryCase{"NegativeStaysFarOff",
                      "[env]\nTop=-5000\nLeft=-9000\n",
                      KScreen,
                      {-5000, -9000, 173, 429},
                      std::nullopt},
        TGeometryCase{"LeftBeyondScreen",
                      "[env]\nTop=1070\nLeft=1911\n",
                      KScreen,
                      {1070, 10, 173, 429},
                      std::nullopt},
        TGeometryCase{"TopBeyondScreen",
                      "[env]\nTop=1071\nLeft=1910\n",
                      KScreen,
                      {10, 1910, 173, 429},
                      std::nullopt},
        TGeometryCase{"EmptyTop", "[env]\nTop=\nLeft=5\n", KScreen, KDesign,
                      "'' は整数ではありません"},
        TGeometryCase{"BadLeftKeepsTopAndDesignAfter",
                      "[env]\nTop=50\nLeft=\"12 \"\nHeight=300\nWidth=400\n",
                      KScreen,
                      {50, 688, 174, 479},
                      "'12 ' は整数ではありません"},
        TGeometryCase{"BadWidth",
                      "[env]\nWidth=wide\n",
                      KScreen,
                      {0, 0, 173, 479},
                      "'wide' は整数ではありません"},
        // The screen checks still hold after an error, for the design values too.
        TGeometryCase{"ChecksAfterAnError",
                      "[env]\nTop=x\n",
                      {640, 250},
                      {10, 10, 174, 479},
                      "'x' は整数ではありません"},
        TGeometryCase{"Utf8ByteOrderMarkBeforeTheSection",
                      "\xef\xbb\xbf[env]\r\nTop=100\r\nLeft=200\r\n",
                      KScreen,
                      {100, 200, 173, 429},
                      std::nullopt}),
    [](const auto& row) { return row.param.Name; });

TEST(GeometryTest, NoFileGivesTheDefaults) {
  TTempDir dir;
  const TGeometryRead read = ReadGeometry(dir.File("quorv.ini"), KDesign, KScreen);
  EXPECT_EQ(read.Geometry, (TGeometry{0, 0, 173, 429}));
  EXPECT_EQ(read.Error, std::nullopt);
}

TEST(GeometryTest, WrittenGeometryReadsBack) {
  TTempDir dir;
  const std::string path = dir.Write("quorv.ini", "[watching words]\nERROR\n");
  const TGeometry stored{-8, -1200, 1040, 1936};
  ASSERT_EQ(ErrorText(WriteGeometry(path, stored)), std::nullopt);
  EXPECT_EQ(dir.Read("quorv.ini"),
            "[watching words]\nERROR\n[env]\nTop=-8\nLeft=-1200\nHeight=1040\nWidth=1936\n");
  const TGeometryRead read = ReadGeometry(path, KDesign, KScreen);
  EXPECT_EQ(read.Geometry, stored);
  EXPECT_EQ(read.Error, std::nullopt);
}

// An editor that saves UTF-8 with a byte order mark: the section under it is found and
// changed in place, and the mark stays.
TEST(GeometryTest, AUtf8ByteOrderMarkIsSkippedAndKept) {
  TTempDir dir;
  const std::string path = dir.Write(
      "quorv.ini", "\xef\xbb\xbf[env]\r\nTop=1\r\nLeft=2\r\n[watching words]\r\nERROR\r\n");
  ASSERT_EQ(ErrorText(WriteGeometry(path, TGeometry{10, 20, 300, 400})), std::nullopt);
  EXPECT_EQ(dir.Read("quorv.ini"),
            "\xef\xbb\xbf[env]\r\nTop=10\r\nLeft=20\r\nHeight=300\r\nWidth=400\r\n"
            "[watching words]\r\nERROR\r\n");
}

// A user, a forked writer and permission bits: POSIX. On Windows the read-only attribute is the
// user's way to keep the file as it is (profile_writer_test.cpp).
#ifndef _WIN32
struct TRun {
  int Status = -1;  // the exit status, or -1 when the command did not exit
  std::string Output;
};

TRun RunCommand(const std::string& command) {
  TRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char piece[256];
  while (const std::size_t got = std::fread(piece, 1, sizeof piece, pipe))
    run.Output.append(piece, got);
  const int status = ::pclose(pipe);
  if (status >= 0 && WIFEXITED(status)) run.Status = WEXITSTATUS(status);
  return run;
}

// A user who took the write permission away from the settings file keeps it as it is, although
// the folder would let a new file be renamed over it. Root may write any file, so as root the
// write runs as the user nobody (through setpriv); the copy of the writer in the folder lets
// that user run it wherever the build lies.
TEST(GeometryTest, AReadOnlyFileIsLeftAsItWasForAnOrdinaryUser) {
  TTempDir dir;
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
  const std::string writer = dir.File("write_geometry");
  std::filesystem::copy_file(QUORV_WRITE_GEOMETRY, writer);
  std::string as;
  if (::geteuid() == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no user nobody to write as";
    if (RunCommand("setpriv --version").Status != 0) GTEST_SKIP() << "setpriv is missing";
    as = "setpriv --reuid=" + std::to_string(nobody->pw_uid) +
         " --regid=" + std::to_string(nobody->pw_gid) + " --clear-groups ";
  }
  const TRun probe = RunCommand(as + writer + " " + dir.File("new.ini") + " 2>&1");
  if (probe.Status != 0) {
    GTEST_SKIP() << "the user cannot write into " << dir.Path() << ": " << probe.Output;
  }

  const std::string old = "[env]\r\nTop=40\r\n";
  const std::string path = dir.Write("quorv.ini", old);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  const TRun run = RunCommand(as + writer + " " + path);
  EXPECT_EQ(run.Output, path + " に書き込めません");
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(dir.Read("quorv.ini"), old);
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0444u);
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"new.ini", "quorv.ini", "write_geometry"}));
}

#endif

struct TUnwritableCase {
  const char* Name;
  std::string Bytes;  // of the file "file"
  const char* Ini;    // the settings file's name in the folder
};

void PrintTo(const TUnwritableCase& c, std::ostream* out) { *out << c.Name; }

class UnwritableIniTest : public ::testing::TestWithParam<TUnwritableCase> {};

// A settings file that cannot or must not be written gets the message naming it and keeps every
// byte: a path through a regular file, and files in UTF-16 (either byte order), into which 8-bit
// lines would be written as garbage.
TEST_P(UnwritableIniTest, GetsTheMessageAndStaysAsItWas) {
  const TUnwritableCase& c = GetParam();
  TTempDir dir;
  dir.Write("file", c.Bytes);
  const std::string path = dir.File(c.Ini);
  EXPECT_EQ(ErrorText(WriteGeometry(path, KDesign)), path + " に書き込めません");
  EXPECT_EQ(dir.Read("file"), c.Bytes);
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"file"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableIniTest,
    ::testing::Values(TUnwritableCase{"PathThroughAFile", "[env]\nTop=0\n", "file/quorv.ini"},
                      TUnwritableCase{"Utf16LittleEndian",
                                      "\xff\xfe[\0e\0n\0v\0]\0\r\0\n\0T\0o\0p\0=\0"
                                      "1\0\r\0\n\0"s,
                                      "file"},
                      TUnwritableCase{"Utf16BigEndian", "\xfe\xff\0[\0e\0n\0v\0]\0\r\0\n"s, "file"},
                      TUnwritableCase{"Utf16LittleEndianMarkAlone", "\xff\xfe", "file"}),
    [](const auto& row) { return row.param.Name; });

}  // namespace
}  // namespace quorv
