// A rule's command: run without a shell of its own, its input and environment as given, one
// instance at a time, its failures told.
#include "windows/command_runner.h"

#include <sys/stat.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "temp_dir.h"
#include "windows/window_messages.h"

namespace quorv {

class TCommandRunnerTest : public QObject {
  Q_OBJECT

private slots:
  // The program gets its arguments as they are (no shell reads them), the input on its
  // standard input, closed after it, and the variables over the program's own environment.
  void RunsTheProgramWithItsInputAndEnvironment() {
    TTempDir dir;
    const std::string out = dir.File("out");
    TCommandRunner runner;
    QSignalSpy succeeded(&runner, &TCommandRunner::Succeeded);
    QSignalSpy failed(&runner, &TCommandRunner::Failed);
    // The script stands for the user's program: it writes down what it was given.
    QVERIFY(runner.Run({"/bin/sh", "-c",
                        "printf '%s|%s|%s|%s\\n' \"$QUORV_RULE\" \"$1\" \"$PATH\" \"$0\" > \"$2\";"
                        " cat >> \"$2\"",
                        "$HOME *", "it's", out},
                       QByteArray("disk full on /var\n"),
                       {{QStringLiteral("QUORV_RULE"), QStringLiteral("disk \u2713")}}));
    QVERIFY(succeeded.wait(10000));
    QCOMPARE(failed.size(), 0);
    QCOMPARE(QString::fromUtf8(QByteArray::fromStdString(dir.Read("out"))),
             QStringLiteral("disk \u2713|it's|%1|$HOME *\ndisk full on /var\n")
                 .arg(qEnvironmentVariable("PATH")));
    QVERIFY(!runner.Running());
  }

  void FailuresAreTold_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("reason");
    QTest::newRow("exit 3") << QStringList{"/bin/sh", "-c", "exit 3"}
                            << QString::fromUtf8(KCommandExitMessage).arg(3);
    QTest::newRow("crash") << QStringList{"/bin/sh", "-c", "kill -SEGV $$"}
                           << QString::fromUtf8(KCommandCrashedMessage);
    QTest::newRow("missing program")
        << QStringList{"/nonexistent/page-oncall", "--team"}
        << QString::fromUtf8(KCommandNotStartedMessage).section(QLatin1Char('('), 0, 0);
    QTest::newRow("a folder")
        << QStringList{"/tmp"}
        << QString::fromUtf8(KCommandNotStartedMessage).section(QLatin1Char('('), 0, 0);
  }
  // A run that cannot start, ends with another status than 0 or crashes is told once, with
  // why; the runner is free for the next run.
  void FailuresAreTold() {
    QFETCH(QStringList, args);
    QFETCH(QString, reason);
    std::vector<std::string> argv;
    for (const QString& arg : args) argv.push_back(arg.toStdString());
    TCommandRunner runner;
    QSignalSpy succeeded(&runner, &TCommandRunner::Succeeded);
    QSignalSpy failed(&runner, &TCommandRunner::Failed);
    runner.Run(argv, {}, {});
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
    QVERIFY2(failed.front().front().toString().startsWith(reason),
             qPrintable(failed.front().front().toString()));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(succeeded.size(), 0);
    QVERIFY(!runner.Running());
  }

  // While a run goes on, another is refused and counted, not queued; once it ended, the next
  // starts.
  void OneRunAtATime() {
    TTempDir dir;
    const std::string fifo = dir.File("go");
    const std::string out = dir.File("out");
    QCOMPARE(mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::string> waits{"/bin/sh", "-c", "read x < \"$0\"; echo ran >> \"$1\"",
                                         fifo, out};
    TCommandRunner runner;
    QSignalSpy succeeded(&runner, &TCommandRunner::Succeeded);
    QVERIFY(runner.Run(waits, {}, {}));
    QVERIFY(runner.Running());
    QVERIFY(!runner.Run(waits, {}, {}));
    QVERIFY(!runner.Run(waits, {}, {}));
    QCOMPARE(runner.Skipped(), std::uint64_t{2});
    QFile go(QString::fromStdString(fifo));
    QVERIFY(go.open(QIODevice::WriteOnly));  // waits for the program to open it
    go.write("go\n");
    go.close();
    QVERIFY(succeeded.wait(10000));
    QCOMPARE(QByteArray::fromStdString(dir.Read("out")), QByteArray("ran\n"));
    QVERIFY(runner.Run({"/bin/sh", "-c", "echo again >> \"$0\"", out}, {}, {}));
    QVERIFY(succeeded.wait(10000));
    QCOMPARE(QByteArray::fromStdString(dir.Read("out")), QByteArray("ran\nagain\n"));
  }
};

}  // namespace quorv

QTEST_MAIN(quorv::TCommandRunnerTest)
#include "command_runner_test.moc"
