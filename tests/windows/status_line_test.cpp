/*
 * Checks the status line at two levels: the texts made from a set of facts, and the widget inside
 * the main window. The first is a table of TStatusFacts and the TStatusTexts that StatusTexts must
 * give for them, with no widget involved. The other tests make a main window through TFormFixture,
 * then either hand facts straight to the status line or work the window with files, keys and timer
 * calls and read the texts back. The expected numbers are in US English form, so the default
 * locale is set before the first test.
 */
#include "windows/status_line.h"

#include <sys/stat.h>

#include <QLabel>
#include <QListView>
#include <QTest>

#include "form_fixture.h"
#include "layout/load_progress.h"
#include "windows/watch_words_form.h"

// QFETCH and addColumn carry these types in a QVariant, which needs them declared as metatypes.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(quorv::TStatusFacts)
Q_DECLARE_METATYPE(quorv::TStatusTexts)

namespace quorv {

// QCOMPARE calls this to print both sides when they differ, and frees the result. It is found
// through the namespace of its argument, so it must stay in quorv. All five texts go into one
// arg() call, so a percent sign in one of them is not taken for a placeholder.
char* toString(const TStatusTexts& t) {
  return QTest::toString(QStringLiteral("[%1 | %2 | %3 | %4 | %5]")
                             .arg(t.State, t.Paused, t.Counts, t.Watching, t.Command));
}

namespace {

TStatusFacts Facts(TFollowState state) {
  TStatusFacts facts;
  facts.State = state;
  return facts;
}

TStatusTexts Texts(const char* state, const char* paused, const char* counts, const char* watching,
                   const char* command = "") {
  return {QString::fromUtf8(state), QString::fromUtf8(paused), QString::fromUtf8(counts),
          QString::fromUtf8(watching), QString::fromUtf8(command)};
}

}  // namespace

class TStatusLineTest : public QObject {
  Q_OBJECT

private slots:
  // Qt Test runs this slot once, ahead of the others. Without it the grouping in "12,345" would
  // depend on the machine's settings.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  void TextsOfEachState_data() {
    QTest::addColumn<TStatusFacts>("facts");
    QTest::addColumn<TStatusTexts>("texts");
    // The base for many rows: a copy takes the values set up to that point, so a change here
    // reaches the copies below. The size reads 1.18 MiB because 1234567 / 1048576 is about 1.177.
    TStatusFacts following = Facts(TFollowState::Following);
    following.Lines = 12345;
    following.Size = 1234567;
    following.Phrases = 1;
    TStatusFacts loading = Facts(TFollowState::Loading);
    loading.Progress = {50, 100};
    loading.Lines = 1;
    loading.Phrases = 3;
    TStatusFacts failing = following;
    failing.Failing = true;
    TStatusFacts failed = Facts(TFollowState::Failed);
    failed.Failing = true;
    TStatusFacts paused = following;
    paused.Following = false;
    paused.NewLinesBelow = 3;
    TStatusFacts pausedOne = paused;
    pausedOne.NewLinesBelow = 1;
    TStatusFacts pausedNone = paused;
    pausedNone.NewLinesBelow = 0;
    TStatusFacts stopped = following;
    stopped.State = TFollowState::Stopped;
    // The expected text comes from the function that words the progress, so the rows check that it
    // is used, not how it is worded. The array must outlive the rows that take its constData().
    const QByteArray progress = LoadProgressText({50, 100}).toUtf8();
    TStatusFacts looking = following;
    looking.Notified = false;
    TStatusFacts pendingLooking = Facts(TFollowState::Pending);
    pendingLooking.Notified = false;
    TStatusFacts loadingLooking = loading;
    loadingLooking.Notified = false;

