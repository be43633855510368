#include "windows/watch_words_form.h"

#include <sys/stat.h>

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "form_fixture.h"
#include "lines_of.h"
#include "settings/settings_messages.h"
#include "windows/alert_dispatcher.h"
#include "windows/rule_dialog.h"

namespace quorv {
namespace {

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

// The dialog that Add or Edit opened on `form`, after a click on `button`.
TRuleDialog& DialogOf(TWatchWordsForm& form, const QString& button) {
  QTest::mouseClick(form.findChild<QPushButton*>(button), Qt::LeftButton);
  if (form.RuleDialog() == nullptr) qFatal("no rule dialog");
  return *form.RuleDialog();
}

// Fills the dialog's name and pattern (and checks Regex when asked), then presses OK.
void Take(TRuleDialog& dialog, const QString& name, const QString& match, bool regex = false) {
  dialog.findChild<QLineEdit*>(QStringLiteral("RuleName"))->setText(name);
  dialog.findChild<QLineEdit*>(QStringLiteral("RuleMatch"))->setText(match);
  dialog.findChild<QCheckBox*>(QStringLiteral("RuleRegex"))->setChecked(regex);
  QTest::mouseClick(dialog.findChild<QDialogButtonBox*>(QStringLiteral("RuleButtons"))
                        ->button(QDialogButtonBox::Ok),
                    Qt::LeftButton);
}

QListView& ListOf(TWatchWordsForm& form) {
  return *form.findChild<QListView*>(QStringLiteral("ListBox1"));
}

void ChooseRow(TWatchWordsForm& form, int row) {
  ListOf(form).setCurrentIndex(ListOf(form).model()->index(row, 0));
}

const QByteArray KSettings =
    "[env]\r\nTop=0\r\n[Watching Words]\r\nERROR\r\n  warn\r\n;comment\r\n#tag\r\n\r\nfehler "
    "\xc3\xbc\r\n"
    "[watching words]\r\nsecond\r\n";
// A hand-written settings file with phrases, a rule, comments and an unknown key, and the
// same file after Save of the list edited by SaveWritesTheListBack.
const QByteArray KHandWritten =
    "; my settings\r\n[env]\r\nTop=0\r\n[watching words]\r\nERROR\r\n;old phrase\r\n"
    "WARN\r\n\r\n[rule disk full]\r\nMatch=disk full\r\nOwner=ops ; kept\r\n";
const QByteArray KHandWrittenSaved =
    "; my settings\r\n[env]\r\nTop=0\r\n[watching words]\r\nERROR\r\n;old phrase\r\n\r\n"
    "[rule disk full]\r\nMatch=disk (full|quota)\r\nOwner=ops ; kept\r\nRegex=1\r\n\r\n"
    "[rule slow]\r\nMatch=took [0-9]{4,} ms\r\nRegex=1\r\nRollup=60\r\n";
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
    QVERIFY(main.WatchWordsForm().Items().empty());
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

