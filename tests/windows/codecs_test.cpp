/*
 * Checks how a line's bytes turn into text, how text turns back into bytes for find, and how an
 * encoding's name is stored and read. The decoding rows run each line through three routes that
 * must agree: the whole line at once, one character at a time, and the count of bytes that may be
 * shown yet. Byte pairs from a high lead are then tried in the offered encodings to prove that
 * nothing disappears, and the last tests cover needles, character starts and names.
 */
#include "layout/codecs.h"

#include <QStringDecoder>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "layout/encoding_names.h"
#include "layout/find_needles.h"

namespace quorv {
namespace {

// The length is passed on, so zero bytes stay inside the view. It points into `bytes`, which must
// outlive it.
std::string_view View(const QByteArray& bytes) {
  return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The text of `line` read character after character, as the view places it.
QString ByCharacters(TEncoding encoding, std::string_view line) {
  QString text;
  for (std::size_t i = 0; i < line.size();) {
    TCodedChar c = CharAt(encoding, line.substr(i));
    // The disagreement is returned as text, so the caller's comparison fails and shows the offset.
    if (CharLength(encoding, line.substr(i)) != c.Length) {
      return QStringLiteral("CharLength and CharAt disagree at %1").arg(i);
    }
    // Length 0 means the character is cut by the end of the line. Taking one byte with a mark
    // keeps the loop moving; with 0 it would never end.
    if (c.Length == 0) c = {1, KReplacementChar};  // a cut character at the end
    // A code point beyond the BMP becomes a surrogate pair here, so one character can add two code
    // units.
    text += QString::fromUcs4(&c.Code, 1);
    i += c.Length;
  }
  return text;
}

}  // namespace

class TCodecsTest : public QObject {
  Q_OBJECT

private slots:
  // The bytes come from plain literals, which end at the first zero byte; a row that needs one
  // must give the length too.
  void Decodes_data() {
    QTest::addColumn<TEncoding>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("open");  // the unfinished last line of a followed file
    QTest::addColumn<QString>("text");
    const auto row = [](const char* name, TEncoding encoding, const QByteArray& bytes,
                        const QString& text, bool open = false) {
      // Values must be streamed in the order the columns were added, which differs from the order
      // of the parameters.
      QTest::newRow(name) << encoding << bytes << open << text;
    };
    row("Windows-1252 Latin-1 text", TEncoding::Windows1252, "caf\xe9 r\xe9sum\xe9 na\xefve",
        QStringLiteral("café résumé naïve"));
    row("Windows-1252 euro and quotes", TEncoding::Windows1252, "\x80 \x93x\x94",
        QStringLiteral("€ “x”"));
    row("Windows-1252 undefined byte", TEncoding::Windows1252, "a\x81z",
        QStringLiteral("a\uFFFDz"));
    row("ISO-8859-1", TEncoding::Iso8859_1, "caf\xe9 \xa4", QStringLiteral("café ¤"));
    row("ISO-8859-1 C1 control", TEncoding::Iso8859_1, "a\x85z", QStringLiteral("a\uFFFDz"));
    row("ISO-8859-15 euro", TEncoding::Iso8859_15, "\xa4 \xbd", QStringLiteral("€ œ"));
    row("Windows-1250", TEncoding::Windows1250, "\x9a\x9e\xe8", QStringLiteral("šžč"));
    row("ISO-8859-2", TEncoding::Iso8859_2, "\xb9\xbe", QStringLiteral("šž"));
    row("Windows-1251", TEncoding::Windows1251, "\xcf\xf0\xe8\xe2\xe5\xf2",
        QStringLiteral("Привет"));
    row("KOI8-R", TEncoding::Koi8R, "\xf0\xd2\xc9\xd7\xc5\xd4", QStringLiteral("Привет"));
    row("Windows-1253", TEncoding::Windows1253, "\xc1\xe2", QStringLiteral("Αβ"));
    row("Windows-1254", TEncoding::Windows1254, "\xfe\xf0", QStringLiteral("şğ"));
    row("EUC-JP", TEncoding::EucJp, "\xc6\xfc\xcb\xdc\xb8\xec ok", QStringLiteral("日本語 ok"));
    // 0x8E opens a two-byte character and 0x8F a three-byte one, so five bytes give two
    // characters.
    row("EUC-JP half-width katakana and JIS X 0212", TEncoding::EucJp, "\x8e\xb1\x8f\xb0\xa1",
        QStringLiteral("ｱ丂"));
    // A lead with a bad trail costs only itself: the z is read afresh.
    row("EUC-JP lead before ASCII", TEncoding::EucJp, "\xc6z", QStringLiteral("\uFFFDz"));
    // 0xE0 is no valid trail for 0x8E, so 0x8E is marked alone and 0xE0 is then a lead with
    // nothing after it: four bytes, four marks.
    row("EUC-JP stray bytes", TEncoding::EucJp, "\x80\xff\x8e\xe0",
        QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD"));
    row("EUC-JP lead at the end, finished", TEncoding::EucJp, "\xc6\xfc\xcb",
        QStringLiteral("日\uFFFD"));
    // Same bytes as the row before, but the line may still grow, so 0xCB waits for its trail
    // instead of showing a mark that would later change.
    row("EUC-JP lead at the end, open: held back", TEncoding::EucJp, "\xc6\xfc\xcb",
        QStringLiteral("日"), true);
    row("EUC-JP three-byte cut, open: held back", TEncoding::EucJp, "a\x8f\xb0",
        QStringLiteral("a"), true);
    row("EUC-KR", TEncoding::EucKr, "\xc7\xd1\xb1\xdb", QStringLiteral("한글"));
    row("GB18030 two-byte", TEncoding::Gb18030, "\xc4\xe3\xba\xc3 \xa2\xe3",
        QStringLiteral("你好 €"));
    // Eight bytes give three code units: one for À and a surrogate pair for U+20000.
    row("GB18030 four-byte", TEncoding::Gb18030, "\x81\x30\x86\x38\x95\x32\x82\x36",
        QStringLiteral("À\U00020000"));
    row("GB18030 invalid single bytes", TEncoding::Gb18030, "\x80\xff",
        QStringLiteral("\uFFFD\uFFFD"));
    // Once the four-byte form fails, reading resumes one byte later, so 0x30 shows as the digit 0
    // between two marks.
    row("GB18030 four-byte cut, finished", TEncoding::Gb18030, "\x81\x30\x86",
        QStringLiteral("\uFFFD0\uFFFD"));
    row("GB18030 four-byte cut, open: held back", TEncoding::Gb18030, "x\x81\x30\x86",
        QStringLiteral("x"), true);
    row("Big5", TEncoding::Big5, "\xa4\xa4\xa4\xe5", QStringLiteral("中文"));
    row("Big5 bad trail", TEncoding::Big5, "\xa4\x20", QStringLiteral("\uFFFD "));
    // A chosen UTF-8 has no fallback to CP932: the bad byte is marked and the valid character
    // after it still decodes.
    row("UTF-8 chosen: invalid bytes marked", TEncoding::Utf8, "caf\xe9 \xe3\x81\x82",
        QStringLiteral("caf\uFFFD あ"));
    row("UTF-8 chosen: an encoded surrogate, a mark a byte", TEncoding::Utf8, "\xed\xa0\x80z",
        QStringLiteral("\uFFFD\uFFFD\uFFFDz"));
    row("UTF-8 chosen: cut character, finished", TEncoding::Utf8, "a\xe3\x81",
        QStringLiteral("a\uFFFD\uFFFD"));
    row("UTF-8 chosen: cut character, open: held back", TEncoding::Utf8, "a\xe3\x81",
        QStringLiteral("a"), true);
    // These three bytes are あ in UTF-8, but the choice wins: 0xE3 0x81 is one CP932 character and
    // 0x82 a lead without a trail.
    row("CP932 chosen: a valid UTF-8 line", TEncoding::Cp932, "\xe3\x81\x82",
        QStringLiteral("縺\uFFFD"));
  }

  // The whole-line decoding, the character-by-character reading and the held-back end agree.
  void Decodes() {
    QFETCH(TEncoding, encoding);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, open);
    QFETCH(QString, text);
    // Converters depend on how Qt was built; this skips the one row and leaves the others running.
    if (!EncodingAvailable(encoding)) QSKIP("Qt has no converter for it here");
    const std::string_view line = View(bytes);
    const QString decoded = DecodeForDisplay(line, open, encoding);
    QCOMPARE(decoded, text);
    QVERIFY(decoded.size() <= bytes.size());
    const TLineForm form = FormOf(line, open, encoding);
    QCOMPARE(form.Encoding, encoding);
    // Only the shown bytes are read, or a held-back end would come out as marks. For the open
    // GB18030 row, "x\x81\x30\x86", Shown has to be 1.
    QCOMPARE(ByCharacters(encoding, line.substr(0, form.Shown)), text);
  }