    QTest::newRow("idle") << Facts(TFollowState::Idle) << Texts("no file", "", "", "watching off");
    QTest::newRow("pending") << Facts(TFollowState::Pending)
                             << Texts("waiting for the file to exist", "", "", "watching off");
    // While loading, the lines read so far are counted but no size is given.
    QTest::newRow("loading") << loading
                             << Texts(progress.constData(), "", "1 line", "watching 3 phrases");
    QTest::newRow("following") << following
                               << Texts("following", "", "12,345 lines, 1.18 MiB",
                                        "watching 1 phrase");
    // A failure replaces only the state: the counts and the watching part stay, as the facts still
    // hold them.
    QTest::newRow("failing while following")
        << failing
        << Texts("I do not know file.", "", "12,345 lines, 1.18 MiB", "watching 1 phrase");
    QTest::newRow("failed load") << failed << Texts("I do not know file.", "", "", "watching off");
    // Lines and size are still set in these facts, but a stopped follower shows no counts. The
    // watching part remains.
    QTest::newRow("stopped") << stopped << Texts("stopped", "", "", "watching 1 phrase");
    // Pausing concerns the view, so the state still says "following" and the pause has its own
    // part.
    QTest::newRow("paused") << paused
                            << Texts("following", "paused: 3 new lines below",
                                     "12,345 lines, 1.18 MiB", "watching 1 phrase");
    QTest::newRow("paused, one line below") << pausedOne
                                            << Texts("following", "paused: 1 new line below",
                                                     "12,345 lines, 1.18 MiB", "watching 1 phrase");
    QTest::newRow("following, no notifications")
        << looking
        << Texts("following, looking once a second", "", "12,345 lines, 1.18 MiB",
                 "watching 1 phrase");
    QTest::newRow("pending, no notifications")
        << pendingLooking
        << Texts("waiting for the file to exist, looking once a second", "", "", "watching off");
    // Without notifications, the words about looking once a second are added while following or
    // pending, but not while loading.
    QTest::newRow("loading, no notifications")
        << loadingLooking << Texts(progress.constData(), "", "1 line", "watching 3 phrases");
    // With no new lines below, the number is left out altogether and not given as 0.
    QTest::newRow("paused, nothing below")
        << pausedNone
        << Texts("following", "paused", "12,345 lines, 1.18 MiB", "watching 1 phrase");
    // With a rule among them, every entry counts as a rule; a silence watched tells its nearest
    // deadline; a failed command has its own part.
    TStatusFacts rules = Facts(TFollowState::Following);
    rules.Phrases = 3;
    rules.Rules = true;
    QTest::newRow("rules") << rules
                           << Texts("following", "", "0 lines, 0 bytes", "watching 3 rules");
    TStatusFacts oneRule = rules;
    oneRule.Phrases = 1;
    QTest::newRow("one rule") << oneRule
                              << Texts("following", "", "0 lines, 0 bytes", "watching 1 rule");
    TStatusFacts quiet = rules;
    // Only the time of day appears in the text, as 10:05:31.
    quiet.QuietCheck = QDateTime(QDate(2026, 12, 14), QTime(10, 5, 31));
    quiet.CommandFailure = QStringLiteral("disk full: the command failed (exit 3)");
    QTest::newRow("quiet check, failed command")
        << quiet
        << Texts("following", "", "0 lines, 0 bytes", "watching 3 rules, quiet check 10:05:31",
                 "disk full: the command failed (exit 3)");
  }
  void TextsOfEachState() {
    QFETCH(TStatusFacts, facts);
    QFETCH(TStatusTexts, texts);
    // QLocale() is the default locale set in initTestCase.
    QCOMPARE(StatusTexts(facts, QLocale()), texts);
  }

  // However long its texts, the status line never widens the main window: a window that grew
  // would not narrow again and would store the wider geometry.
  void LongTextsLeaveTheWindowsWidth() {
    TFormFixture fixture;
    TFormFollow& form = fixture.Create();
    // The window starts at its smallest width, so that any rise in the width its contents ask for
    // would push it wider.
    form.resize(form.minimumSizeHint().width(), 200);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const int width = form.width();
    TStatusFacts facts = Facts(TFollowState::Loading);
    // The shifts need the 64-bit type: shifting a plain int by 40 is undefined.
    facts.Progress = {std::uint64_t{1} << 40, std::uint64_t{1} << 41};
    facts.Lines = 123456789;
    facts.Phrases = 1000;
    facts.Following = false;
    facts.NewLinesBelow = 987654321;
    form.findChild<TStatusLine*>()->Show(facts);
    // Layout changes come as posted events. Without handling them here, the width would be
    // compared before the new texts could have had an effect.
    QCoreApplication::processEvents();
    QCOMPARE(form.width(), width);
    QVERIFY(form.minimumSizeHint().width() <= width);
  }

