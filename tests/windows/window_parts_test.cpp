/*
 * Checks how LocalDropPaths turns a drag's MIME data into file paths: a table of URL lists runs
 * through one test, and a second test feeds it plain text with no URLs.
 */
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <optional>
#include <string>
#include <vector>

#include "windows/form_follow.h"

using TPaths = std::optional<std::vector<std::string>>;
// QFETCH and addColumn pass values through QVariant, so the type must be declared as a metatype,
// at global scope.
Q_DECLARE_METATYPE(TPaths)

namespace quorv {

class TWindowPartsTest : public QObject {
  Q_OBJECT

private slots:
  // Dropped URLs become the file system's bytes; anything but local files refuses the drop.
  void DropPaths_data() {
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<TPaths>("paths");
    QTest::newRow("one file") << QList<QUrl>{QUrl::fromLocalFile(
                                     QStringLiteral("/var/log/app log.txt"))}
                              << TPaths{{"/var/log/app log.txt"}};
    QTest::newRow("UTF-8 name") << QList<QUrl>{QUrl::fromLocalFile(QString::fromUtf8("/tmp/ログ"))}
                                << TPaths{{"/tmp/\xe3\x83\xad\xe3\x82\xb0"}};
    // The escapes stand for bytes 83 8D 83, followed by a plain O. 83 cannot start a UTF-8
    // character, so decoding the path as UTF-8 text would lose the name.
    QTest::newRow("name that is not UTF-8")
        << QList<QUrl>{QUrl(QStringLiteral("file:///tmp/%83%8D%83O"))}
        << TPaths{{"/tmp/\x83\x8d\x83O"}};
    QTest::newRow("two files") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/a")),
                                              QUrl::fromLocalFile(QStringLiteral("/b"))}
                               << TPaths{{"/a", "/b"}};
    QTest::newRow("localhost") << QList<QUrl>{QUrl(QStringLiteral("file://localhost/a"))}
                               << TPaths{{"/a"}};
    // TPaths{} is nullopt, a refusal, which differs from an accepted drop with an empty list.
    QTest::newRow("other host") << QList<QUrl>{QUrl(QStringLiteral("file://server/a"))} << TPaths{};
    QTest::newRow("web link") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/a.log"))}
                              << TPaths{};
  }
  void DropPaths() {
    QFETCH(QList<QUrl>, urls);
    QFETCH(TPaths, paths);
    QMimeData data;
    data.setUrls(urls);
    // Text travels beside the URLs in every row, so the expected result must come from the URLs
    // alone.
    data.setText(QStringLiteral("text"));
    QVERIFY(LocalDropPaths(data) == paths);
  }

  // Dropped text without URLs is no drop of files.
  void TextIsNoDrop() {
    QMimeData data;
    data.setText(QStringLiteral("/var/log/app.log"));
    QVERIFY(!LocalDropPaths(data));
  }
};

}  // namespace quorv

QTEST_MAIN(quorv::TWindowPartsTest)
#include "window_parts_test.moc"
