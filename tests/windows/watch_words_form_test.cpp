#include "windows/watch_words_form.h"

#include <sys/stat.h>

#include <QAction>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "form_fixture.h"
#include "lines_of.h"

namespace quorv {
namespace {

QStringList ListOf(const TLineBuffer& buffer) {
  QStringList lines;
  for (const std::string& line : LinesOf(buffer)) lines << QString::fromStdString(line);
  return lines;
}

QStringList ListOf(const TWatchList& list) {
  QStringList lines;
  for (const TWatchRule& rule : list) lines << QString::fromStdString(rule.Match);
  return lines;
}

QStringList ShownItems(TWatchWordsForm& form) {
  const QAbstractItemModel* model = form.findChild<QListView*>(QStringLiteral("ListBox1"))->model();
  QStringList items;
  for (int row = 0; row < model->rowCount(); ++row) items << model->index(row, 0).data().toString();
  return items;
}

const QByteArray KSettings =
    "[env]\r\nTop=0\r\n[Watching Words]\r\nERROR\r\n  warn\r\n;comment\r\n#tag\r\n\r\nfehler "
    "\xc3\xbc\r\n"
    "[watching words]\r\nsecond\r\n";
const QStringList KLoaded{QStringLiteral("ERROR"), QStringLiteral("  warn"), QStringLiteral("#tag"),
                          QString::fromUtf8("fehler \xc3\xbc")};

}  // namespace

class TWatchWordsFormTest : public QObject {
  Q_OBJECT

private:
  // With "old" active, the window opened from the menu has loaded "stale"; then the settings
  // file is removed.
  static void LoadStale(TFormFixture& fixture, TFormFollow& main) {
    main.Follower().SetWatchList(PhraseList(BufferOf({"old"})));
    fixture.WriteIni("[watching words]\nstale\n");
    main.MenuWatchStringsClick();
    main.WatchWordsForm().MenuLoadIniClick();
    QCOMPARE(ShownItems(main.WatchWordsForm()), QStringList{QStringLiteral("stale")});
    QVERIFY(QFile::remove(fixture.IniPath()));
  }

  // With "old" active, the window opened from the menu, shown, with KSettings loaded.
  static TWatchWordsForm& ShownAndLoaded(TFormFixture& fixture, TFormFollow& main) {
    fixture.WriteIni(KSettings);
    main.Follower().SetWatchList(PhraseList(BufferOf({"old"})));
    main.MenuWatchStringsClick();
    TWatchWordsForm& form = main.WatchWordsForm();
    if (!QTest::qWaitForWindowExposed(&form))
      QTest::qFail("window not exposed", __FILE__, __LINE__);
    form.MenuLoadIniClick();
    return form;
  }

private slots:
  // Opened from the menu: empty label, placed by the virtual desktop and the main window's
  // outer size, settings path renewed; closing hides it and the list keeps its items.
  void MenuPlacesAndShows() {
    TFormFixture fixture;
    fixture.Screens = {QRect(0, 0, 1280, 800), QRect(-1280, -100, 2560, 1001)};
    fixture.WriteIni("[env]\nTop=10\nLeft=20\nHeight=300\nWidth=500\n" + KSettings);
    TFormFollow& main = fixture.Create();
    TWatchWordsForm& form = main.WatchWordsForm();
    QCOMPARE(form.Settings(), TSettingsLocation());
    form.RaiseAlert(fixture.Now);
    main.MenuWatchStringsClick();
    QVERIFY(form.isVisible());
    QCOMPARE(form.Information(), QString());
    // (2560 - 500) / 2 - 1280 and (1001 - 300) / 2 - 100
    QCOMPARE(form.pos(), QPoint(-250, 250));
    QCOMPARE(form.Settings(), main.Settings());
    form.MenuLoadIniClick();
    QVERIFY(form.close());
    QVERIFY(!form.isVisible());
    main.MenuWatchStringsClick();
    QCOMPARE(ShownItems(form), KLoaded);
  }

