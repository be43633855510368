/*
 * Drives the rule dialog through its child widgets, found by object name, and checks what it says,
 * what it previews and which rule it hands back. A test builds a dialog from a rule, the names
 * already taken and the lines in sight, sets or types into the fields, then reads the result
 * through the helpers in the unnamed namespace or through Entry(). The dialogs are not shown by
 * the tests, so the helpers must not rely on real visibility. Tests share no state: each slot
 * makes its own dialog.
 */
#include "windows/rule_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

#include "windows/window_messages.h"

namespace quorv {
namespace {

// Every field of `rule`, so that a failed comparison shows what differs.
QString Described(const TWatchRule& rule) {
  // Name and pattern go in as hex because they may hold bytes that are not UTF-8, and decoding
  // those could make two different strings look alike. Hex also has no percent sign, so it cannot
  // disturb the arg() calls that follow, each of which fills the lowest placeholder left.
  return QStringLiteral(
             "name=%1 match=%2 regex=%3 case=%4 colour=%5 alert=%6 sound=%7 "
             "command=%8 rollup=%9 quiet=%10")
      .arg(QString::fromLatin1(QByteArray::fromStdString(rule.Name).toHex()),
           QString::fromLatin1(QByteArray::fromStdString(rule.Match).toHex()))
      .arg(rule.Regex)
      .arg(rule.MatchCase)
      .arg(rule.Colour ? QString::number(*rule.Colour, 16) : QStringLiteral("none"))
      .arg(static_cast<int>(rule.Alert))
      .arg(rule.Sound)
      .arg(QString::fromStdString(rule.Command))
      .arg(rule.Rollup)
      .arg(rule.Quiet);
}

template <typename T>
T& Child(const TRuleDialog& dialog, const char* name) {
  // The lookup needs both the name and the type to fit: a widget of that name but another class
  // gives null too. qFatal ends the program there, so callers can use the reference without a
  // check.
  T* child = dialog.findChild<T*>(QLatin1String(name));
  if (child == nullptr) qFatal("no %s", name);
  return *child;
}

QPushButton& OkOf(const TRuleDialog& dialog) {
  return *Child<QDialogButtonBox>(dialog, "RuleButtons").button(QDialogButtonBox::Ok);
}

// What the dialog says under the name and under the pattern ("" while hidden), and whether
// OK can be pressed.
struct TVerdict {
  QString Entry;
  QString Pattern;
  bool Ok = false;
};

TVerdict VerdictOf(const TRuleDialog& dialog) {
  const auto said = [&dialog](const char* name) {
    // isVisibleTo asks whether the label would show if the dialog did. isVisible would be false
    // for each label here, as the dialog itself is not on screen.
    const QLabel& label = Child<QLabel>(dialog, name);
    return label.isVisibleTo(&dialog) ? label.text() : QString();
  };
  return {said("NameProblem"), said("PatternProblem"), OkOf(dialog).isEnabled()};
}

TWatchRule Rule(std::string name, std::string match, bool regex = false) {
  // Fields not set here keep the defaults of TWatchRule, which the tests rely on when they compare
  // whole rules.
  TWatchRule rule;
  rule.Name = std::move(name);
  rule.Match = std::move(match);
  rule.Regex = regex;
  return rule;
}

QStringList Preview(const TRuleDialog& dialog) {
  const auto& list = Child<QListWidget>(dialog, "RulePreview");
  QStringList lines;
  for (int row = 0; row < list.count(); ++row) lines << list.item(row)->text();
  return lines;
}

}  // namespace

class TRuleDialogTest : public QObject {
  Q_OBJECT

private slots:
  // What the dialog says of an entry, and whether OK takes it. The pattern's fault is placed
  // by character, not by byte.
  void Verdicts_data() {
    // The names and types of these columns must agree with the QFETCH lines in Verdicts, which Qt
    // Test runs once for each row.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("match");
    QTest::addColumn<bool>("regex");
    QTest::addColumn<QString>("entryProblem");
    QTest::addColumn<QString>("patternProblem");
    QTest::addColumn<bool>("ok");
    // The message has two places to fill: first the fault's text, then its position, counted from
    // 1.
    const QString pattern = QString::fromUtf8(KPatternErrorMessage);
    const QString taken = QString::fromUtf8(KRuleNameTakenMessage);
    const QString readsOtherwise = QString::fromUtf8(KPhraseReadsOtherwiseMessage);
    QTest::newRow("a rule") << "slow"
                            << "took [0-9]{4,} ms" << true << ""
                            << "" << true;
    // With a name, an empty pattern is a valid rule; without one it is refused, as the row for a
    // phrase without text shows.
    QTest::newRow("a rule matching every line") << "quiet"
                                                << "" << false << ""
                                                << "" << true;
    // The bracket opens at character 6: four letters of "took", a blank, then "[".
    QTest::newRow("an unclosed class")
        << "slow"
        << "took [0-9{4}" << true << "" << pattern.arg(QStringLiteral("missing ]: [0-9{4}")).arg(6)
        << false;
    // Three characters stand before the bracket, so the position is 4. They take three bytes each
    // in UTF-8, so a count in bytes would give 10 instead.
    QTest::newRow("a fault after Japanese text")
        << "jp" << QString::fromUtf8("エラー[x") << true << ""
        << pattern.arg(QStringLiteral("missing ]: [x")).arg(4) << false;
    QTest::newRow("a bad repetition")
        << "rep"
        << "a**" << true << "" << pattern.arg(QStringLiteral("bad repetition operator: **")).arg(2)
        << false;
    // The pattern has 9 characters, and the fault is placed at 10, just past the last one, since
    // what is missing would have to come after the text there is.
    QTest::newRow("an unclosed group, placed at the end")
        << "group"
        << "took (\\d+" << true << ""
        << pattern.arg(QStringLiteral("missing ): took (\\d+")).arg(10) << false;
    // The same unclosed bracket is no fault here, because the pattern is not a regular expression.
    QTest::newRow("brackets in plain text") << "plain"
                                            << "took [0-9" << false << ""
                                            << "" << true;
    // Names are compared without regard to letter case: "disk full" is in the list given to the
    // dialog. The message quotes the name as it was typed, not as the other rule has it.
    QTest::newRow("a name another rule has, in other letter case")
        << "Disk Full"
        << "x" << false << taken.arg(QStringLiteral("Disk Full")) << "" << false;
    // The blanks are cut off before the name is compared and before it is quoted.
    QTest::newRow("a taken name with blanks around")
        << "  disk full "
        << "x" << false << taken.arg(QStringLiteral("disk full")) << "" << false;
    QTest::newRow("a phrase") << ""
                              << "  warn" << false << ""
                              << "" << true;
    QTest::newRow("a phrase without text")
        << ""
        << "" << false << QString::fromUtf8(KPhraseNeedsTextMessage) << "" << false;
    // Without a name the entry is refused if its text would be read back as something other than a
    // phrase. A leading semicolon is enough for that, while a bracket needs its closing partner,
    // as the next two rows show.
    QTest::newRow("a phrase read as a comment") << ""
                                                << ";x" << false << readsOtherwise << "" << false;
    QTest::newRow("a phrase read as a section") << ""
                                                << "[x]" << false << readsOtherwise << "" << false;
    QTest::newRow("a phrase that only starts with [") << ""
                                                      << "[x" << false << ""
                                                      << "" << true;
    // This problem is reported under the name and not under the pattern, although the line end is
    // in the pattern.
    QTest::newRow("a line end in the pattern")
        << "multi"
        << "a\nb" << false << QString::fromUtf8(KRuleLineEndMessage) << "" << false;
  }
  void Verdicts() {
    QFETCH(QString, name);
    QFETCH(QString, match);
    QFETCH(bool, regex);
    QFETCH(QString, entryProblem);
    QFETCH(QString, patternProblem);
    QFETCH(bool, ok);
    // The second list holds the names that other rules have; the rows about taken names depend on
    // "disk full" being in it.
    TRuleDialog dialog(nullptr, TWatchRule{}, {"disk full", "other"}, {});
    Child<QLineEdit>(dialog, "RuleName").setText(name);
    Child<QCheckBox>(dialog, "RuleRegex").setChecked(regex);
    Child<QLineEdit>(dialog, "RuleMatch").setText(match);
    const TVerdict verdict = VerdictOf(dialog);
    QCOMPARE(verdict.Entry, entryProblem);
    QCOMPARE(verdict.Pattern, patternProblem);
    QCOMPARE(verdict.Ok, ok);
  }

