#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <optional>
#include <string>
#include <vector>

#include "layout/alert_time.h"
#include "layout/app_title.h"
#include "windows/form_follow.h"
#include "layout/load_progress.h"

using TPaths = std::optional<std::vector<std::string>>;
Q_DECLARE_METATYPE(TPaths)

namespace quorv {

class TWindowPartsTest : public QObject {
  Q_OBJECT

private slots:
  void AlertTime_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("text");
    const QDate day(2026, 12, 4);
    QTest::newRow("en_US afternoon") << QStringLiteral("en_US") << QDateTime(day, QTime(13, 2, 3))
                                     << QStringLiteral("12/4/26 1:02:03 PM");
    QTest::newRow("de_DE") << QStringLiteral("de_DE") << QDateTime(day, QTime(9, 5, 7))
                           << QStringLiteral("04.12.26 09:05:07");
    QTest::newRow("ja_JP") << QStringLiteral("ja_JP") << QDateTime(day, QTime(23, 59, 59))
                           << QStringLiteral("2026/12/04 23時59分59秒");
    QTest::newRow("midnight shows the date alone")
        << QStringLiteral("de_DE") << QDateTime(day, QTime(0, 0, 0, 400))
        << QStringLiteral("04.12.26");
    QTest::newRow("a second after midnight")
        << QStringLiteral("de_DE") << QDateTime(day, QTime(0, 0, 1))
        << QStringLiteral("04.12.26 00:00:01");
  }
  void AlertTime() {
    QFETCH(QString, locale);
    QFETCH(QDateTime, when);
    QFETCH(QString, text);
    QCOMPARE(AlertTimeText(when, QLocale(locale)), text);
  }

  void ApplicationTitle_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("installed") << QByteArray("/usr/bin/quorv") << QStringLiteral("quorv");
    QTest::newRow("cut at the first period, lower case after the first")
        << QByteArray("/opt/v1.2/QUORV.Tool.exe") << QStringLiteral("Quorv");
    QTest::newRow("no folder") << QByteArray("Watcher") << QStringLiteral("Watcher");
    QTest::newRow("unknown path") << QByteArray() << QString();
  }
  void ApplicationTitle() {
    QFETCH(QByteArray, path);
    QFETCH(QString, title);
    QCOMPARE(quorv::ApplicationTitle(path.toStdString()), title);
  }

  void LoadProgress_data() {
    QTest::addColumn<quint64>("done");
    QTest::addColumn<quint64>("size");
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << quint64{0} << quint64{2048}
                           << QStringLiteral("Loading… 0% (0 bytes of 2.00 KiB)");
    QTest::newRow("half") << quint64{1024} << quint64{2048}
                          << QStringLiteral("Loading… 50% (1.00 KiB of 2.00 KiB)");
    QTest::newRow("empty file") << quint64{0} << quint64{0}
                                << QStringLiteral("Loading… 100% (0 bytes of 0 bytes)");
  }
  void LoadProgress() {
    QFETCH(quint64, done);
    QFETCH(quint64, size);
    QFETCH(QString, text);
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    TLoadProgress progress;
    progress.Done = done;
    progress.Size = size;
    const QString shown = LoadProgressText(progress);
    QLocale::setDefault(saved);
    QCOMPARE(shown, text);
  }

  // Dropped URLs become the file system's bytes; anything but local files refuses the drop.
  void DropPaths_data() {
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<TPaths>("paths");
    QTest::newRow("one file") << QList<QUrl>{QUrl::fromLocalFile(
                                     QStringLiteral("/var/log/app log.txt"))}
                              << TPaths{{"/var/log/app log.txt"}};
    QTest::newRow("UTF-8 name") << QList<QUrl>{QUrl::fromLocalFile(QString::fromUtf8("/tmp/ログ"))}
                                << TPaths{{"/tmp/\xe3\x83\xad\xe3\x82\xb0"}};
    QTest::newRow("name that is not UTF-8")
        << QList<QUrl>{QUrl(QStringLiteral("file:///tmp/%83%8D%83O"))}
        << TPaths{{"/tmp/\x83\x8d\x83O"}};
    QTest::newRow("two files") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/a")),
                                              QUrl::fromLocalFile(QStringLiteral("/b"))}
                               << TPaths{{"/a", "/b"}};
    QTest::newRow("localhost") << QList<QUrl>{QUrl(QStringLiteral("file://localhost/a"))}
                               << TPaths{{"/a"}};
    QTest::newRow("other host") << QList<QUrl>{QUrl(QStringLiteral("file://server/a"))} << TPaths{};
    QTest::newRow("web link") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/a.log"))}
                              << TPaths{};
  }
  void DropPaths() {
    QFETCH(QList<QUrl>, urls);
    QFETCH(TPaths, paths);
    QMimeData data;
    data.setUrls(urls);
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