  // Every lead byte with every trail, in every encoding: never more code units than bytes, and
  // no byte vanishes (the space after the pair is always there).
  void NeverDropsOrOverflows() {
    for (const TEncodingName& name : OfferedEncodings()) {
      // Automatic holds no encoding of its own, so it is passed over.
      if (!name.Choice) continue;
      for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int trail = 0; trail <= 0xFF; ++trail) {
          const std::string bytes{static_cast<char>(lead), static_cast<char>(trail), ' '};
          const QString decoded = DecodeForDisplay(bytes, false, name.Choice);
          // The pair gives one or two code units and the space one more, hence 2 to 3: a valid
          // two-byte character makes 2, two marks make 3.
          QVERIFY2(decoded.size() >= 2 && decoded.size() <= 3 && decoded.back() == QChar(u' '),
                   qPrintable(QStringLiteral("%1 %2 %3")
                                  .arg(QString::fromLatin1(name.Name.data()))
                                  .arg(lead, 0, 16)
                                  .arg(trail, 0, 16)));
        }
      }
    }
  }

  // Find looks for the bytes the view shows as the text, and only at a character's start.
  void FindsWhatTheViewShows() {
    QCOMPARE(EncodeAs(TEncoding::EucJp, QStringLiteral("日本")),
             std::optional<std::string>("\xc6\xfc\xcb\xdc"));
    QCOMPARE(EncodeAs(TEncoding::Windows1252, QStringLiteral("café")),
             std::optional<std::string>("caf\xe9"));
    QCOMPARE(EncodeAs(TEncoding::Windows1252, QStringLiteral("日")), std::nullopt);
    // The mark stands in the view for undecodable bytes of differing values, so there are no bytes
    // to look for.
    QCOMPARE(EncodeAs(TEncoding::EucJp, QStringLiteral("\uFFFD")), std::nullopt);
    const std::vector<TNeedle> needles = FindNeedles(QStringLiteral("本"), TEncoding::EucJp);
    QCOMPARE(needles.size(), std::size_t{1});
    QCOMPARE(needles[0].Form, TNeedleForm::Chosen);

    // "\xfc\xcb" lies across 日 and 本 in EUC-JP: not a character's start.
    const auto startsChar = CharStartTest(TEncoding::EucJp);
    // Checked before the calls below, since null is a valid answer, as the last line of this test
    // shows.
    QVERIFY(startsChar != nullptr);
    const std::string_view line = "a\xc6\xfc\xcb\xdc";
    // 日 takes offsets 1 and 2, 本 offsets 3 and 4, so 1 and 3 are starts and 2 is not.
    QVERIFY(startsChar(line, 1));
    QVERIFY(!startsChar(line, 2));
    QVERIFY(startsChar(line, 3));
    // In a single-byte encoding each byte starts a character, so there is no test to hand out.
    QVERIFY(CharStartTest(TEncoding::Windows1252) == nullptr);
  }

