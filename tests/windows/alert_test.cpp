// What an alert tells beyond the time: the phrase selected in the watch-words list, a request
// for attention and one notice on the desktop for each poll that alerted.
#include <QListView>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include "form_fixture.h"
#include "layout/alert_time.h"
#include "windows/watch_words_form.h"

namespace quorv {

char* toString(const TNotice& n) {
  return QTest::toString(QStringLiteral("[%1 | %2]").arg(n.Summary, n.Body));
}

namespace {

QString SelectedPhrase(TWatchWordsForm& form) {
  const auto* list = form.findChild<QListView*>(QStringLiteral("ListBox1"));
  const QModelIndexList selected = list->selectionModel()->selectedIndexes();
  return selected.size() == 1 ? selected.front().data().toString() : QStringLiteral("(none)");
}

TNotice Notice(const char* summary, const char* body) {
  return {QString::fromUtf8(summary), QString::fromUtf8(body)};
}

}  // namespace

class TAlertTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  // The alerts of one poll make one notice, about the last of them, once they are all in; the
  // list selects the last phrase, also after a Load without Set! (by its text), or nothing when
  // the list no longer holds it; the active list stays as Set! made it.
  void OnePollOneNoticeAboutTheLastAlert() {
    TFormFixture fixture;
    fixture.WriteIni("[watching words]\nERROR\nFATAL\ndisk full\n");
    TFormFollow& form = fixture.Create();
    TWatchWordsForm& words = form.WatchWordsForm();
    form.MenuWatchStringsClick();
    words.MenuLoadIniClick();
    words.ButtonSetClick();
    const QString log = fixture.Path(QStringLiteral("app.log"));
    fixture.Write(QStringLiteral("app.log"), "start\n");
    form.DropFiles({QFile::encodeName(log).toStdString()});
    QSignalSpy alerted(&form, &TFormFollow::Alerted);

    fixture.Append(QStringLiteral("app.log"), "a FATAL thing\r\nan ERROR here\r\nfine\r\n");
    form.TimerWatchTimer();
    QVERIFY(words.isVisible());
    QCOMPARE(words.Information(), AlertTimeText(fixture.Now, QLocale()));
    QCOMPARE(fixture.Notices.size(), std::size_t{0});  // not before the poll's alerts are in
    QTRY_COMPARE(fixture.Notices.size(), std::size_t{1});
    QCOMPARE(fixture.Notices.back(),
             Notice("\"ERROR\" in app.log", "an ERROR here\n(2 matches in all)"));
    QCOMPARE(fixture.AttentionAsked, 1);
    QCOMPARE(SelectedPhrase(words), QStringLiteral("ERROR"));
    QCOMPARE(form.LastAlertLine(), std::optional<std::size_t>(2));
    QCOMPARE(form.MemoContents().AlertLine(), form.LastAlertLine());
    QCOMPARE(alerted.size(), 1);
    QCOMPARE(alerted.front().front().toULongLong(), 2ull);
    QCOMPARE(words.Information(), AlertTimeText(fixture.Now, QLocale()));

    fixture.WriteIni("[watching words]\nother\ndisk full\n");
    words.MenuLoadIniClick();
    words.ButtonCancelClick();
    fixture.Append(QStringLiteral("app.log"), "disk full now\n");
    form.TimerWatchTimer();
    QTRY_COMPARE(fixture.Notices.size(), std::size_t{2});
    QCOMPARE(fixture.Notices.back(), Notice("\"disk full\" in app.log", "disk full now"));
    QCOMPARE(SelectedPhrase(words), QStringLiteral("disk full"));
    QCOMPARE(form.LastAlertLine(), std::optional<std::size_t>(4));
    QCOMPARE(form.MemoContents().AlertLine(), form.LastAlertLine());

    fixture.Append(QStringLiteral("app.log"), "FATAL again\n");
    form.TimerWatchTimer();
    QTRY_COMPARE(fixture.Notices.size(), std::size_t{3});
    QCOMPARE(SelectedPhrase(words), QStringLiteral("(none)"));
    QCOMPARE(form.Follower().WatchList().size(), std::size_t{3});
    QCOMPARE(fixture.AttentionAsked, 3);
  }
};

}  // namespace quorv

QTEST_MAIN(quorv::TAlertTest)
#include "alert_test.moc"
