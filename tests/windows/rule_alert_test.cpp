// What a rule's match does through the main window: its Alert kind, a storm rolled up into one
// alert, a silence noticed, its sound and its command; driven by polls and a clock the test
// sets.
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include "form_fixture.h"
#include "layout/alert_notice.h"
#include "layout/alert_time.h"
#include "layout/layout_messages.h"
#include "temp_dir.h"
#include "windows/alert_dispatcher.h"
#include "windows/command_runner.h"
#include "windows/status_line.h"
#include "windows/watch_words_form.h"

Q_DECLARE_METATYPE(quorv::TAlertKind)

namespace quorv {
namespace {

TWatchRule Rule(const char* name, const char* match, TAlertKind alert) {
  TWatchRule rule;
  rule.Name = name;
  rule.Match = match;
  rule.Alert = alert;
  return rule;
}

// The main window following app.log (first line "start"), with `list` active as Set! makes it.
class TRuleFixture : public TFormFixture {
public:
  void Start(TWatchList list) {
    TFormFollow& form = Create();
    form.Follower().SetWatchList(std::move(list));
    emit form.WatchWordsForm().WatchWordsChanged();
    Write(QStringLiteral("app.log"), "start\n");
    form.DropFiles({PathBytes(QStringLiteral("app.log"))});
    Form = &form;
  }
  // Appends `lines` to the log at `at` and polls; the poll's alerts are all in on return.
  void Poll(const QDateTime& at, const QByteArray& lines) {
    Now = at;
    Append(QStringLiteral("app.log"), lines);
    Form->TimerWatchTimer();
    QCoreApplication::processEvents();
  }
  TFormFollow* Form = nullptr;
};

QByteArray Lines(const char* text, int count) {
  QByteArray lines;
  for (int i = 0; i < count; ++i) lines += QByteArray(text) + QByteArray::number(i) + '\n';
  return lines;
}

}  // namespace

class TRuleAlertTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  void EachKindDoesWhatItSays_data() {
    QTest::addColumn<TAlertKind>("kind");
    QTest::addColumn<bool>("window");
    QTest::addColumn<int>("notices");
    QTest::newRow("window") << TAlertKind::Window << true << 1;
    QTest::newRow("notify") << TAlertKind::Notify << false << 1;
    QTest::newRow("mark") << TAlertKind::Mark << false << 0;
  }
  // `window` brings the watch-words window up; `notify` tells the desktop and asks for
  // attention only; `mark` raises nothing. Whatever the kind, Sound plays once per poll.
  void EachKindDoesWhatItSays() {
    QFETCH(TAlertKind, kind);
    QFETCH(bool, window);
    QFETCH(int, notices);
    TWatchRule rule = Rule("disk full", "disk", kind);
    rule.Sound = true;
    TRuleFixture fixture;
    fixture.Start({PhraseRule("unused"), rule});
    TFormFollow& form = *fixture.Form;
    const QString label = form.WatchWordsForm().Information();
    fixture.Poll(fixture.Now.addSecs(1), "disk one\nfine\ndisk two\n");
    QCOMPARE(form.WatchWordsForm().isVisible(), window);
    QCOMPARE(form.WatchWordsForm().Information(),
             window ? AlertTimeText(fixture.Now, QLocale()) : label);
    QCOMPARE(fixture.Notices.size(), std::size_t(notices));
    QCOMPARE(fixture.AttentionAsked, notices);
    QCOMPARE(fixture.SoundsPlayed, 1);
    if (notices > 0) {
      QCOMPARE(fixture.Notices.back().Summary, QStringLiteral("\"disk full\" in app.log"));
      QCOMPARE(fixture.Notices.back().Body, QStringLiteral("disk two\n(2 matches in all)"));
      QCOMPARE(form.LastAlertLine(), std::optional<std::size_t>(3));
    } else {
      QCOMPARE(form.LastAlertLine(), std::nullopt);
    }
  }

  // 1,000 matches within the Rollup window raise the window once; each poll replaces the
  // notice with the alert's count, which the list is told too; once the window has passed,
  // the next match is a new alert.
  void AStormIsRolledUpIntoOneAlert() {
    TWatchRule rule = Rule("disk full", "disk", TAlertKind::Window);
    rule.Rollup = 60;
    TRuleFixture fixture;
    fixture.Start({rule});
    TFormFollow& form = *fixture.Form;
    TWatchWordsForm& words = form.WatchWordsForm();
    QSignalSpy changed(&form.Alerts(), &TAlertDispatcher::RuleAlertChanged);
    const QDateTime start = fixture.Now.addSecs(1);
    for (int poll = 0; poll < 10; ++poll) {
      fixture.Poll(start.addSecs(poll * 5), Lines("disk full ", 100));
    }
    QCOMPARE(words.Information(), AlertTimeText(start, QLocale()));
    QCOMPARE(fixture.AttentionAsked, 1);
    QCOMPARE(fixture.Notices.size(), std::size_t{10});
    const QString count = QStringLiteral("disk full: 1,000 lines since 13:02:04");
    QCOMPARE(fixture.Notices.back().Body, QStringLiteral("disk full 99\n") + count);
    QCOMPARE(changed.size(), 10);
    QCOMPARE(changed.back().at(0).value<std::size_t>(), std::size_t{0});
    QCOMPARE(changed.back().at(1).toString(), count);

    const QDateTime later = start.addSecs(60);
    fixture.Poll(later, "disk full again\n");
    QCOMPARE(words.Information(), AlertTimeText(later, QLocale()));
    QCOMPARE(fixture.AttentionAsked, 2);
    QCOMPARE(fixture.Notices.back().Body,
             QStringLiteral("disk full again\ndisk full: 1 line since 13:03:04"));
  }

