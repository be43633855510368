#include "settings/view_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "settings_result_of.h"
#include "temp_dir.h"

namespace quorv {
namespace {

struct TEncodingCase {
  const char* Name;
  std::optional<std::string> Ini;  // nullopt: no settings file
  std::optional<std::string> Stored;
};

void PrintTo(const TEncodingCase& c, std::ostream* out) { *out << c.Name; }

class TReadEncodingTest : public testing::TestWithParam<TEncodingCase> {};

// The stored name is read as the profile rules read any value; a missing key is told apart
// from an empty value.
TEST_P(TReadEncodingTest, ReadsTheStoredName) {
  const TEncodingCase& c = GetParam();
  TTempDir dir;
  const std::string ini = dir.File("quorv.ini");
  if (c.Ini) dir.Write("quorv.ini", *c.Ini);
  EXPECT_EQ(ReadEncodingName(ini), c.Stored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TReadEncodingTest,
    testing::Values(TEncodingCase{"NoFile", std::nullopt, std::nullopt},
                    TEncodingCase{"NoSection", "[env]\nEncoding=UTF-8\n", std::nullopt},
                    TEncodingCase{"NoKey", "[view]\nOther=1\n", std::nullopt},
                    TEncodingCase{"Stored", "[env]\nTop=1\n[view]\nEncoding=EUC-JP\n", "EUC-JP"},
                    TEncodingCase{"NamesInOtherCase", "[VIEW]\r\n encoding = utf-8 \r\n", "utf-8"},
                    TEncodingCase{"Empty", "[view]\nEncoding=\n", ""}),
    [](const testing::TestParamInfo<TEncodingCase>& c) { return c.param.Name; });

// Writing the name adds the section at the end the first time and replaces the value later,
// keeping every other byte; a write that fails names the file and leaves nothing behind.
TEST(WriteEncodingTest, KeepsTheRestOfTheFile) {
  TTempDir dir;
  const std::string ini = dir.File("quorv.ini");
  const std::string mine = "; mine\r\n[env]\r\nTop=40\r\n\r\n[watching words]\r\nERROR";
  dir.Write("quorv.ini", mine);
  EXPECT_EQ(ErrorText(WriteEncodingName(ini, "windows-1252")), std::nullopt);
  EXPECT_EQ(dir.Read("quorv.ini"), mine + "\r\n[view]\r\nEncoding=windows-1252\r\n");
  EXPECT_EQ(ErrorText(WriteEncodingName(ini, "Automatic")), std::nullopt);
  EXPECT_EQ(dir.Read("quorv.ini"), mine + "\r\n[view]\r\nEncoding=Automatic\r\n");

  const std::string folder = dir.File("folder");
  std::filesystem::create_directory(folder);
  EXPECT_EQ(ErrorText(WriteEncodingName(folder, "UTF-8")), folder + " に書き込めません");
}

struct TPaneCase {
  const char* Name;
  std::string Ini;
  TMatchingPaneSettings Stored;
};

void PrintTo(const TPaneCase& c, std::ostream* out) { *out << c.Name; }

class TReadPaneTest : public testing::TestWithParam<TPaneCase> {};

// Only MatchingLines=1 shows the pane; a height that is no positive number is not stored.
TEST_P(TReadPaneTest, ReadsWhatIsStored) {
  const TPaneCase& c = GetParam();
  TTempDir dir;
  dir.Write("quorv.ini", c.Ini);
  EXPECT_EQ(ReadMatchingPaneSettings(dir.File("quorv.ini")), c.Stored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TReadPaneTest,
    testing::Values(
        TPaneCase{"Nothing", "[env]\nTop=1\n", {}},
        TPaneCase{"Shown", "[view]\nMatchingLines=1\nMatchingLinesHeight=180\n", {true, 180}},
        TPaneCase{"Hidden", "[view]\nMatchingLines=0\nMatchingLinesHeight=90\n", {false, 90}},
        TPaneCase{"NotOne", "[view]\nMatchingLines=yes\n", {}},
        TPaneCase{"BadHeights", "[view]\nMatchingLines=1\nMatchingLinesHeight=-5\n", {true, 0}},
        TPaneCase{"NoNumber", "[view]\nMatchingLinesHeight=tall\n", {}}),
    [](const testing::TestParamInfo<TPaneCase>& c) { return c.param.Name; });

// Both keys are written into [view] beside the encoding, and read back as written.
TEST(WritePaneTest, ReadsBackBesideTheEncoding) {
  TTempDir dir;
  const std::string ini = dir.File("quorv.ini");
  dir.Write("quorv.ini", "[view]\nEncoding=UTF-8\n");
  EXPECT_EQ(ErrorText(WriteMatchingPaneSettings(ini, {true, 222})), std::nullopt);
  EXPECT_EQ(dir.Read("quorv.ini"),
            "[view]\nEncoding=UTF-8\nMatchingLines=1\nMatchingLinesHeight=222\n");
  EXPECT_EQ(ReadMatchingPaneSettings(ini), (TMatchingPaneSettings{true, 222}));
}

}  // namespace
}  // namespace quorv