  // The main window's status line follows the follower, the watch list (Esc in the watch-words
  // window turns watching off) and the view's following; it never takes the focus.
  void MainWindowKeepsItCurrent() {
    TFormFixture fixture;
    fixture.WriteIni("[watching words]\nERROR\nFATAL\n");
    TFormFollow& form = fixture.Create();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const TStatusLine& status = form.StatusLine();
    // The words in the INI file do not count yet; they are loaded and confirmed further down.
    QCOMPARE(status.Texts(), Texts("no file", "", "", "watching off"));
    QVERIFY(status.findChild<QLabel*>(QStringLiteral("state"))->isVisible());
    // A part without text is hidden, so it takes no room.
    QVERIFY(!status.findChild<QLabel*>(QStringLiteral("paused"))->isVisible());
    QCOMPARE(status.focusPolicy(), Qt::NoFocus);
    // The parts are checked one by one, since a child could take the focus even if the status line
    // itself does not.
    for (const QWidget* part : status.findChildren<QWidget*>()) {
      QCOMPARE(part->focusPolicy(), Qt::NoFocus);
    }

    const QString log = fixture.Path(QStringLiteral("app.log"));
    fixture.Write(QStringLiteral("app.log"), "one\ntwo\n");
    form.DropFiles({QFile::encodeName(log).toStdString()});
    QCOMPARE(status.Texts(), Texts("following", "", "2 lines, 8 bytes", "watching off"));
    fixture.Append(QStringLiteral("app.log"), "three\n");
    // The timer's handler is called directly, so the test need not wait for it. The six bytes of
    // "three" and its line end bring 8 to 14.
    form.TimerWatchTimer();
    QCOMPARE(status.Texts().Counts, QStringLiteral("3 lines, 14 bytes"));

    TWatchWordsForm& words = form.WatchWordsForm();
    form.MenuWatchStringsClick();
    words.MenuLoadIniClick();
    // Return accepts the list just loaded, and its two words are then watched.
    QTest::keyClick(words.findChild<QListView*>(QStringLiteral("ListBox1")), Qt::Key_Return);
    QCOMPARE(status.Texts().Watching, QStringLiteral("watching 2 phrases"));
    form.MenuWatchStringsClick();
    QTest::keyClick(words.findChild<QListView*>(QStringLiteral("ListBox1")), Qt::Key_Escape);
    QCOMPARE(status.Texts().Watching, QStringLiteral("watching off"));

    // The view pauses (a selection held) and resumes (Ctrl+End) as the user works in it.
    form.MemoContents().SelectAll();
    fixture.Append(QStringLiteral("app.log"), "4\n5\n6\n7\n");
    form.TimerWatchTimer();
    QCOMPARE(status.Texts().Paused, QStringLiteral("paused: 4 new lines below"));
    QVERIFY(status.findChild<QLabel*>(QStringLiteral("paused"))->isVisible());
    QTest::keyClick(&form.MemoContents(), Qt::Key_End, Qt::ControlModifier);
    QVERIFY(!status.findChild<QLabel*>(QStringLiteral("paused"))->isVisible());

    // This file does not exist, which is a state to wait in and not a failure.
    form.DropFiles({fixture.PathBytes(QStringLiteral("later.log"))});
    QCOMPARE(status.Texts().State, QStringLiteral("waiting for the file to exist"));
    const QString fifo = fixture.Path(QStringLiteral("pipe"));
    // The pipe exists but is not a regular file, so it is refused instead of waited for.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    form.DropFiles({QFile::encodeName(fifo).toStdString()});
    QCOMPARE(status.Texts().State, QStringLiteral("I do not know file."));
    // Exactly one message box in the whole run: waiting for the missing file must not add another.
    QCOMPARE(fixture.Boxes.size(), std::size_t{1});
  }
};

}  // namespace quorv

QTEST_MAIN(quorv::TStatusLineTest)
#include "status_line_test.moc"
