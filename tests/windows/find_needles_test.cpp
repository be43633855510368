/*
 * Checks how search text becomes the bytes to look for in UTF-8 and CP932 lines. One test encodes
 * each table row, compares the exact bytes and decodes them back; the other checks which needles a
 * text yields and in what order. Qt Test pairs Cp932Codes with Cp932Codes_data by name and runs it
 * once per row.
 */
#include "layout/find_needles.h"

#include <QTest>

#include "layout/display_text.h"

namespace quorv {

class TFindNeedlesTest : public QObject {
  Q_OBJECT

private slots:
  // Each character's CP932 code; where CP932 has two codes for one character, the one Windows
  // writes: the JIS row before NEC's, IBM's extensions before NEC's selection of them.
  void Cp932Codes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // CP932 keeps 0x5C as the backslash and 0x7E as the tilde, so both must come out unchanged.
    QTest::newRow("ASCII") << QStringLiteral("C:\\temp ~") << QByteArray("C:\\temp ~");
    QTest::newRow("kana and kanji") << QString::fromUtf8("エラー発生")
                                    << QByteArray("\x83\x47\x83\x89\x81\x5b\x94\xad\x90\xb6");
    QTest::newRow("half-width katakana") << QString::fromUtf8("ｴﾗｰ") << QByteArray("\xb4\xd7\xb0");
    QTest::newRow("JIS row before NEC's") << QString::fromUtf8("∵") << QByteArray("\x81\xe6");
    QTest::newRow("NEC's row before IBM's") << QString::fromUtf8("Ⅰ") << QByteArray("\x87\x54");
    QTest::newRow("IBM's before NEC's selection")
        << QString::fromUtf8("ⅰ") << QByteArray("\xfa\x40");
  }
  void Cp932Codes() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const std::optional<std::string> encoded = EncodeCp932(text);
    // A failed check returns from the test, so the optional is dereferenced below only when it
    // holds a value.
    QVERIFY(encoded.has_value());
    QCOMPARE(QByteArray::fromStdString(*encoded), bytes);
    QCOMPARE(DecodeForDisplay(*encoded), text);
  }

  void Needles() {
    QVERIFY(FindNeedles(QString()).empty());
    const std::vector<TNeedle> ascii = FindNeedles(QStringLiteral("ERROR"));
    // ASCII has the same bytes in both encodings, so one needle serves for either.
    QCOMPARE(ascii.size(), std::size_t{1});
    QCOMPARE(ascii[0].Form, TNeedleForm::Any);
    const std::vector<TNeedle> kana = FindNeedles(QString::fromUtf8("エラー"));
    QCOMPARE(kana.size(), std::size_t{2});
    QCOMPARE(QByteArray::fromStdString(kana[0].Bytes),
             QByteArray("\xe3\x82\xa8\xe3\x83\xa9\xe3\x83\xbc"));
    QCOMPARE(kana[0].Form, TNeedleForm::Utf8);
    QCOMPARE(kana[1].Form, TNeedleForm::Cp932);
    const std::vector<TNeedle> accented = FindNeedles(QString::fromUtf8("café"));
    QCOMPARE(accented.size(), std::size_t{1});  // é has no CP932 code
    QCOMPARE(accented[0].Form, TNeedleForm::Utf8);
  }
};

}  // namespace quorv

QTEST_MAIN(quorv::TFindNeedlesTest)
#include "find_needles_test.moc"
