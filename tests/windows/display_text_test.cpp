#include "windows/display_text.h"

#include <QTest>

#include <string>

namespace quorv {
namespace {

class TDisplayTextTest : public QObject {
  Q_OBJECT

private slots:
  void Decodes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("ASCII with tab and control")
        << QByteArray("a\tb\x1a\x7f") << QStringLiteral("a\tb\x1a\x7f");
    QTest::newRow("UTF-8 Japanese")
        << QByteArray("\xe3\x81\x82\xe6\x97\xa5 ok") << QStringLiteral("あ日 ok");
    QTest::newRow("UTF-8 byte order mark kept")
        << QByteArray("\xef\xbb\xbfx") << QStringLiteral("\uFEFFx");
    QTest::newRow("UTF-8 outside the BMP")
        << QByteArray("\xf0\x9f\x98\x80") << QStringLiteral("\U0001F600");
    QTest::newRow("CP932 Japanese")
        << QByteArray("\x82\xa0\x93\xfa ok") << QStringLiteral("あ日 ok");
    QTest::newRow("CP932 half-width katakana") << QByteArray("\xb1\xdf") << QStringLiteral("ｱﾟ");
    QTest::newRow("CP932 keeps ASCII controls")
        << QByteArray("\x82\xa0\x1a\x7f\x1c") << QStringLiteral("あ\x1a\x7f\x1c");
    QTest::newRow("CP932 NEC extension") << QByteArray("\x87\x40") << QStringLiteral("①");
    QTest::newRow("overlong UTF-8 read as CP932") << QByteArray("\xc0\xaf") << QStringLiteral("ﾀｯ");
    QTest::newRow("bytes that start nothing")
        << QByteArray("a\x80\xa0\xfd\xfe\xff") << QStringLiteral("a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
    QTest::newRow("lead byte at the end") << QByteArray("a\x82") << QStringLiteral("a\uFFFD");
    QTest::newRow("lead byte before a bad trail")
        << QByteArray("\x82 z") << QStringLiteral("\uFFFD z");
    QTest::newRow("undefined pair") << QByteArray("x\x85\x40y") << QStringLiteral("x\uFFFDy");
    QTest::newRow("cut UTF-8 character read as CP932")
        << QByteArray("ok\xe3\x81") << QStringLiteral("ok縺");
  }

  void Decodes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const QString decoded = DecodeForDisplay(view);
    QCOMPARE(decoded, text);
    QVERIFY(decoded.size() <= bytes.size());
  }

  // Every lead byte with every trail, and lone bytes: never more code units than bytes, and a
  // replacement in place of every byte that decodes to nothing.
  void NeverDropsOrOverflows() {
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
      for (int trail = 0; trail <= 0xFF; ++trail) {
        const std::string bytes{static_cast<char>(lead), static_cast<char>(trail), ' '};
        const QString decoded = DecodeForDisplay(bytes);
        QVERIFY2(decoded.size() >= 2 && decoded.size() <= 3,
                 qPrintable(QStringLiteral("%1 %2").arg(lead, 0, 16).arg(trail, 0, 16)));
        QCOMPARE(decoded.back(), QChar(u' '));
      }
    }
  }
};

}  // namespace
}  // namespace quorv

QTEST_APPLESS_MAIN(quorv::TDisplayTextTest)
#include "display_text_test.moc"