  // A hand-made list of hundreds of thousands of phrases loads into the list without an item
  // object per row, and Set! makes all of them active.
  void HugeListLoadsAndSets() {
    TFormFixture fixture;
    QByteArray settings = "[watching words]\n";
    constexpr int KPhrases = 300000;
    for (int i = 0; i < KPhrases; ++i) settings += "phrase " + QByteArray::number(i) + "\n";
    fixture.WriteIni(settings);
    TFormFollow& main = fixture.Create();
    TWatchWordsForm& form = main.WatchWordsForm();
    main.MenuWatchStringsClick();
    form.MenuLoadIniClick();
    const QAbstractItemModel* model =
        form.findChild<QListView*>(QStringLiteral("ListBox1"))->model();
    QCOMPARE(model->rowCount(), KPhrases);
    QCOMPARE(model->index(KPhrases - 1, 0).data().toString(), QStringLiteral("phrase 299999"));
    form.ButtonSetClick();
    QCOMPARE(main.Follower().WatchList().size(), std::size_t{KPhrases});
  }

  // Load reads the first "watching words" section whole and raw, and leaves the active list.
  void LoadReadsTheSection() {
    TFormFixture fixture;
    TFormFollow& main = fixture.Create();
    LoadStale(fixture, main);
    fixture.WriteIni(KSettings);
    main.WatchWordsForm().MenuLoadIniClick();
    QCOMPARE(ShownItems(main.WatchWordsForm()), KLoaded);
    QCOMPARE(ListOf(main.WatchWordsForm().Items()), KLoaded);
    QCOMPARE(ListOf(main.Follower().WatchList()), QStringList{QStringLiteral("old")});
    QCOMPARE(fixture.Boxes.size(), std::size_t{0});
  }

  // A missing settings file empties the list, with no message.
  void LoadWithoutASettingsFile() {
    TFormFixture fixture;
    TFormFollow& main = fixture.Create();
    LoadStale(fixture, main);
    main.WatchWordsForm().MenuLoadIniClick();
    QCOMPARE(ShownItems(main.WatchWordsForm()), QStringList());
    QVERIFY(main.WatchWordsForm().Items().Empty());
    QCOMPARE(ListOf(main.Follower().WatchList()), QStringList{QStringLiteral("old")});
    QCOMPARE(fixture.Boxes.size(), std::size_t{0});
  }

  // A settings file that cannot be read is reported, and the list is left empty.
  void LoadOfAnUnreadableSettingsFile() {
    TFormFixture fixture;
    TFormFollow& main = fixture.Create();
    LoadStale(fixture, main);
    QCOMPARE(::mkfifo(fixture.PathBytes(QStringLiteral("quorv.ini")).c_str(), 0600), 0);
    main.WatchWordsForm().MenuLoadIniClick();
    QCOMPARE(ShownItems(main.WatchWordsForm()), QStringList());
    QCOMPARE(ListOf(main.Follower().WatchList()), QStringList{QStringLiteral("old")});
    QCOMPARE(fixture.Boxes.size(), std::size_t{1});
    QCOMPARE(fixture.Boxes.front().Kind, TBoxKind::Error);
    QCOMPARE(fixture.Boxes.front().Text,
             QStringLiteral("ファイル %1 は開けません.").arg(fixture.IniPath()));
  }

  // A window only ever shown by an alert has no settings path: Load finds nothing.
  void LoadInAWindowShownOnlyByAnAlert() {
    TFormFixture fixture;
    TFormFollow& main = fixture.Create();
    fixture.WriteIni(KSettings);
    main.RaiseAlert(TAlert{});
    main.WatchWordsForm().MenuLoadIniClick();
    QCOMPARE(ShownItems(main.WatchWordsForm()), QStringList());
    QCOMPARE(fixture.Boxes.size(), std::size_t{0});
  }

