// Notices through a fake notification service on a private session bus of the test's own.
#include "windows/dbus_notifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTest>

#include "form_fixture.h"
#include "windows/watch_words_form.h"

namespace quorv {

// What a desktop's notification service does with Notify, recorded.
class TFakeNotifications : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
  struct TCall {
    QString Application;
    uint Replaces = 0;
    QString Icon;
    QString Summary;
    QString Body;
    QVariantMap Hints;
    uint Id = 0;
  };

  QStringList Capabilities{QStringLiteral("body"), QStringLiteral("body-markup")};
  std::vector<TCall> Calls;

public slots:
  QStringList GetCapabilities() { return Capabilities; }
  uint Notify(const QString& application, uint replaces, const QString& icon,
              const QString& summary, const QString& body, const QStringList&,
              const QVariantMap& hints, int) {
    const uint id = replaces != 0 ? replaces : FNextId++;
    Calls.push_back({application, replaces, icon, summary, body, hints, id});
    return id;
  }

private:
  uint FNextId = 7;
};

class TDBusNotifierTest : public QObject {
  Q_OBJECT

private:
  QProcess FDaemon;
  QString FAddress;
  int FConnections = 0;

  // A new connection to the test's bus.
  QDBusConnection Connect() {
    const QString name = QStringLiteral("quorv-test-%1").arg(++FConnections);
    QDBusConnection bus = QDBusConnection::connectToBus(FAddress, name);
    return bus;
  }
  // Registers `service` as the bus's notification service on a connection of its own.
  QDBusConnection Offer(TFakeNotifications& service) {
    QDBusConnection bus = Connect();
    bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                       QDBusConnection::ExportAllSlots);
    bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    return bus;
  }

private slots:
  void initTestCase() {
    FDaemon.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address")});
    QVERIFY2(FDaemon.waitForStarted(), "dbus-daemon (package dbus-daemon) must be installed");
    QTRY_VERIFY(FDaemon.canReadLine());
    FAddress = QString::fromUtf8(FDaemon.readLine()).trimmed();
    QVERIFY(!FAddress.isEmpty());
  }
  void cleanupTestCase() {
    FDaemon.terminate();
    FDaemon.waitForFinished();
  }

  // Each notice replaces the one before; the body is escaped where the service reads markup,
  // kept as it is where it does not.
  void NoticesReplaceEachOther() {
    TFakeNotifications service;
    QDBusConnection serviceBus = Offer(service);
    TDBusNotifier notifier(Connect());
    notifier.Notify({QStringLiteral("\"ERROR\" in app.log"), QStringLiteral("a <b> & c")});
    QTRY_COMPARE(service.Calls.size(), std::size_t{1});
    notifier.Notify({QStringLiteral("\"FATAL\" in app.log"), QStringLiteral("second")});
    QTRY_COMPARE(service.Calls.size(), std::size_t{2});
    const TFakeNotifications::TCall& first = service.Calls[0];
    QCOMPARE(first.Application, QStringLiteral("Quorvwatch"));
    QCOMPARE(first.Icon, QStringLiteral("quorv"));
    QCOMPARE(first.Replaces, 0u);
    QCOMPARE(first.Summary, QStringLiteral("\"ERROR\" in app.log"));
    QCOMPARE(first.Body, QStringLiteral("a &lt;b&gt; &amp; c"));
    QCOMPARE(first.Hints.value(QStringLiteral("urgency")).toInt(), 1);
    QCOMPARE(service.Calls[1].Replaces, first.Id);
    QCOMPARE(service.Calls[1].Summary, QStringLiteral("\"FATAL\" in app.log"));

    service.Capabilities = {QStringLiteral("body")};
    TDBusNotifier plain(Connect());
    plain.Notify({QStringLiteral("s"), QStringLiteral("a <b> & c")});
    QTRY_COMPARE(service.Calls.size(), std::size_t{3});
    QCOMPARE(service.Calls[2].Body, QStringLiteral("a <b> & c"));
    serviceBus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
  }

  // Without a service nothing is shown and nothing waits; a service that comes later gets the
  // next notice.
  void ServiceThatComesLater() {
    TDBusNotifier notifier(Connect());
    notifier.Notify({QStringLiteral("lost"), QString()});
    QTest::qWait(200);
    TFakeNotifications service;
    QDBusConnection serviceBus = Offer(service);
    notifier.Notify({QStringLiteral("shown"), QString()});
    QTRY_COMPARE(service.Calls.size(), std::size_t{1});
    QCOMPARE(service.Calls[0].Summary, QStringLiteral("shown"));
    serviceBus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
  }

  // The main window on the bus: one notice per poll that alerted, naming the phrase and the
  // start of the line, each replacing the last.
  void MainWindowNotifiesOncePerPoll() {
    TFakeNotifications service;
    QDBusConnection serviceBus = Offer(service);
    TFormFixture fixture;
    fixture.MakeNotifier = [this] { return std::make_unique<TDBusNotifier>(Connect()); };
    fixture.WriteIni("[watching words]\nERROR\n");
    TFormFollow& form = fixture.Create();
    form.MenuWatchStringsClick();
    form.WatchWordsForm().MenuLoadIniClick();
    form.WatchWordsForm().ButtonSetClick();
    const QString log = fixture.Path(QStringLiteral("app.log"));
    fixture.Write(QStringLiteral("app.log"), "");
    form.DropFiles({QFile::encodeName(log).toStdString()});
    fixture.Append(QStringLiteral("app.log"), "ERROR one\nERROR two\n");
    form.TimerWatchTimer();
    QTRY_COMPARE(service.Calls.size(), std::size_t{1});
    fixture.Append(QStringLiteral("app.log"), "12:00 ERROR disk <full>\n");
    form.TimerWatchTimer();
    QTRY_COMPARE(service.Calls.size(), std::size_t{2});
    QTest::qWait(100);
    QCOMPARE(service.Calls.size(), std::size_t{2});
    QCOMPARE(service.Calls[0].Summary, QStringLiteral("\"ERROR\" in app.log"));
    QCOMPARE(service.Calls[0].Body, QStringLiteral("ERROR two\n(2 matches in all)"));
    QCOMPARE(service.Calls[1].Body, QStringLiteral("12:00 ERROR disk &lt;full&gt;"));
    QCOMPARE(service.Calls[1].Replaces, service.Calls[0].Id);
    serviceBus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
  }
};

}  // namespace quorv

QTEST_MAIN(quorv::TDBusNotifierTest)
#include "dbus_notifier_test.moc"
