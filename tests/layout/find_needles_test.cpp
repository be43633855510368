/*
 * Checks the bytes a search text turns into: its CP932 codes, which must also decode back to the
 * same text, and the needles made from it, each marked with the form of line it is looked for in.
 */
#include "layout/find_needles.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "layout/display_text.h"
#include "qt_print.h"

namespace quorv {
namespace {

struct TCp932Case {
  const char* Name;
  std::u16string Text;
  std::string Bytes;
};

void PrintTo(const TCp932Case& c, std::ostream* out) { *out << c.Name; }

class Cp932Codes : public ::testing::TestWithParam<TCp932Case> {};

// Each character's CP932 code; where CP932 has two codes for one character, the one Windows
// writes: the JIS row before NEC's, IBM's extensions before NEC's selection of them.
TEST_P(Cp932Codes, AsWindowsWritesThem) {
  const TCp932Case& c = GetParam();
  const QString text = QString::fromStdU16String(c.Text);
  const std::optional<std::string> encoded = EncodeCp932(text);
  ASSERT_TRUE(encoded.has_value());
  EXPECT_EQ(QByteArray::fromStdString(*encoded), QByteArray::fromStdString(c.Bytes));
  // With no encoding given, bytes that are valid UTF-8 are read as UTF-8, so a non-ASCII case
  // added here needs a code that is not also valid UTF-8, or it comes back as another text.
  EXPECT_EQ(DecodeForDisplay(*encoded), text);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, Cp932Codes,
    ::testing::Values(TCp932Case{"ASCII", u"C:\\temp ~", "C:\\temp ~"},
                      TCp932Case{"kana and kanji", u"エラー発生",
                                 "\x83\x47\x83\x89\x81\x5b\x94\xad\x90\xb6"},
                      TCp932Case{"half-width katakana", u"ｴﾗｰ", "\xb4\xd7\xb0"},
                      TCp932Case{"JIS row before NEC's", u"∵", "\x81\xe6"},
                      TCp932Case{"NEC's row before IBM's", u"Ⅰ", "\x87\x54"},
                      TCp932Case{"IBM's before NEC's selection", u"ⅰ", "\xfa\x40"}));

TEST(FindNeedles, ByLineForm) {
  EXPECT_TRUE(FindNeedles(QString()).empty());
  const std::vector<TNeedle> ascii = FindNeedles(QStringLiteral("ERROR"));
  // ASCII has the same bytes in UTF-8 and in CP932, so one needle serves lines of both kinds.
  ASSERT_EQ(ascii.size(), std::size_t{1});
  EXPECT_EQ(ascii[0].Form, TNeedleForm::Any);
  const std::vector<TNeedle> kana = FindNeedles(QString::fromUtf8("エラー"));
  // The two encodings differ for kana: UTF-8 comes first, CP932 second, and the checks below go by
  // that order.
  ASSERT_EQ(kana.size(), std::size_t{2});
  EXPECT_EQ(QByteArray::fromStdString(kana[0].Bytes),
            QByteArray("\xe3\x82\xa8\xe3\x83\xa9\xe3\x83\xbc"));
  EXPECT_EQ(kana[0].Form, TNeedleForm::Utf8);
  EXPECT_EQ(kana[1].Form, TNeedleForm::Cp932);
  const std::vector<TNeedle> accented = FindNeedles(QString::fromUtf8("café"));
  ASSERT_EQ(accented.size(), std::size_t{1});  // é has no CP932 code
  EXPECT_EQ(accented[0].Form, TNeedleForm::Utf8);
}

}  // namespace
}  // namespace quorv