  // Set!, UnSet and Cancel clicked after Load with "old" active.
  void Buttons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("active");
    QTest::newRow("Set!") << QStringLiteral("ButtonSet") << KLoaded;
    QTest::newRow("UnSet") << QStringLiteral("ButtonUnSet") << QStringList();
    QTest::newRow("Cancel") << QStringLiteral("ButtonCancel") << QStringList{QStringLiteral("old")};
  }
  void Buttons() {
    QFETCH(QString, button);
    QFETCH(QStringList, active);
    TFormFixture fixture;
    TFormFollow& main = fixture.Create();
    TWatchWordsForm& form = ShownAndLoaded(fixture, main);
    QTest::mouseClick(form.findChild<QPushButton*>(button), Qt::LeftButton);
    QCOMPARE(ListOf(main.Follower().WatchList()), active);
    QVERIFY(!form.isVisible());
    QCOMPARE(ShownItems(form), KLoaded);  // no button empties the list
  }

  // Enter presses Set! or the focused button, Esc presses UnSet, after Load with "old" active;
  // with Shift, Ctrl or Alt held neither acts.
  void Keys_data() {
    QTest::addColumn<QString>("focus");  // the focused control
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("active");
    QTest::addColumn<bool>("visible");
    const QStringList old{QStringLiteral("old")};
    const QString list = QStringLiteral("ListBox1");
    const int none = Qt::NoModifier;
    QTest::newRow("Enter in the list") << list << int(Qt::Key_Return) << none << KLoaded << false;
    QTest::newRow("keypad Enter") << list << int(Qt::Key_Enter) << int(Qt::KeypadModifier)
                                  << KLoaded << false;
    QTest::newRow("Enter on Cancel")
        << QStringLiteral("ButtonCancel") << int(Qt::Key_Return) << none << old << false;
    QTest::newRow("Enter on UnSet")
        << QStringLiteral("ButtonUnSet") << int(Qt::Key_Return) << none << QStringList() << false;
    QTest::newRow("Esc") << list << int(Qt::Key_Escape) << none << QStringList() << false;
    QTest::newRow("Esc on Set!") << QStringLiteral("ButtonSet") << int(Qt::Key_Escape) << none
                                 << QStringList() << false;
    QTest::newRow("Shift+Enter") << list << int(Qt::Key_Return) << int(Qt::ShiftModifier) << old
                                 << true;
    QTest::newRow("Ctrl+Enter on Set!") << QStringLiteral("ButtonSet") << int(Qt::Key_Return)
                                        << int(Qt::ControlModifier) << old << true;
    QTest::newRow("Alt+Esc") << list << int(Qt::Key_Escape) << int(Qt::AltModifier) << old << true;
  }
  void Keys() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QStringList, active);
    QFETCH(bool, visible);
    TFormFixture fixture;
    TFormFollow& main = fixture.Create();
    TWatchWordsForm& form = ShownAndLoaded(fixture, main);
    auto* target = form.findChild<QWidget*>(focus);
    target->setFocus();
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(ListOf(main.Follower().WatchList()), active);
    QCOMPARE(form.isVisible(), visible);
    QCOMPARE(ShownItems(form), KLoaded);
  }

  // UnSet then Set! without a Load makes the list's items active again; Set! with an empty
  // list empties the active list.
  void SetAfterUnSetAndEmptySet() {
    TFormFixture fixture;
    fixture.WriteIni(KSettings);
    TFormFollow& main = fixture.Create();
    TWatchWordsForm& form = main.WatchWordsForm();
    main.MenuWatchStringsClick();
    form.ButtonSetClick();
    QVERIFY(main.Follower().WatchList().empty());
    main.MenuWatchStringsClick();
    form.MenuLoadIniClick();
    form.ButtonUnSetClick();
    QVERIFY(main.Follower().WatchList().empty());
    main.MenuWatchStringsClick();
    form.ButtonSetClick();
    QCOMPARE(main.Follower().WatchList().size(), std::size_t{4});
  }
};

}  // namespace quorv

QTEST_MAIN(quorv::TWatchWordsFormTest)
#include "watch_words_form_test.moc"
