#include "settings/geometry.h"

#include <gtest/gtest.h>

#include <ostream>

#include "temp_dir.h"

namespace quorv {

void PrintTo(const TGeometry& g, std::ostream* out) {
  *out << "{Top " << g.Top << ", Left " << g.Left << ", Height " << g.Height << ", Width "
       << g.Width << '}';
}

namespace {

const TGeometry KDesign{272, 688, 174, 479};
const TScreenSize KScreen{1920, 1080};

struct TGeometryCase {
  const char* Name;
  const char* Ini;  // nullptr: no file
  TScreenSize Screen;
  TGeometry Expected;
  std::optional<std::string> Error;
};

void PrintTo(const TGeometryCase& c, std::ostream* out) { *out << c.Name; }

class ReadGeometryTest : public ::testing::TestWithParam<TGeometryCase> {};

TEST_P(ReadGeometryTest, AppliesStoredValuesDefaultsAndScreenChecks) {
  const TGeometryCase& c = GetParam();
  test::TTempDir dir;
  if (c.Ini != nullptr) dir.Write("quorv.ini", c.Ini);
  const TGeometryRead read = ReadGeometry(dir.Path("quorv.ini"), KDesign, c.Screen);
  EXPECT_EQ(read.Geometry, c.Expected);
  EXPECT_EQ(read.Error, c.Error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadGeometryTest,
    ::testing::Values(
        TGeometryCase{"NoFile", nullptr, KScreen, {0, 0, 173, 429}, std::nullopt},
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
                      "'x' は整数ではありません"}),
    [](const auto& row) { return row.param.Name; });

TEST(GeometryTest, WrittenGeometryReadsBack) {
  test::TTempDir dir;
  const std::string path = dir.Write("quorv.ini", "[watching words]\nERROR\n");
  const TGeometry stored{-8, -1200, 1040, 1936};
  ASSERT_EQ(WriteGeometry(path, stored), std::nullopt);
  EXPECT_EQ(dir.Read("quorv.ini"),
            "[watching words]\nERROR\n[env]\nTop=-8\nLeft=-1200\nHeight=1040\nWidth=1936\n");
  const TGeometryRead read = ReadGeometry(path, KDesign, KScreen);
  EXPECT_EQ(read.Geometry, stored);
  EXPECT_EQ(read.Error, std::nullopt);
}

TEST(GeometryTest, AFailedWriteNamesThePath) {
  test::TTempDir dir;
  dir.Write("file", "");
  const std::string path = dir.Path("file/quorv.ini");
  EXPECT_EQ(WriteGeometry(path, KDesign), path + " に書き込めません");
}

}  // namespace
}  // namespace quorv