  // The pattern is checked at each key: the fault shows while it lasts, and OK comes back
  // once the pattern is mended; making a faulty pattern plain text mends it too.
  void PatternCheckedAsTyped() {
    // The rule starts as a regular expression with an empty pattern, so the keys below build the
    // pattern from nothing.
    TRuleDialog dialog(nullptr, Rule("slow", "", true), {}, {});
    auto& match = Child<QLineEdit>(dialog, "RuleMatch");
    QTest::keyClicks(&match, QStringLiteral("took [0-9"));
    TVerdict verdict = VerdictOf(dialog);
    QCOMPARE(verdict.Pattern,
             QString::fromUtf8(KPatternErrorMessage).arg(QStringLiteral("missing ]: [0-9")).arg(6));
    QVERIFY(!verdict.Ok);
    QTest::keyClick(&match, Qt::Key_BracketRight);
    verdict = VerdictOf(dialog);
    QCOMPARE(verdict.Pattern, QString());
    QVERIFY(verdict.Ok);
    // The pattern is now "took [0-9])", whose closing parenthesis has no opening one, so it is
    // faulty again.
    QTest::keyClick(&match, Qt::Key_ParenRight);
    QVERIFY(!VerdictOf(dialog).Ok);
    Child<QCheckBox>(dialog, "RuleRegex").click();
    QVERIFY(VerdictOf(dialog).Ok);
    // Switching to plain text changes only how the pattern is read: the stray parenthesis stays in
    // the entry.
    QCOMPARE(dialog.Entry().Match, std::string("took [0-9])"));
  }

