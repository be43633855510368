#include "windows/display_text.h"

#include <QTest>

#include <string>

namespace quorv {
namespace {

std::string_view View(const QByteArray& bytes) {
  return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

class TDisplayTextTest : public QObject {
  Q_OBJECT

private slots:
  void Decodes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("open");  // the unfinished last line of a followed file
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << false << QString();
    QTest::newRow("ASCII with tab and control")
        << QByteArray("a\tb\x1a\x7f") << false << QStringLiteral("a\tb\x1a\x7f");
    QTest::newRow("UTF-8 Japanese")
        << QByteArray("\xe3\x81\x82\xe6\x97\xa5 ok") << false << QStringLiteral("あ日 ok");
    QTest::newRow("UTF-8 byte order mark kept")
        << QByteArray("\xef\xbb\xbfx") << false << QStringLiteral("\uFEFFx");
    QTest::newRow("UTF-8 outside the BMP")
        << QByteArray("\xf0\x9f\x98\x80") << false << QStringLiteral("\U0001F600");
    QTest::newRow("CP932 Japanese")
        << QByteArray("\x82\xa0\x93\xfa ok") << false << QStringLiteral("あ日 ok");
    QTest::newRow("CP932 half-width katakana")
        << QByteArray("\xb1\xdf") << false << QStringLiteral("ｱﾟ");
    QTest::newRow("CP932 keeps ASCII controls")
        << QByteArray("\x82\xa0\x1a\x7f\x1c") << false << QStringLiteral("あ\x1a\x7f\x1c");
    QTest::newRow("CP932 NEC extension") << QByteArray("\x87\x40") << false << QStringLiteral("①");
    QTest::newRow("overlong UTF-8 read as CP932")
        << QByteArray("\xc0\xaf") << false << QStringLiteral("ﾀｯ");
    QTest::newRow("UTF-8 surrogate read as CP932")
        << QByteArray("\xed\xa0\x80") << false << QStringLiteral("\u605D\uFFFD");
    QTest::newRow("bytes that start nothing") << QByteArray("a\x80\xa0\xfd\xfe\xff") << false
                                              << QStringLiteral("a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
    QTest::newRow("lead byte at the end")
        << QByteArray("a\x82") << false << QStringLiteral("a\uFFFD");
    QTest::newRow("lead byte before a bad trail")
        << QByteArray("\x82 z") << false << QStringLiteral("\uFFFD z");
    QTest::newRow("undefined pair")
        << QByteArray("x\x85\x40y") << false << QStringLiteral("x\uFFFDy");

    // The unfinished last line cut inside a character: the cut character is held back until
    // the rest arrives. (Finished, such a line is not UTF-8 and shows as CP932, below.)
    const QByteArray line = "\xe2\x8f\xb1 \xe5\x86\x8d\xc3\xa9\xf0\x9f\x98\x80";  // ⏱ 再é😀
    const struct {
      const char* Name;
      qsizetype Start;
      qsizetype Length;
    } characters[] = {{"2-byte", 7, 2}, {"3-byte", 4, 3}, {"4-byte", 9, 4}};
    const QString whole = QStringLiteral("⏱ 再é\U0001F600");
    for (const auto& c : characters) {
      for (qsizetype cut = 1; cut < c.Length; ++cut) {
        const QByteArray half = line.left(c.Start + cut);
        const QString shown = QString::fromUtf8(line.left(c.Start));
        QTest::addRow("%s character, open, cut after byte %lld", c.Name,
                      static_cast<long long>(cut))
            << half << true << shown;
      }
      const QByteArray full = line.left(c.Start + c.Length);
      QTest::addRow("%s character, open, whole", c.Name) << full << true << QString::fromUtf8(full);
    }
    QTest::newRow("whole line, open") << line << true << whole;
    QTest::newRow("cut UTF-8 character, finished, read as CP932")
        << QByteArray("ok\xe3\x81") << false << QStringLiteral("ok縺");
    QTest::newRow("invalid UTF-8 before the cut: CP932, trail shown")
        << QByteArray("\x82\xa0\xe3\x81") << true << QStringLiteral("あ縺");
    QTest::newRow("CP932 half line cut after a lead byte, open: held back")
        << QByteArray("\x8c\x78\x8d") << true << QStringLiteral("警");
    QTest::newRow("CP932 half line cut after a lead byte, finished")
        << QByteArray("\x8c\x78\x8d") << false << QStringLiteral("警\uFFFD");
  }

  void Decodes() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, open);
    QFETCH(QString, text);
    const QString decoded = DecodeForDisplay(View(bytes), open);
    QCOMPARE(decoded, text);
    QVERIFY(decoded.size() <= bytes.size());
  }

  // The character-by-character reading agrees with the whole-line decoding, for CP932 and for
  // UTF-8, and our UTF-8 rules agree with Qt's.
  void CharactersAgreeWithTheLine_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("UTF-8") << QByteArray("a\t\xe3\x81\x82\xf0\x9f\x98\x80\xc3\xa9z");
    QTest::newRow("CP932") << QByteArray("\x8c\x78\x8d\x90\xb1 \x82\x85\x40\xff\x82");
  }

  void CharactersAgreeWithTheLine() {
    QFETCH(QByteArray, bytes);
    const std::string_view line = View(bytes);
    const TLineForm form = FormOf(line, false);
    QString joined;
    for (std::size_t i = 0; i < line.size();) {
      const std::string_view rest = line.substr(i);
      if (form.Encoding == TEncoding::Utf8) {
        const TUtf8Char c = DecodeUtf8Char(rest);
        QCOMPARE(c.Kind, TUtf8Kind::Char);
        joined += QString::fromUcs4(&c.Code, 1);
        i += c.Length;
      } else {
        const std::size_t size = std::max<std::size_t>(1, Cp932CharLength(rest));
        joined += QChar(Cp932Char(rest.substr(0, size)));
        i += size;
      }
    }
    QCOMPARE(joined, DecodeForDisplay(line));
  }

  void Utf8RulesAgreeWithQt() {
    // Every one- and two-byte sequence, and every three-byte one with an ASCII or
    // continuation third byte: well-formed exactly when Qt says so.
    const auto check = [](const std::string& bytes) {
      const bool ours = ScanUtf8(bytes).Stop == TUtf8Kind::Char;
      const bool qts = QByteArrayView(bytes.data(), std::ssize(bytes)).isValidUtf8();
      if (ours != qts) QFAIL(qPrintable(QByteArray::fromStdString(bytes).toHex(' ')));
    };
    for (int a = 0; a < 256; ++a) {
      check(std::string(1, static_cast<char>(a)));
      for (int b = 0; b < 256; ++b) {
        check({static_cast<char>(a), static_cast<char>(b)});
        for (const char c : {'a', '\x80', '\xbf'}) {
          check({static_cast<char>(a), static_cast<char>(b), c});
        }
      }
    }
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
