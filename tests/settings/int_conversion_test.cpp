/*
 * Checks ConvertToInt, which turns a text into a signed 32-bit integer or into an error message
 * that quotes the text. Decimal numbers may have one sign; hexadecimal ones start with $, x or 0x
 * and take none. Both tests look at the value and the error of each result, so that exactly one of
 * them is present.
 */
#include "settings/int_conversion.h"

#include <gtest/gtest.h>

#include "settings_result_of.h"

namespace quorv {
namespace {

TEST(IntConversionTest, AcceptedForms) {
  struct TCase {
    const char* Text;
    std::int32_t Value;
  };
  // Hexadecimal digits give the 32 bits themselves, so $80000000 is the lowest integer and
  // $FFFFFFFF is -1, while decimal ends at 2147483647. The lowest value is written as a
  // subtraction because 2147483648 alone does not fit an int.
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
    const TSettingsResult<std::int32_t> result = ConvertToInt(c.Text);
    EXPECT_EQ(ValueOf(result), c.Value) << c.Text;
    EXPECT_EQ(ErrorText(result), std::nullopt) << c.Text;
  }
}

TEST(IntConversionTest, RejectedFormsNameTheUntrimmedValue) {
  struct TCase {
    const char* Text;
    const char* Message;
  };
  // Only spaces in front are skipped; a tab, or a space at the end, makes the text invalid.
  // $123456789 fails with nine significant digits, one more than 32 bits hold.
  const TCase cases[] = {
      {"", "'' は整数ではありません"},
      {" ", "' ' は整数ではありません"},
      {"abc", "'abc' は整数ではありません"},
      {"12 ", "'12 ' は整数ではありません"},
      {"12\t", "'12\t' は整数ではありません"},
      {"\t12", "'\t12' は整数ではありません"},
      {"1 2", "'1 2' は整数ではありません"},
      {"- 5", "'- 5' は整数ではありません"},
      {"+", "'+' は整数ではありません"},
      {"-", "'-' は整数ではありません"},
      {"++1", "'++1' は整数ではありません"},
      {"1.0", "'1.0' は整数ではありません"},
      {"1e3", "'1e3' は整数ではありません"},
      {"2147483648", "'2147483648' は整数ではありません"},
      {"-2147483649", "'-2147483649' は整数ではありません"},
      {"99999999999999999999", "'99999999999999999999' は整数ではありません"},
      {"$", "'$' は整数ではありません"},
      {"0x", "'0x' は整数ではありません"},
      {"x", "'x' は整数ではありません"},
      {"$123456789", "'$123456789' は整数ではありません"},
      {"-$10", "'-$10' は整数ではありません"},
      {"+0x10", "'+0x10' は整数ではありません"},
      {"$G", "'$G' は整数ではありません"},
      {"0x1 ", "'0x1 ' は整数ではありません"},
      {"\xef\xbc\x91", "'\xef\xbc\x91' は整数ではありません"},  // a full-width digit
  };
  for (const TCase& c : cases) {
    const TSettingsResult<std::int32_t> result = ConvertToInt(c.Text);
    EXPECT_EQ(ValueOf(result), std::nullopt) << '[' << c.Text << ']';
    EXPECT_EQ(ErrorText(result), c.Message);
  }
}

}  // namespace
}  // namespace quorv