  void StoredNames_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("reads");  // the name of the choice it reads as
    // A bare literal streams as a QString, which suits the second column; the first needs the
    // explicit QByteArray.
    QTest::newRow("UTF-8") << QByteArray("UTF-8") << "UTF-8";
    QTest::newRow("other letter case") << QByteArray("euc-jp") << "EUC-JP";
    QTest::newRow("Shift_JIS") << QByteArray("Shift_JIS") << "Shift_JIS";
    QTest::newRow("Automatic") << QByteArray("Automatic") << "Automatic";
    QTest::newRow("unknown") << QByteArray("EBCDIC") << "Automatic";
    QTest::newRow("empty") << QByteArray() << "Automatic";
    // Blanks are not trimmed: the name must match whole, letter case aside.
    QTest::newRow("with blanks") << QByteArray(" UTF-8") << "Automatic";
    // The explicit length keeps the zero byte in the name.
    QTest::newRow("not text") << QByteArray("\xff\x00", 2) << "Automatic";
  }

  void StoredNames() {
    QFETCH(QByteArray, name);
    QFETCH(QString, reads);
    // Going through the choice and back gives the list's own spelling, so "euc-jp" comes out as
    // "EUC-JP".
    const std::string_view read = NameOf(ChoiceNamed(View(name)));
    QCOMPARE(QString::fromLatin1(read.data(), static_cast<qsizetype>(read.size())), reads);
  }

  // Each offered encoding's name reads back as it. Automatic, UTF-8, CP932 and ISO-8859-1 are
  // offered everywhere; where Qt has ICU (as on Debian), every encoding the list names.
  void NamesRoundTrip() {
    std::vector<TEncodingChoice> offered;
    for (const TEncodingName& name : OfferedEncodings()) {
      QCOMPARE(ChoiceNamed(name.Name), name.Choice);
      offered.push_back(name.Choice);
    }
    for (const TEncodingChoice always :
         {TEncodingChoice(), TEncodingChoice(TEncoding::Utf8), TEncodingChoice(TEncoding::Cp932),
          TEncodingChoice(TEncoding::Iso8859_1)}) {
      QVERIFY(std::find(offered.begin(), offered.end(), always) != offered.end());
    }
    // EUC-JP serves as the probe for ICU, as Qt's built-in converters lack it. Without it the
    // offered list may be shorter, so its size is not compared.
    if (QStringDecoder("EUC-JP").isValid()) QCOMPARE(offered.size(), EncodingNames().size());
  }
};

}  // namespace quorv

// No application object is created, so code tested here must not need one or an event loop.
QTEST_APPLESS_MAIN(quorv::TCodecsTest)
#include "codecs_test.moc"
