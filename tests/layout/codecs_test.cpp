/*
 * Checks that bytes in a given encoding come out as the same text whichever way they are read: the
 * line at once by DecodeForDisplay, or character after character by CharAt and CharLength up to
 * the end FormOf allows. A table of byte strings feeds one parameterized test, and a sweep over
 * lead and trail bytes covers pairs the table doesn't list. The opposite way comes next, from a
 * text to the bytes and character starts a search uses, and then the stored names of the
 * encodings.
 */
#include "layout/codecs.h"

#include <gtest/gtest.h>

#include <QStringDecoder>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "layout/display_text.h"
#include "layout/encoding_names.h"
#include "layout/find_needles.h"
#include "qt_print.h"

namespace quorv {
namespace {

// The text of `line` read character after character, as the view places it.
QString ByCharacters(TEncoding encoding, std::string_view line) {
  QString text;
  for (std::size_t i = 0; i < line.size();) {
    TCodedChar c = CharAt(encoding, line.substr(i));
    // A mismatch comes back as the text itself, so the caller's comparison fails and prints the
    // byte offset.
    if (CharLength(encoding, line.substr(i)) != c.Length) {
      return QStringLiteral("CharLength and CharAt disagree at %1").arg(i);
    }
    // A length of 0 would leave i where it is and loop for ever, so the cut byte counts as one and
    // shows as a replacement: in EUC-JP \xc6\xfc\xcb gives 日, then U+FFFD for \xcb.
    if (c.Length == 0) c = {1, KReplacementChar};  // a cut character at the end
    text += QString::fromUcs4(&c.Code, 1);
    i += c.Length;
  }
  return text;
}

struct TDecodeCase {
  const char* Name;
  TEncoding Encoding;
  std::string Bytes;
  std::u16string Text;
  bool Open = false;  // the unfinished last line of a followed file
};

void PrintTo(const TDecodeCase& c, std::ostream* out) { *out << c.Name; }

// A byte that can't begin or finish a character is marked alone and reading resumes at the next
// byte: the finished GB18030 cut 81 30 86 gives U+FFFD, the digit 0, U+FFFD. A hex escape takes in
// every hex digit after it, so the letter following one must not be a to f, as in \x81z.
const std::vector<TDecodeCase> KDecodeCases = {
    {"Windows-1252 Latin-1 text", TEncoding::Windows1252, "caf\xe9 r\xe9sum\xe9 na\xefve",
     u"café résumé naïve"},
    {"Windows-1252 euro and quotes", TEncoding::Windows1252, "\x80 \x93x\x94", u"€ “x”"},
    {"Windows-1252 undefined byte", TEncoding::Windows1252, "a\x81z", u"a\uFFFDz"},
    {"ISO-8859-1", TEncoding::Iso8859_1, "caf\xe9 \xa4", u"café ¤"},
    {"ISO-8859-1 C1 control", TEncoding::Iso8859_1, "a\x85z", u"a\uFFFDz"},
    {"ISO-8859-15 euro", TEncoding::Iso8859_15, "\xa4 \xbd", u"€ œ"},
    {"Windows-1250", TEncoding::Windows1250, "\x9a\x9e\xe8", u"šžč"},
    {"ISO-8859-2", TEncoding::Iso8859_2, "\xb9\xbe", u"šž"},
    {"Windows-1251", TEncoding::Windows1251, "\xcf\xf0\xe8\xe2\xe5\xf2", u"Привет"},
    {"KOI8-R", TEncoding::Koi8R, "\xf0\xd2\xc9\xd7\xc5\xd4", u"Привет"},
    {"Windows-1253", TEncoding::Windows1253, "\xc1\xe2", u"Αβ"},
    {"Windows-1254", TEncoding::Windows1254, "\xfe\xf0", u"şğ"},
    {"EUC-JP", TEncoding::EucJp, "\xc6\xfc\xcb\xdc\xb8\xec ok", u"日本語 ok"},
    {"EUC-JP half-width katakana and JIS X 0212", TEncoding::EucJp, "\x8e\xb1\x8f\xb0\xa1", u"ｱ丂"},
    {"EUC-JP lead before ASCII", TEncoding::EucJp, "\xc6z", u"\uFFFDz"},
    {"EUC-JP stray bytes", TEncoding::EucJp, "\x80\xff\x8e\xe0", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"EUC-JP lead at the end, finished", TEncoding::EucJp, "\xc6\xfc\xcb", u"日\uFFFD"},
    {"EUC-JP lead at the end, open: held back", TEncoding::EucJp, "\xc6\xfc\xcb", u"日", true},
    {"EUC-JP three-byte cut, open: held back", TEncoding::EucJp, "a\x8f\xb0", u"a", true},
    {"EUC-KR", TEncoding::EucKr, "\xc7\xd1\xb1\xdb", u"한글"},
    {"GB18030 two-byte", TEncoding::Gb18030, "\xc4\xe3\xba\xc3 \xa2\xe3", u"你好 €"},
    {"GB18030 four-byte", TEncoding::Gb18030, "\x81\x30\x86\x38\x95\x32\x82\x36", u"À\U00020000"},
    {"GB18030 invalid single bytes", TEncoding::Gb18030, "\x80\xff", u"\uFFFD\uFFFD"},
    {"GB18030 four-byte cut, finished", TEncoding::Gb18030, "\x81\x30\x86", u"\uFFFD0\uFFFD"},
    {"GB18030 four-byte cut, open: held back", TEncoding::Gb18030, "x\x81\x30\x86", u"x", true},
    {"Big5", TEncoding::Big5, "\xa4\xa4\xa4\xe5", u"中文"},
    {"Big5 bad trail", TEncoding::Big5, "\xa4\x20", u"\uFFFD "},
    {"UTF-8 chosen: invalid bytes marked", TEncoding::Utf8, "caf\xe9 \xe3\x81\x82",
     u"caf\uFFFD あ"},
    {"UTF-8 chosen: an encoded surrogate, a mark a byte", TEncoding::Utf8, "\xed\xa0\x80z",
     u"\uFFFD\uFFFD\uFFFDz"},
    {"UTF-8 chosen: cut character, finished", TEncoding::Utf8, "a\xe3\x81", u"a\uFFFD\uFFFD"},
    {"UTF-8 chosen: cut character, open: held back", TEncoding::Utf8, "a\xe3\x81", u"a", true},
    {"CP932 chosen: a valid UTF-8 line", TEncoding::Cp932, "\xe3\x81\x82", u"縺\uFFFD"},
};

class Decodes : public ::testing::TestWithParam<TDecodeCase> {};

// The whole-line decoding, the character-by-character reading and the held-back end agree.
TEST_P(Decodes, WholeLineAndByCharactersAgree) {
  const TDecodeCase& c = GetParam();
  if (!EncodingAvailable(c.Encoding)) GTEST_SKIP() << "Qt has no converter for it here";
  const std::string_view line = c.Bytes;
  const QString text = QString::fromStdU16String(c.Text);
  const QString decoded = DecodeForDisplay(line, c.Open, c.Encoding);
  EXPECT_EQ(decoded, text);
  EXPECT_LE(static_cast<std::size_t>(decoded.size()), c.Bytes.size());
  const TLineForm form = FormOf(line, c.Open, c.Encoding);
  // A chosen encoding is kept even where the bytes would suit another: e3 81 82 is a whole UTF-8
  // character, yet as CP932 it reads 縺 and a replacement.
  EXPECT_EQ(form.Encoding, c.Encoding);
  // Only the first Shown bytes are read one by one, so a wrong held-back end shows up here: for
  // the open \xc6\xfc\xcb it must be 2 to give 日, for the finished one 3 to give the replacement
  // as well.
  EXPECT_EQ(ByCharacters(c.Encoding, line.substr(0, form.Shown)), text);
}

INSTANTIATE_TEST_SUITE_P(Encodings, Decodes, ::testing::ValuesIn(KDecodeCases));

// Every lead byte with every trail, in every encoding: never more code units than bytes, and
// no byte vanishes (the space after the pair is always there).
TEST(Codecs, NeverDropsOrOverflows) {
  for (const TEncodingName& name : OfferedEncodings()) {
    if (!name.Choice) continue;
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
      for (int trail = 0; trail <= 0xFF; ++trail) {
        // The braces build exactly three bytes, so a trail of 0x00 is kept where a C string would
        // end.
        const std::string bytes{static_cast<char>(lead), static_cast<char>(trail), ' '};
        const QString decoded = DecodeForDisplay(bytes, false, name.Choice);
        // A pair read as one character leaves 2 units with the space, two bytes read apart leave
        // 3; fewer means a lost byte or a swallowed space. ASSERT stops at the first bad pair
        // instead of reporting up to 32768 for one encoding.
        ASSERT_TRUE(decoded.size() >= 2 && decoded.size() <= 3 && decoded.back() == QChar(u' '))
            << name.Name << std::hex << ' ' << lead << ' ' << trail;
      }
    }
  }
}

// Find looks for the bytes the view shows as the text, and only at a character's start.
TEST(Codecs, FindsWhatTheViewShows) {
  if (!EncodingAvailable(TEncoding::EucJp) || !EncodingAvailable(TEncoding::Windows1252)) {
    GTEST_SKIP() << "Qt has no converter for EUC-JP or Windows-1252 here";
  }
  EXPECT_EQ(EncodeAs(TEncoding::EucJp, QStringLiteral("日本")),
            std::optional<std::string>("\xc6\xfc\xcb\xdc"));
  EXPECT_EQ(EncodeAs(TEncoding::Windows1252, QStringLiteral("café")),
            std::optional<std::string>("caf\xe9"));
  // A character without a code in the encoding gives no bytes to look for, and neither does
  // U+FFFD, the mark the view puts in place of undecodable bytes.
  EXPECT_EQ(EncodeAs(TEncoding::Windows1252, QStringLiteral("日")), std::nullopt);
  EXPECT_EQ(EncodeAs(TEncoding::EucJp, QStringLiteral("\uFFFD")), std::nullopt);
  const std::vector<TNeedle> needles = FindNeedles(QStringLiteral("本"), TEncoding::EucJp);
  ASSERT_EQ(needles.size(), std::size_t{1});
  EXPECT_EQ(needles[0].Form, TNeedleForm::Chosen);

  // "\xfc\xcb" lies across 日 and 本 in EUC-JP: not a character's start.
  const auto startsChar = CharStartTest(TEncoding::EucJp);
  // ASSERT, because the function is called right below and is null for an encoding such as
  // Windows-1252, where each byte starts a character.
  ASSERT_TRUE(startsChar != nullptr);
  const std::string_view line = "a\xc6\xfc\xcb\xdc";
  EXPECT_TRUE(startsChar(line, 1));
  EXPECT_FALSE(startsChar(line, 2));
  EXPECT_TRUE(startsChar(line, 3));
  EXPECT_TRUE(CharStartTest(TEncoding::Windows1252) == nullptr);
}

struct TStoredNameCase {
  const char* Name;
  std::string Stored;
  std::string_view Reads;  // the name of the choice it reads as
};

void PrintTo(const TStoredNameCase& c, std::ostream* out) { *out << c.Name; }

class StoredNames : public ::testing::TestWithParam<TStoredNameCase> {};

TEST_P(StoredNames, ReadAsTheirChoice) {
  const TStoredNameCase& c = GetParam();
  for (const TEncodingName& name : EncodingNames()) {
    if (name.Name == c.Reads && name.Choice && !EncodingAvailable(*name.Choice)) {
      GTEST_SKIP() << "Qt has no converter for it here";
    }
  }
  // NameOf turns the choice back into the listed spelling, so the stored euc-jp compares equal to
  // EUC-JP.
  EXPECT_EQ(NameOf(ChoiceNamed(c.Stored)), c.Reads);
}

// Letter case is forgiven but blanks are not, and a name that isn't recognized falls back to
// Automatic. The last case gives its length because the constructor from a C string would stop
// before the zero byte.
INSTANTIATE_TEST_SUITE_P(Names, StoredNames,
                         ::testing::Values(TStoredNameCase{"UTF-8", "UTF-8", "UTF-8"},
                                           TStoredNameCase{"other letter case", "euc-jp", "EUC-JP"},
                                           TStoredNameCase{"Shift_JIS", "Shift_JIS", "Shift_JIS"},
                                           TStoredNameCase{"Automatic", "Automatic", "Automatic"},
                                           TStoredNameCase{"unknown", "EBCDIC", "Automatic"},
                                           TStoredNameCase{"empty", "", "Automatic"},
                                           TStoredNameCase{"with blanks", " UTF-8", "Automatic"},
                                           TStoredNameCase{"not text", std::string("\xff\x00", 2),
                                                           "Automatic"}));

// Each offered encoding's name reads back as it. Automatic, UTF-8, CP932 and ISO-8859-1 are
// offered everywhere; where Qt has ICU (as on Debian), every encoding the list names.
TEST(Codecs, NamesRoundTrip) {
  std::vector<TEncodingChoice> offered;
  for (const TEncodingName& name : OfferedEncodings()) {
    EXPECT_EQ(ChoiceNamed(name.Name), name.Choice) << name.Name;
    offered.push_back(name.Choice);
  }
  for (const TEncodingChoice always :
       {TEncodingChoice(), TEncodingChoice(TEncoding::Utf8), TEncodingChoice(TEncoding::Cp932),
        TEncodingChoice(TEncoding::Iso8859_1)}) {
    EXPECT_TRUE(std::find(offered.begin(), offered.end(), always) != offered.end());
  }
  // A valid EUC-JP decoder serves as the sign that ICU is there; without it the list may be
  // shorter, and only the four choices above are required.
  if (QStringDecoder("EUC-JP").isValid()) {
    EXPECT_EQ(offered.size(), EncodingNames().size());
  }
}

}  // namespace
}  // namespace quorv