  // A Quiet rule's matches alert nothing: they move its deadline, which the status line tells;
  // when the deadline passes without a match, the rule alerts as its kind says, once.
  void ASilenceIsNoticedOnce() {
    TWatchRule rule = Rule("heartbeat", "beat", TAlertKind::Notify);
    rule.Quiet = 120;
    const QDateTime start(QDate(2026, 12, 14), QTime(10, 0, 0));
    TRuleFixture fixture;
    fixture.Start({PhraseRule("ERROR"), rule});
    TFormFollow& form = *fixture.Form;
    TAlertDispatcher& alerts = form.Alerts();
    fixture.Now = start;
    emit form.WatchWordsForm().WatchWordsChanged();  // the list set again: the clock starts now
    QSignalSpy changed(&alerts, &TAlertDispatcher::RuleAlertChanged);
    QCOMPARE(alerts.QuietCheck(), start.addSecs(120));
    QCOMPARE(form.StatusLine().Texts().Watching,
             QStringLiteral("watching 2 rules, quiet check 10:02:00"));
    QVERIFY(alerts.QuietTimer().isActive());
    QCOMPARE(alerts.QuietTimer().interval(), 120000);

    fixture.Poll(start.addSecs(100), "beat\n");
    QCOMPARE(alerts.QuietCheck(), start.addSecs(220));
    QCOMPARE(form.StatusLine().Texts().Watching,
             QStringLiteral("watching 2 rules, quiet check 10:03:40"));
    QCOMPARE(fixture.Notices.size(), std::size_t{0});

    fixture.Now = start.addSecs(219);  // the timer came early: it waits for the rest
    alerts.TimerQuietTimer();
    QCOMPARE(fixture.Notices.size(), std::size_t{0});
    QCOMPARE(alerts.QuietTimer().interval(), 1000);

    fixture.Now = start.addSecs(220);
    alerts.TimerQuietTimer();
    const QString text = QuietText("heartbeat", 120, false);
    QCOMPARE(fixture.Notices.size(), std::size_t{1});
    QCOMPARE(fixture.Notices.back().Summary, QStringLiteral("\"heartbeat\" in app.log"));
    QCOMPARE(fixture.Notices.back().Body, text);
    QCOMPARE(fixture.AttentionAsked, 1);
    QVERIFY(!form.WatchWordsForm().isVisible());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.back().at(1).toString(), text);
    QCOMPARE(alerts.QuietCheck(), std::nullopt);
    QVERIFY(!alerts.QuietTimer().isActive());
    QCOMPARE(form.StatusLine().Texts().Watching, QStringLiteral("watching 2 rules"));

    fixture.Now = start.addSecs(1000);
    alerts.TimerQuietTimer();
    QCOMPARE(fixture.Notices.size(), std::size_t{1});
    fixture.Poll(start.addSecs(1001), "beat\n");  // the silence ends; the next one is watched
    QCOMPARE(alerts.QuietCheck(), start.addSecs(1121));
  }

  // A rule's command runs once per alert, a rolled-up one included, with the matched line on
  // its input and the rule, the file and the line's number in its environment; one that fails
  // is told in the status line, naming its rule.
  void CommandRunsOncePerAlert() {
    TWatchRule rule = Rule("disk full", "disk", TAlertKind::Mark);
    rule.Rollup = 60;
    TWatchRule failing = Rule("pager", "page", TAlertKind::Mark);
    TTempDir dir;
    const std::string out = dir.File("out");
    rule.Command =
        "printf '%s|%s|%s\\n' \"$QUORV_RULE\" \"${QUORV_FILE##*/}\" "
        "\"$QUORV_LINE_NUMBER\" >> " +
        out + "; cat >> " + out;
    failing.Command = "exit 3";
    TRuleFixture fixture;
    // A stand-in for the settings' own split: the test's commands are scripts.
    fixture.CommandArgs = [](const std::string& command) {
      return std::vector<std::string>{"/bin/sh", "-c", command};
    };
    fixture.Start({rule, failing});
    TFormFollow& form = *fixture.Form;
    const QDateTime start = fixture.Now;

    fixture.Poll(start.addSecs(1), "disk one\n");
    auto* runner = form.Alerts().findChild<TCommandRunner*>(QStringLiteral("disk full"));
    QVERIFY(runner);
    QTRY_VERIFY_WITH_TIMEOUT(!runner->Running(), 10000);
    fixture.Poll(start.addSecs(2), "disk two\n");  // rolled up: no run
    QVERIFY(!runner->Running());
    fixture.Poll(start.addSecs(61), "disk three\n");
    QTRY_VERIFY_WITH_TIMEOUT(!runner->Running(), 10000);
    QCOMPARE(QByteArray::fromStdString(dir.Read("out")),
             QByteArray("disk full|app.log|2\ndisk one\ndisk full|app.log|4\ndisk three\n"));
    QCOMPARE(runner->Skipped(), std::uint64_t{0});
    QCOMPARE(fixture.Notices.size(), std::size_t{0});  // mark: the command alone
    QCOMPARE(form.StatusLine().Texts().Command, QString());

    fixture.Poll(start.addSecs(62), "page me\n");
    QTRY_COMPARE_WITH_TIMEOUT(
        form.StatusLine().Texts().Command,
        QString::fromUtf8(KRuleStatusMessage)
            .arg(QStringLiteral("pager"), QString::fromUtf8(KCommandExitMessage).arg(3)),
        10000);
  }
};

}  // namespace quorv

QTEST_MAIN(quorv::TRuleAlertTest)
#include "rule_alert_test.moc"
