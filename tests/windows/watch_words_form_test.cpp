#include "windows/watch_words_form.h"

#include <sys/stat.h>

#include <QAction>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "form_fixture.h"

namespace quorv {
namespace {

TLineBuffer LinesOf(std::initializer_list<std::string_view> lines) {
  TLineBuffer buffer;
  for (std::string_view line : lines) buffer.Add(line);
  return buffer;
}

QStringList ListOf(const TLineBuffer& buffer) {
  QStringList lines;
  for (std::size_t i = 0; i < buffer.Count(); ++i)
    lines << QString::fromStdString(std::string(buffer.Line(i)));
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

private slots:
  // Opened from the menu: empty label, placed by the virtual desktop and the main window's
  // outer size, settings path renewed; closing hides it and the list keeps its items.
  void MenuPlacesAndShows() {
    TFormFixture fixture;
    fixture.Screens = {QRect(0, 0, 1280, 800), QRect(-1280, -100, 2560, 1001)};
    QVERIFY(fixture.Write(fixture.IniPath(),
                          "[env]\nTop=10\nLeft=20\nHeight=300\nWidth=500\n" + KSettings));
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
    QVERIFY(fixture.Write(fixture.IniPath(), settings));
    TFormFollow& main = fixture.Create();
    TWatchWordsForm& form = main.WatchWordsForm();
    main.MenuWatchStringsClick();
    form.MenuLoadIniClick();
    const QAbstractItemModel* model =
        form.findChild<QListView*>(QStringLiteral("ListBox1"))->model();
    QCOMPARE(model->rowCount(), KPhrases);
    QCOMPARE(model->index(KPhrases - 1, 0).data().toString(), QStringLiteral("phrase 299999"));
    form.ButtonSetClick();
    QCOMPARE(main.Follower().WatchWords().Count(), std::size_t{KPhrases});
  }

  // Load reads the first "watching words" section whole and raw, and leaves the active list.
  void Load_data() {
    QTest::addColumn<QString>("settings");  // "file", "fifo", "none", or "alert" (never placed)
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("error");
    QTest::newRow("settings file") << QStringLiteral("file") << KLoaded << QString();
    QTest::newRow("no settings file") << QStringLiteral("none") << QStringList() << QString();
    QTest::newRow("shown only by an alert")
        << QStringLiteral("alert") << QStringList() << QString();
    QTest::newRow("unreadable settings file")
        << QStringLiteral("fifo") << QStringList() << QStringLiteral("ファイル %1 は開けません.");
  }
  void Load() {
    QFETCH(QString, settings);
    QFETCH(QStringList, items);
    QFETCH(QString, error);
    TFormFixture fixture;
    TFormFollow& main = fixture.Create();
    TWatchWordsForm& form = main.WatchWordsForm();
    main.Follower().SetWatchWords(LinesOf({"old"}));
    QVERIFY(fixture.Write(fixture.IniPath(), "[watching words]\nstale\n"));
    main.MenuWatchStringsClick();
    form.MenuLoadIniClick();
    QCOMPARE(ShownItems(form), QStringList{QStringLiteral("stale")});
    QFile::remove(fixture.IniPath());
    if (settings == QStringLiteral("file")) QVERIFY(fixture.Write(fixture.IniPath(), KSettings));
    if (settings == QStringLiteral("fifo")) {
      QCOMPARE(::mkfifo(QFile::encodeName(fixture.IniPath()).constData(), 0600), 0);
    }
    if (settings == QStringLiteral("alert")) {
      TFormFixture other;
      TFormFollow& fresh = other.Create();
      QVERIFY(other.Write(other.IniPath(), KSettings));
      fresh.RaiseAlert(TAlert{});
      fresh.WatchWordsForm().MenuLoadIniClick();
      QCOMPARE(ShownItems(fresh.WatchWordsForm()), items);
      return;
    }
    form.MenuLoadIniClick();
    QCOMPARE(ShownItems(form), items);
    QCOMPARE(ListOf(form.Items()).size(), items.size());
    QCOMPARE(ListOf(main.Follower().WatchWords()), QStringList{QStringLiteral("old")});
    if (error.isEmpty()) {
      QCOMPARE(fixture.Boxes.size(), std::size_t{0});
    } else {
      QCOMPARE(fixture.Boxes.size(), std::size_t{1});
      QCOMPARE(fixture.Boxes.front().Kind, TBoxKind::Error);
      QCOMPARE(fixture.Boxes.front().Text, error.arg(fixture.IniPath()));
    }
  }

  // Set!, UnSet and Cancel, by click and by key, after Load with "old" active.
  void Buttons_data() {
    QTest::addColumn<QString>("button");  // clicked; empty when a key is pressed
    QTest::addColumn<QString>("focus");   // the focused control for a key
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("active");
    QTest::addColumn<bool>("visible");
    const QStringList old{QStringLiteral("old")};
    const QString list = QStringLiteral("ListBox1");
    const int none = Qt::NoModifier;
    QTest::newRow("Set!") << QStringLiteral("ButtonSet") << QString() << 0 << none << KLoaded
                          << false;
    QTest::newRow("UnSet") << QStringLiteral("ButtonUnSet") << QString() << 0 << none
                           << QStringList() << false;
    QTest::newRow("Cancel") << QStringLiteral("ButtonCancel") << QString() << 0 << none << old
                            << false;
    QTest::newRow("Enter in the list")
        << QString() << list << int(Qt::Key_Return) << none << KLoaded << false;
    QTest::newRow("keypad Enter") << QString() << list << int(Qt::Key_Enter)
                                  << int(Qt::KeypadModifier) << KLoaded << false;
    QTest::newRow("Enter on Cancel") << QString() << QStringLiteral("ButtonCancel")
                                     << int(Qt::Key_Return) << none << old << false;
    QTest::newRow("Enter on UnSet") << QString() << QStringLiteral("ButtonUnSet")
                                    << int(Qt::Key_Return) << none << QStringList() << false;
    QTest::newRow("Esc") << QString() << list << int(Qt::Key_Escape) << none << QStringList()
                         << false;
    QTest::newRow("Esc on Set!") << QString() << QStringLiteral("ButtonSet") << int(Qt::Key_Escape)
                                 << none << QStringList() << false;
    QTest::newRow("Shift+Enter") << QString() << list << int(Qt::Key_Return)
                                 << int(Qt::ShiftModifier) << old << true;
    QTest::newRow("Ctrl+Enter on Set!")
        << QString() << QStringLiteral("ButtonSet") << int(Qt::Key_Return)
        << int(Qt::ControlModifier) << old << true;
    QTest::newRow("Alt+Esc") << QString() << list << int(Qt::Key_Escape) << int(Qt::AltModifier)
                             << old << true;
  }
  void Buttons() {
    QFETCH(QString, button);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QStringList, active);
    QFETCH(bool, visible);
    TFormFixture fixture;
    QVERIFY(fixture.Write(fixture.IniPath(), KSettings));
    TFormFollow& main = fixture.Create();
    TWatchWordsForm& form = main.WatchWordsForm();
    main.Follower().SetWatchWords(LinesOf({"old"}));
    main.MenuWatchStringsClick();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.MenuLoadIniClick();
    if (!button.isEmpty()) {
      QTest::mouseClick(form.findChild<QPushButton*>(button), Qt::LeftButton);
    } else {
      auto* target = form.findChild<QWidget*>(focus);
      target->setFocus();
      QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    }
    QCOMPARE(ListOf(main.Follower().WatchWords()).size(), active.size());
    QCOMPARE(form.isVisible(), visible);
    QCOMPARE(ShownItems(form), KLoaded);  // no button empties the list
    TLineBuffer expected;
    for (const QString& phrase : active) expected.Add(phrase.toStdString());
    for (std::size_t i = 0; i < expected.Count(); ++i) {
      QCOMPARE(main.Follower().WatchWords().Line(i), expected.Line(i));
    }
  }

  // UnSet then Set! without a Load makes the list's items active again; Set! with an empty
  // list empties the active list.
  void SetAfterUnSetAndEmptySet() {
    TFormFixture fixture;
    QVERIFY(fixture.Write(fixture.IniPath(), KSettings));
    TFormFollow& main = fixture.Create();
    TWatchWordsForm& form = main.WatchWordsForm();
    main.MenuWatchStringsClick();
    form.ButtonSetClick();
    QVERIFY(main.Follower().WatchWords().Empty());
    main.MenuWatchStringsClick();
    form.MenuLoadIniClick();
    form.ButtonUnSetClick();
    QVERIFY(main.Follower().WatchWords().Empty());
    main.MenuWatchStringsClick();
    form.ButtonSetClick();
    QCOMPARE(main.Follower().WatchWords().Count(), std::size_t{4});
  }
};

}  // namespace quorv

QTEST_MAIN(quorv::TWatchWordsFormTest)
#include "watch_words_form_test.moc"