  // The preview lists the lines in sight that the entry matches, as its pattern, case and
  // kind change; a faulty pattern lists none.
  void PreviewListsMatchingLinesInSight() {
    // The last two lines show the same word in different encodings, which tells apart matching on
    // the bytes from matching on the text shown.
    const std::vector<std::string> lines{
        "10:00 disk full on /srv", "10:01 DISK FULL on /var", "10:02 all well",
        "10:03 \xe3\x83\x87\xe3\x82\xa3\xe3\x82\xb9\xe3\x82\xaf full",  // ディスク, UTF-8
        "10:04 \x83\x66\x83\x42\x83\x58\x83\x4e full"};                 // ディスク, CP932
    // Case counts at first, so the line in capitals is left out until the box is clicked.
    TRuleDialog dialog(nullptr, Rule("disk", "disk full"), {}, lines);
    const auto count = [](int matching) {
      return QString::fromUtf8(KLinesInSightMessage).arg(matching).arg(5);
    };
    const auto& counted = Child<QLabel>(dialog, "PreviewCount");
    QCOMPARE(Preview(dialog), QStringList{QStringLiteral("10:00 disk full on /srv")});
    QCOMPARE(counted.text(), count(1));

    Child<QCheckBox>(dialog, "RuleMatchCase").click();
    QCOMPARE(Preview(dialog), (QStringList{QStringLiteral("10:00 disk full on /srv"),
                                           QStringLiteral("10:01 DISK FULL on /var")}));
    Child<QCheckBox>(dialog, "RuleRegex").click();
    // The "$" drops the two "disk full" lines, which go on after "full". The pattern typed is
    // UTF-8, so the CP932 line does not match either, though it would look the same in the list.
    Child<QLineEdit>(dialog, "RuleMatch").setText(QString::fromUtf8("(ディスク|disk) full$"));
    QCOMPARE(Preview(dialog), (QStringList{QString::fromUtf8("10:03 ディスク full")}));
    QCOMPARE(counted.text(), count(1));

    // A phrase in CP932 bytes matches the CP932 line, which shows decoded.
    TRuleDialog cp932(nullptr, Rule("", "\x83\x66\x83\x42\x83\x58\x83\x4e"), {}, lines);
    QCOMPARE(Preview(cp932), (QStringList{QString::fromUtf8("10:04 ディスク full")}));

    Child<QLineEdit>(dialog, "RuleMatch").setText(QStringLiteral("full("));
    // A faulty pattern empties the count as well as the list; it does not report 0 of 5.
    QCOMPARE(Preview(dialog), QStringList());
    QCOMPARE(counted.text(), QString());
    Child<QLineEdit>(dialog, "RuleMatch").clear();
    // An empty pattern matches each of the five lines, including the one that is not UTF-8.
    QCOMPARE(Preview(dialog).size(), 5);
  }