  // Add, Edit (the button, a double-click) and Remove change the list through the rule
  // dialog, keeping phrases before rules and leaving the active list alone until Set!.
  void AddEditAndRemove() {
    TFormFixture fixture;
    TFormFollow& main = fixture.Create();
    TWatchWordsForm& form = ShownAndLoaded(fixture, main);
    auto* edit = form.findChild<QPushButton*>(QStringLiteral("ButtonEdit"));
    auto* remove = form.findChild<QPushButton*>(QStringLiteral("ButtonRemove"));
    QVERIFY(!edit->isEnabled());
    QVERIFY(!remove->isEnabled());

    TRuleDialog& added = DialogOf(form, QStringLiteral("ButtonAdd"));
    QVERIFY(added.isModal());
    added.SetColour(0xd04040);
    Take(added, QStringLiteral("disk full"), QStringLiteral("disk (full|quota)"), true);
    QCOMPARE(form.RuleDialog(), nullptr);
    QCOMPARE(ShownItems(form), KLoaded + QStringList{QStringLiteral("disk full")});
    const QModelIndex rule = ListOf(form).model()->index(4, 0);
    QCOMPARE(ListOf(form).currentIndex(), rule);
    QCOMPARE(rule.data(Qt::DecorationRole).value<QColor>(), QColor(0xd0, 0x40, 0x40));
    QVERIFY(!ListOf(form).model()->index(0, 0).data(Qt::DecorationRole).isValid());
    QVERIFY(edit->isEnabled() && remove->isEnabled());

    // A phrase goes after the last phrase; a phrase given a name becomes a rule, after the
    // last rule.
    Take(DialogOf(form, QStringLiteral("ButtonAdd")), QString(), QStringLiteral("FATAL"));
    ChooseRow(form, 1);
    TRuleDialog& named = DialogOf(form, QStringLiteral("ButtonEdit"));
    QCOMPARE(named.findChild<QLineEdit*>(QStringLiteral("RuleMatch"))->text(),
             QStringLiteral("  warn"));
    Take(named, QStringLiteral("warnings"), QStringLiteral("warn"));
    const QStringList edited{
        QStringLiteral("ERROR"), QStringLiteral("#tag"),      QString::fromUtf8("fehler \xc3\xbc"),
        QStringLiteral("FATAL"), QStringLiteral("disk full"), QStringLiteral("warnings")};
    QCOMPARE(ShownItems(form), edited);

    // A double-click edits the row; Cancel leaves it.
    QListView& list = ListOf(form);
    const QPoint first = list.visualRect(list.model()->index(0, 0)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, first);
    QVERIFY(form.RuleDialog() != nullptr);
    form.RuleDialog()->findChild<QLineEdit*>(QStringLiteral("RuleMatch"))->setText("changed");
    form.RuleDialog()->reject();
    QCOMPARE(form.RuleDialog(), nullptr);
    QCOMPARE(ShownItems(form), edited);

    // Edit shows the rule's own fields and takes its changes in place.
    ChooseRow(form, 4);
    TRuleDialog& rule4 = DialogOf(form, QStringLiteral("ButtonEdit"));
    QVERIFY(rule4.findChild<QCheckBox*>(QStringLiteral("RuleRegex"))->isChecked());
    Take(rule4, QStringLiteral("disk"), QStringLiteral("disk (full|quota)"), true);
    QCOMPARE(form.Items()[4].Name, std::string("disk"));
    QCOMPARE(form.Items()[4].Colour, std::optional<std::uint32_t>(0xd04040));

    ChooseRow(form, 1);
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(
        ShownItems(form),
        (QStringList{QStringLiteral("ERROR"), QString::fromUtf8("fehler \xc3\xbc"),
                     QStringLiteral("FATAL"), QStringLiteral("disk"), QStringLiteral("warnings")}));
    QCOMPARE(ListOf(form).currentIndex().row(), 1);
    QCOMPARE(ListOf(main.Follower().WatchList()), QStringList{QStringLiteral("old")});

    // An alert naming the rule selects its row; Set! makes the list active as it stands.
    form.SelectPhrase("warnings");
    QCOMPARE(ListOf(form).currentIndex().row(), 4);
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("ButtonSet")), Qt::LeftButton);
    QVERIFY(main.Follower().WatchList() == form.Items());
    QCOMPARE(main.Follower().WatchList()[3].Regex, true);
  }

  // Add, Edit and Remove are reached by their mnemonics; Enter on a focused one presses it
  // (and not Set!).
  void KeysReachAddEditAndRemove() {
    TFormFixture fixture;
    TFormFollow& main = fixture.Create();
    TWatchWordsForm& form = ShownAndLoaded(fixture, main);
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // A mnemonic presses its button with a short animation.
    QTest::keyClick(&form, Qt::Key_A, Qt::AltModifier);
    QTRY_VERIFY(form.RuleDialog() != nullptr);
    form.RuleDialog()->reject();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    ChooseRow(form, 0);
    QTest::keyClick(&form, Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(form.RuleDialog() != nullptr);
    QCOMPARE(form.RuleDialog()->findChild<QLineEdit*>(QStringLiteral("RuleMatch"))->text(),
             QStringLiteral("ERROR"));
    form.RuleDialog()->reject();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto* remove = form.findChild<QPushButton*>(QStringLiteral("ButtonRemove"));
    remove->setFocus();
    QTest::keyClick(remove, Qt::Key_Return);
    QCOMPARE(ShownItems(form), KLoaded.mid(1));
    QVERIFY(form.isVisible());
    QTest::keyClick(&form, Qt::Key_R, Qt::AltModifier);
    QTRY_COMPARE(ShownItems(form), KLoaded.mid(2));
  }

  // The dialog's preview matches the lines in sight in the main window's view, not those
  // scrolled out of it.
  void PreviewMatchesTheLinesInSight() {
    TFormFixture fixture;
    QByteArray log = "ERROR at the top\n";
    for (int i = 0; i < 200; ++i) log += "line " + QByteArray::number(i) + "\n";
    log += "ERROR at the end\nthe last line\n";
    fixture.Write(QStringLiteral("app.log"), log);
    TFormFollow& main = fixture.Create();
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.DropFiles({fixture.PathBytes(QStringLiteral("app.log"))});
    main.MenuWatchStringsClick();
    TRuleDialog& dialog = DialogOf(main.WatchWordsForm(), QStringLiteral("ButtonAdd"));
    dialog.findChild<QLineEdit*>(QStringLiteral("RuleMatch"))->setText(QStringLiteral("ERROR"));
    const auto* preview = dialog.findChild<QListWidget*>(QStringLiteral("RulePreview"));
    QCOMPARE(preview->count(), 1);
    QCOMPARE(preview->item(0)->text(), QStringLiteral("ERROR at the end"));
  }

  // Load takes the good rules after the phrases and tells the skipped ones in one box.
  void LoadTellsTheSkippedRules() {
    TFormFixture fixture;
    TFormFollow& main = fixture.Create();
    fixture.WriteIni(
        "[watching words]\nERROR\n[rule disk full]\nMatch=disk full\nColour=#D04040\n"
        "[rule loud]\nMatch=x\nAlert=loud\n[rule bad]\nMatch=(\nRegex=1\n"
        "[rule slow]\nMatch=took [0-9]{4,} ms\nRegex=1\n");
    main.MenuWatchStringsClick();
    TWatchWordsForm& form = main.WatchWordsForm();
    form.MenuLoadIniClick();
    QCOMPARE(ShownItems(form), (QStringList{QStringLiteral("ERROR"), QStringLiteral("disk full"),
                                            QStringLiteral("slow")}));
    QCOMPARE(ListOf(form).model()->index(1, 0).data(Qt::DecorationRole).value<QColor>(),
             QColor(0xd0, 0x40, 0x40));
    QCOMPARE(fixture.Boxes.size(), std::size_t{1});
    QCOMPARE(fixture.Boxes.front().Kind, TBoxKind::Error);
    QCOMPARE(fixture.Boxes.front().Text,
             QString::fromStdString(
                 MessageWith(KNotAnAlertMessage, {"loud", "Alert", "loud"}) + ".\n" +
                 MessageWith(KBadPatternMessage, {"bad", "Match", "(", "missing ): ("}) + "."));
  }

  // A rule's alert state (a rolled-up count, a silence) shows in its row in place of its name,
  // naming the rule as the active list has it, until the list is loaded again.
  void ARuleAlertShowsInItsRow() {
    TFormFixture fixture;
    TFormFollow& main = fixture.Create();
    fixture.WriteIni("[watching words]\nERROR\n[rule disk full]\nMatch=disk\nRollup=60\n");
    main.MenuWatchStringsClick();
    TWatchWordsForm& form = main.WatchWordsForm();
    form.MenuLoadIniClick();
    form.ButtonSetClick();
    const QString count = QStringLiteral("disk full: 4,812 lines since 10:04:31");
    emit main.Alerts().RuleAlertChanged(1, count);
    QCOMPARE(ShownItems(form), (QStringList{QStringLiteral("ERROR"), count}));
    form.MenuLoadIniClick();
    QCOMPARE(ShownItems(form), (QStringList{QStringLiteral("ERROR"), QStringLiteral("disk full")}));
  }

  // Save writes the edited list back into the settings file, every other byte kept, and Load
  // then gives the same list.
  void SaveWritesTheListBack() {
    TFormFixture fixture;
    TFormFollow& main = fixture.Create();
    fixture.WriteIni(KHandWritten);
    main.MenuWatchStringsClick();
    TWatchWordsForm& form = main.WatchWordsForm();
    form.MenuLoadIniClick();
    ChooseRow(form, 1);
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("ButtonRemove")), Qt::LeftButton);
    ChooseRow(form, 1);
    Take(DialogOf(form, QStringLiteral("ButtonEdit")), QStringLiteral("disk full"),
         QStringLiteral("disk (full|quota)"), true);
    TRuleDialog& added = DialogOf(form, QStringLiteral("ButtonAdd"));
    added.findChild<QSpinBox*>(QStringLiteral("RuleRollup"))->setValue(60);
    Take(added, QStringLiteral("slow"), QStringLiteral("took [0-9]{4,} ms"), true);
    const TWatchList saved = form.Items();
    form.findChild<QAction*>(QStringLiteral("MenuSaveIni"))->trigger();
    QCOMPARE(fixture.Boxes.size(), std::size_t{0});
    QCOMPARE(fixture.ReadIni(), KHandWrittenSaved);
    form.MenuLoadIniClick();
    QVERIFY(form.Items() == saved);
  }

  // A settings file the writer refuses (UTF-16) is left as it was, with the message; a window
  // shown only by an alert has no settings file to save to.
  void SaveRefused() {
    TFormFixture fixture;
    TFormFollow& main = fixture.Create();
    TWatchWordsForm& form = main.WatchWordsForm();
    auto* save = form.findChild<QAction*>(QStringLiteral("MenuSaveIni"));
    main.RaiseAlert(TAlert{});
    QVERIFY(!save->isEnabled());
    const QByteArray utf16("\xff\xfe[\0e\0n\0v\0]\0\r\0\n\0", 16);
    fixture.WriteIni(utf16);
    main.MenuWatchStringsClick();
    QVERIFY(save->isEnabled());
    Take(DialogOf(form, QStringLiteral("ButtonAdd")), QString(), QStringLiteral("ERROR"));
    save->trigger();
    QCOMPARE(fixture.ReadIni(), utf16);
    QCOMPARE(fixture.Boxes.size(), std::size_t{1});
    QCOMPARE(fixture.Boxes.front().Kind, TBoxKind::Error);
    QCOMPARE(fixture.Boxes.front().Text,
             QString::fromStdString(
                 MessageWith(KCannotWriteMessage, fixture.IniPath().toStdString()) + "."));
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
