#include "windows/display_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

// A GoogleTest, not a Qt Test: it runs against the Windows build of Qt too, which has no Qt Test
// and no ICU, where CP932 is decoded by the system's converter.

namespace quorv {
namespace {

std::u16string Decoded(std::string_view bytes) { return DecodeForDisplay(bytes).toStdU16String(); }

struct TDecodeCase {
  const char* Name;
  std::string_view Bytes;
  std::u16string_view Text;
};

TEST(DisplayTextTest, Decodes) {
  using namespace std::string_view_literals;
  const TDecodeCase cases[] = {
      {"empty", ""sv, u""sv},
      {"ASCII with tab and control", "a\tb\x1a\x7f"sv, u"a\tb\x1a\x7f"sv},
      {"UTF-8 Japanese", "\xe3\x81\x82\xe6\x97\xa5 ok"sv, u"あ日 ok"sv},
      {"UTF-8 byte order mark kept", "\xef\xbb\xbfx"sv, u"\uFEFFx"sv},
      {"UTF-8 outside the BMP", "\xf0\x9f\x98\x80"sv, u"\U0001F600"sv},
      {"CP932 Japanese", "\x82\xa0\x93\xfa ok"sv, u"あ日 ok"sv},
      {"CP932 half-width katakana", "\xb1\xdf"sv, u"ｱﾟ"sv},
      {"CP932 keeps ASCII controls", "\x82\xa0\x1a\x7f\x1c"sv, u"あ\x1a\x7f\x1c"sv},
      {"CP932 NEC extension", "\x87\x40"sv, u"①"sv},
      {"CP932 IBM extension", "\xfa\x40"sv, u"ⅰ"sv},
      {"overlong UTF-8 read as CP932", "\xc0\xaf"sv, u"ﾀｯ"sv},
      {"bytes that start nothing", "a\x80\xa0\xfd\xfe\xff"sv, u"a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"sv},
      {"lead byte at the end", "a\x82"sv, u"a\uFFFD"sv},
      {"lead byte before a bad trail", "\x82 z"sv, u"\uFFFD z"sv},
      {"undefined pair", "x\x85\x40y"sv, u"x\uFFFDy"sv},
      {"undefined pair between defined ones", "\x82\xa0\x85\x40\x82\xa2"sv, u"あ\uFFFDい"sv},
      {"cut UTF-8 character read as CP932", "ok\xe3\x81"sv, u"ok縺"sv},
  };
  for (const TDecodeCase& c : cases) {
    const std::u16string decoded = Decoded(c.Bytes);
    EXPECT_EQ(decoded, c.Text) << c.Name;
    EXPECT_LE(decoded.size(), c.Bytes.size()) << c.Name;
  }
}

// Every lead byte with every trail: never more code units than bytes, and a replacement in
// place of every byte that decodes to nothing.
TEST(DisplayTextTest, NeverDropsOrOverflows) {
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    for (int trail = 0; trail <= 0xFF; ++trail) {
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail), ' '};
      const std::u16string decoded = Decoded(bytes);
      EXPECT_TRUE(decoded.size() >= 2 && decoded.size() <= 3) << std::hex << lead << " " << trail;
      EXPECT_EQ(decoded.back(), u' ') << std::hex << lead << " " << trail;
    }
  }
}

// A long run of pairs goes to the converter in pieces; none may split a pair or lose one.
TEST(DisplayTextTest, LongCp932Runs) {
  std::string bytes;
  std::u16string text;
  for (int i = 0; i < 1000; ++i) {
    bytes += i % 7 == 3 ? "\x85\x40" : "\x82\xa0";
    text += i % 7 == 3 ? u'\uFFFD' : u'あ';
  }
  EXPECT_EQ(Decoded(bytes), text);
}

}  // namespace
}  // namespace quorv