  // Every field reaches the entry; without a name the options are disabled and the entry is a
  // phrase with every option at its default.
  void FieldsMakeTheEntry() {
    TRuleDialog dialog(nullptr, TWatchRule{}, {}, {});
    const std::vector<QWidget*> options{
        &Child<QCheckBox>(dialog, "RuleRegex"),    &Child<QCheckBox>(dialog, "RuleMatchCase"),
        &Child<QPushButton>(dialog, "RuleColour"), &Child<QComboBox>(dialog, "RuleAlert"),
        &Child<QCheckBox>(dialog, "RuleSound"),    &Child<QLineEdit>(dialog, "RuleCommand"),
        &Child<QSpinBox>(dialog, "RuleRollup"),    &Child<QSpinBox>(dialog, "RuleQuiet")};
    // The name is still empty, so the entry is a phrase and has no use for the options.
    for (QWidget* option : options) QVERIFY(!option->isEnabled());
    QTest::keyClicks(&Child<QLineEdit>(dialog, "RuleName"), QStringLiteral(" disk full "));
    for (QWidget* option : options) QVERIFY(option->isEnabled());
    Child<QLineEdit>(dialog, "RuleMatch").setText(QStringLiteral("disk (full|quota exceeded)"));
    Child<QCheckBox>(dialog, "RuleRegex").click();
    Child<QCheckBox>(dialog, "RuleMatchCase").click();
    Child<QComboBox>(dialog, "RuleAlert").setCurrentIndex(1);
    Child<QCheckBox>(dialog, "RuleSound").click();
    Child<QLineEdit>(dialog, "RuleCommand")
        .setText(QStringLiteral("/usr/local/bin/page-oncall --team \"storage; ops\""));
    Child<QSpinBox>(dialog, "RuleRollup").setValue(60);
    // A spin box cuts a value down to its maximum, so the comparison below also proves that the
    // range reaches this far.
    Child<QSpinBox>(dialog, "RuleQuiet").setValue(2592000);
    // Sets the colour without the modal colour dialog, which ColourChosenAndCleared goes through.
    dialog.SetColour(0xd04040);

    // The name is expected without the blanks typed around it.
    TWatchRule expected = Rule("disk full", "disk (full|quota exceeded)", true);
    expected.MatchCase = false;
    expected.Colour = 0xd04040;
    expected.Alert = TAlertKind::Notify;
    expected.Sound = true;
    expected.Command = "/usr/local/bin/page-oncall --team \"storage; ops\"";
    expected.Rollup = 60;
    expected.Quiet = 2592000;
    QCOMPARE(Described(dialog.Entry()), Described(expected));
    QCOMPARE(Child<QPushButton>(dialog, "RuleColour").text(), QStringLiteral("#d04040"));

    Child<QLineEdit>(dialog, "RuleName").clear();
    // Only the pattern is left. The widgets were set to other values above, yet their settings
    // must not leak into a phrase.
    QCOMPARE(Described(dialog.Entry()), Described(Rule("", "disk (full|quota exceeded)")));
  }

  // The texts of an entry in another encoding than UTF-8 are shown decoded and kept byte for
  // byte while left as they are; an edited text gives its UTF-8.
  void UneditedTextsKeepTheirBytes() {
    // The first byte, 0x83, cannot start a character in UTF-8, so this text would not survive
    // being read as UTF-8 and written back.
    const std::string cp932 = "\x83\x47\x83\x89\x81\x5b";  // エラー in CP932
    TWatchRule shown = Rule(cp932 + " rule", cp932);
    shown.Command = "notify " + cp932;
    TRuleDialog dialog(nullptr, shown, {}, {});
    QCOMPARE(Child<QLineEdit>(dialog, "RuleMatch").text(), QString::fromUtf8("エラー"));
    // A change in one field must not make the dialog encode the untouched texts anew.
    Child<QSpinBox>(dialog, "RuleRollup").setValue(5);
    shown.Rollup = 5;
    QCOMPARE(Described(dialog.Entry()), Described(shown));
    QTest::keyClicks(&Child<QLineEdit>(dialog, "RuleMatch"), QStringLiteral("!"));
    // The one key turns the whole pattern into UTF-8: nine bytes for the three characters, then
    // "!". The name was not edited and keeps its CP932 bytes.
    QCOMPARE(dialog.Entry().Match, std::string("\xe3\x82\xa8\xe3\x83\xa9\xe3\x83\xbc!"));
    QCOMPARE(dialog.Entry().Name, cp932 + " rule");
  }

  // The Colour button takes the colour chosen in the colour dialog; No Colour clears it.
  void ColourChosenAndCleared() {
    TWatchRule shown = Rule("disk", "disk");
    shown.Colour = 0x102030;
    TRuleDialog dialog(nullptr, shown, {}, {});
    // The timer has to be set before the click. The click opens a modal dialog and comes back only
    // when that is closed, so the choice must be made from inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
      auto* colours = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
      if (colours == nullptr) return;
      colours->setCurrentColor(QColor(0xd0, 0x40, 0x40));
      colours->accept();
    });
    Child<QPushButton>(dialog, "RuleColour").click();
    QCOMPARE(dialog.Entry().Colour, std::optional<std::uint32_t>(0xd04040));
    Child<QPushButton>(dialog, "RuleNoColour").click();
    // No colour is an empty optional, which differs from black, the value 0.
    QCOMPARE(dialog.Entry().Colour, std::optional<std::uint32_t>());
    QCOMPARE(Child<QPushButton>(dialog, "RuleColour").text(), QString::fromUtf8(KNoColourMessage));
  }
};

}  // namespace quorv

// Makes the application object that widgets need and runs the slots. The moc file is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(quorv::TRuleDialogTest)
#include "rule_dialog_test.moc"
