#include "settings/int_conversion.h"

#include <gtest/gtest.h>

namespace quorv {
namespace {

TEST(IntConversionTest, AcceptedForms) {
  struct TCase {
    const char* Text;
    std::int32_t Value;
  };
  const TCase cases[] = {
      {"0", 0},
      {"173", 173},
      {"-25", -25},
      {"+7", 7},
      {"   42", 42},
      {"  -3", -3},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-0", 0},
      {"000000000000002147483647", 2147483647},
      {"$1F", 31},
      {"x10", 16},
      {"X10", 16},
      {"0x1a", 26},
      {"0XFF", 255},
      {"  $ff", 255},
      {"$7FFFFFFF", 2147483647},
      {"$80000000", -2147483647 - 1},
      {"$FFFFFFFF", -1},
      {"$0000000001", 1},  // leading zeros are no significant digits
      {"0x00000000FFFFFFFE", -2},
  };
  for (const TCase& c : cases) {
    const TIntConversion result = ConvertToInt(c.Text);
    EXPECT_EQ(result.Value, c.Value) << c.Text;
    EXPECT_EQ(result.Error, "") << c.Text;
  }
}

TEST(IntConversionTest, RejectedFormsNameTheUntrimmedValue) {
  const char* const cases[] = {
      "",
      " ",
      "abc",
      "12 ",
      "12\t",
      "\t12",
      "1 2",
      "- 5",
      "+",
      "-",
      "++1",
      "1.0",
      "1e3",
      "2147483648",
      "-2147483649",
      "99999999999999999999",
      "$",
      "0x",
      "x",
      "$123456789",
      "-$10",
      "+0x10",
      "$G",
      "0x1 ",
      "\xef\xbc\x91",  // a full-width digit
  };
  for (const char* text : cases) {
    const TIntConversion result = ConvertToInt(text);
    EXPECT_EQ(result.Value, std::nullopt) << '[' << text << ']';
    EXPECT_EQ(result.Error, "'" + std::string(text) + "' は整数ではありません");
  }
}

}  // namespace
}  // namespace quorv
