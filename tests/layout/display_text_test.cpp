#include "layout/display_text.h"

#include <gtest/gtest.h>

#include <QByteArrayView>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "chars/char_length.h"
#include "chars/utf8.h"
#include "layout/codecs.h"

// A GoogleTest, not a Qt Test: it runs against the Windows build of Qt too, which has no Qt Test
// and no ICU, where CP932 is decoded by the system's converter.

namespace quorv {
namespace {

using namespace std::string_view_literals;

std::u16string Decoded(std::string_view bytes, bool open = false) {
  return DecodeForDisplay(bytes, open).toStdU16String();
}

struct TDecodeCase {
  std::string Name;
  std::string Bytes;
  bool Open;  // the unfinished last line of a followed file
  std::u16string Text;
};

std::vector<TDecodeCase> DecodeCases() {
  std::vector<TDecodeCase> cases = {
      {"empty", "", false, u""},
      {"ASCII with tab and control", "a\tb\x1a\x7f", false, u"a\tb\x1a\x7f"},
      {"UTF-8 Japanese", "\xe3\x81\x82\xe6\x97\xa5 ok", false, u"あ日 ok"},
      {"UTF-8 byte order mark kept", "\xef\xbb\xbfx", false, u"\uFEFFx"},
      {"UTF-8 outside the BMP", "\xf0\x9f\x98\x80", false, u"\U0001F600"},
      {"CP932 Japanese", "\x82\xa0\x93\xfa ok", false, u"あ日 ok"},
      {"CP932 half-width katakana", "\xb1\xdf", false, u"ｱﾟ"},
      {"CP932 keeps ASCII controls", "\x82\xa0\x1a\x7f\x1c", false, u"あ\x1a\x7f\x1c"},
      {"CP932 NEC extension", "\x87\x40", false, u"①"},
      {"CP932 IBM extension", "\xfa\x40", false, u"ⅰ"},
      {"overlong UTF-8 read as CP932", "\xc0\xaf", false, u"ﾀｯ"},
      {"UTF-8 surrogate read as CP932", "\xed\xa0\x80", false, u"\u605D\uFFFD"},
      {"bytes that start nothing", "a\x80\xa0\xfd\xfe\xff", false,
       u"a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"lead byte at the end", "a\x82", false, u"a\uFFFD"},
      {"lead byte before a bad trail", "\x82 z", false, u"\uFFFD z"},
      {"undefined pair", "x\x85\x40y", false, u"x\uFFFDy"},
      {"undefined pair between defined ones", "\x82\xa0\x85\x40\x82\xa2", false, u"あ\uFFFDい"},
      {"cut UTF-8 character, finished, read as CP932", "ok\xe3\x81", false, u"ok縺"},
      {"invalid UTF-8 before the cut: CP932, trail shown", "\x82\xa0\xe3\x81", true, u"あ縺"},
      {"CP932 half line cut after a lead byte, open: held back", "\x8c\x78\x8d", true, u"警"},
      {"CP932 half line cut after a lead byte, finished", "\x8c\x78\x8d", false, u"警\uFFFD"},
  };
  // The unfinished last line cut inside a character: the cut character is held back until the
  // rest arrives. (Finished, such a line is not UTF-8 and shows as CP932, above.)
  const std::string line = "\xe2\x8f\xb1 \xe5\x86\x8d\xc3\xa9\xf0\x9f\x98\x80";
  const std::u16string whole = u"⏱ 再é\U0001F600";
  const struct {
    const char* Name;
    std::size_t Start;
    std::size_t Length;
    std::size_t Units;  // UTF-16 code units before the character
  } characters[] = {{"2-byte", 7, 2, 3}, {"3-byte", 4, 3, 2}, {"4-byte", 9, 4, 4}};
  for (const auto& c : characters) {
    for (std::size_t cut = 1; cut < c.Length; ++cut) {
      cases.push_back(
          {std::string(c.Name) + " character, open, cut after byte " + std::to_string(cut),
           line.substr(0, c.Start + cut), true, whole.substr(0, c.Units)});
    }
    const std::size_t wholeUnits = c.Units + (c.Length == 4 ? 2 : 1);
    cases.push_back({std::string(c.Name) + " character, open, whole",
                     line.substr(0, c.Start + c.Length), true, whole.substr(0, wholeUnits)});
  }
  cases.push_back({"whole line, open", line, true, whole});
  return cases;
}

TEST(DisplayTextTest, Decodes) {
  for (const TDecodeCase& c : DecodeCases()) {
    SCOPED_TRACE(c.Name);
    const std::u16string decoded = Decoded(c.Bytes, c.Open);
    EXPECT_EQ(decoded, c.Text);
    EXPECT_LE(decoded.size(), c.Bytes.size());
  }
}

// The character-by-character reading agrees with the whole-line decoding, for CP932 and for
// UTF-8.
TEST(DisplayTextTest, CharactersAgreeWithTheLine) {
  const struct {
    const char* Name;
    std::string_view Line;
  } cases[] = {{"UTF-8", "a\t\xe3\x81\x82\xf0\x9f\x98\x80\xc3\xa9z"sv},
               {"CP932", "\x8c\x78\x8d\x90\xb1 \x82\x85\x40\xff\x82"sv}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TLineForm form = FormOf(c.Line, false);
    std::u16string joined;
    for (std::size_t i = 0; i < c.Line.size();) {
      const std::string_view rest = c.Line.substr(i);
      if (form.Encoding == TEncoding::Utf8) {
        const TUtf8Char character = DecodeUtf8Char(rest);
        ASSERT_EQ(character.Kind, TUtf8Kind::Char);
        joined += QString::fromUcs4(&character.Code, 1).toStdU16String();
        i += character.Length;
      } else {
        const std::size_t size = std::max<std::size_t>(1, Cp932CharLength(rest));
        joined += Cp932Char(rest.substr(0, size));
        i += size;
      }
    }
    EXPECT_EQ(joined, Decoded(c.Line));
  }
}

// Every one- and two-byte sequence, and every three-byte one with an ASCII or continuation third
// byte: well-formed exactly when Qt says so.
TEST(DisplayTextTest, Utf8RulesAgreeWithQt) {
  int disagreements = 0;
  const auto check = [&](const std::string& bytes) {
    const bool ours = ScanUtf8(bytes).Stop == TUtf8Kind::Char;
    const bool qts = QByteArrayView(bytes.data(), std::ssize(bytes)).isValidUtf8();
    if (ours != qts && ++disagreements <= 10) {
      ADD_FAILURE() << QByteArray::fromStdString(bytes).toHex(' ').toStdString();
    }
  };
  for (int a = 0; a < 256; ++a) {
    check(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 256; ++b) {
      check({static_cast<char>(a), static_cast<char>(b)});
      for (const char c : {'a', '\x80', '\xbf'})
        check({static_cast<char>(a), static_cast<char>(b), c});
    }
  }
  EXPECT_EQ(disagreements, 0);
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

// A long run of pairs, defined and undefined mixed: none is lost or shifted.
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
