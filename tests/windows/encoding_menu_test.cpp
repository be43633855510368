// Option > Encoding in the main window: what the view shows, what find looks for, and the
// choice kept in quorv.ini.
#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "form_fixture.h"
#include "windows/find_bar.h"
#include "windows/log_view.h"
#include "windows/window_messages.h"

namespace quorv {
namespace {

// A hand-edited settings file: CR LF, a comment, a blank line and phrases.
const QByteArray KIni = "; mine\r\n[env]\r\nTop=40\r\n\r\n[watching words]\r\nERROR\r\n";

QMenu& EncodingMenu(TFormFollow& form) {
  return *form.findChild<QMenu*>(QStringLiteral("MenuEncoding"));
}

// Picks the item whose stored name is `name` as a user would.
void Pick(TFormFollow& form, const QString& name) {
  for (QAction* action : EncodingMenu(form).actions()) {
    if (action->data().toString() == name) action->trigger();
  }
}

// The stored name of the checked item; empty when none or several are checked.
QString Checked(TFormFollow& form) {
  QStringList checked;
  for (QAction* action : EncodingMenu(form).actions()) {
    if (action->isChecked()) checked.append(action->data().toString());
  }
  return checked.size() == 1 ? checked.front() : QString();
}

// Follows app.log, holding `bytes`.
void Follow(TFormFixture& fixture, TFormFollow& form, const QByteArray& bytes) {
  fixture.Write(QStringLiteral("app.log"), bytes);
  form.DropFiles({fixture.PathBytes(QStringLiteral("app.log"))});
}

}  // namespace

class TEncodingMenuTest : public QObject {
  Q_OBJECT

private slots:
  // Picking an encoding shows the lines in it at once and stores it in [view], every other byte
  // of the file kept; picking Automatic afterwards stores Automatic; closing keeps the section.
  void PickShowsAndIsStored() {
    TFormFixture fixture;
    fixture.WriteIni(KIni);
    TFormFollow& form = fixture.Create();
    Follow(fixture, form, "caf\xe9 r\xe9sum\xe9 na\xefve\n");
    QCOMPARE(Checked(form), QStringLiteral("Automatic"));
    QVERIFY(form.MemoContents().LineText(0) != QStringLiteral("café résumé naïve"));

    Pick(form, QStringLiteral("windows-1252"));
    QCOMPARE(form.MemoContents().LineText(0), QStringLiteral("café résumé naïve"));
    QCOMPARE(Checked(form), QStringLiteral("windows-1252"));
    QCOMPARE(fixture.ReadIni(), KIni + "[view]\r\nEncoding=windows-1252\r\n");

    Pick(form, QStringLiteral("Automatic"));
    QCOMPARE(form.MemoContents().Encoding(), TEncodingChoice());
    QCOMPARE(fixture.ReadIni(), KIni + "[view]\r\nEncoding=Automatic\r\n");
    QVERIFY(form.close());
    QVERIFY(fixture.ReadIni().endsWith("[view]\r\nEncoding=Automatic\r\n"));
    QCOMPARE(fixture.Boxes.size(), std::size_t{0});
  }

  // Automatic picked while nothing was ever stored writes nothing.
  void AutomaticAloneWritesNothing() {
    TFormFixture fixture;
    fixture.WriteIni(KIni);
    TFormFollow& form = fixture.Create();
    Pick(form, QStringLiteral("Automatic"));
    QCOMPARE(fixture.ReadIni(), KIni);
  }

  // The stored choice is read at start; a name in other letter case counts, an unknown or
  // malformed one reads as Automatic and stays in the file as it is.
  void StoredChoiceAtStart_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("line");  // how "caf\xe9" shows
    QTest::newRow("ISO-8859-1") << QByteArray("ISO-8859-1") << "ISO-8859-1"
                                << "café";
    QTest::newRow("letter case") << QByteArray("iso-8859-1") << "ISO-8859-1"
                                 << "café";
    QTest::newRow("unknown") << QByteArray("latin-one") << "Automatic"
                             << "caf\uFFFD";
    QTest::newRow("empty") << QByteArray() << "Automatic"
                           << "caf\uFFFD";
  }

  void StoredChoiceAtStart() {
    QFETCH(QByteArray, stored);
    QFETCH(QString, checked);
    QFETCH(QString, line);
    const QByteArray ini = "[view]\nEncoding=" + stored + "\n[env]\nTop=40\n";
    TFormFixture fixture;
    fixture.WriteIni(ini);
    TFormFollow& form = fixture.Create();
    Follow(fixture, form, "caf\xe9\n");
    QCOMPARE(Checked(form), checked);
    QCOMPARE(form.MemoContents().LineText(0), line);
    QVERIFY(form.close());
    QVERIFY(fixture.ReadIni().startsWith("[view]\nEncoding=" + stored + "\n[env]\n"));
  }

  // A choice that cannot be stored is reported and holds all the same.
  void FailedWriteIsReported() {
    TFormFixture fixture;
    QVERIFY(QDir(fixture.Folder()).mkdir(QStringLiteral("quorv.ini")));
    fixture.Write(QStringLiteral("config"), "not a folder");
    TFormFollow& form = fixture.Create();
    Follow(fixture, form, "caf\xe9\n");
    Pick(form, QStringLiteral("windows-1252"));
    QCOMPARE(form.MemoContents().LineText(0), QStringLiteral("café"));
    QCOMPARE(fixture.Boxes.size(), std::size_t{1});
    QCOMPARE(fixture.Boxes.front().Kind, TBoxKind::Error);
    QCOMPARE(fixture.Boxes.front().Text,
             fixture.UserIniPath() + QStringLiteral(" に書き込めません."));
  }

  // Find looks for the text's bytes in the chosen encoding, only where a character starts, and
  // says "not found" for text the encoding cannot hold.
  void FindsInTheChosenEncoding() {
    TFormFixture fixture;
    TFormFollow& form = fixture.Create();
    // Line 0 holds the EUC-JP bytes of 本 across two other characters.
    Follow(fixture, form, "mis \xa1\xcb\xdc\xa1\neuc \xc6\xfc\xcb\xdc\ncaf\xe9\n");
    form.MenuEncodingClick(TEncoding::EucJp);
    const auto find = [&form](const QString& text) {
      form.MenuFindClick();
      form.FindBar().findChild<QLineEdit*>(QStringLiteral("FindText"))->setText(text);
      form.Find(TFindDirection::Forward);
      return form.MemoContents().CaretPosition().Line;
    };
    QCOMPARE(find(QStringLiteral("本")), std::size_t{1});
    QCOMPARE(form.MemoContents().SelectedText(), QStringLiteral("本"));
    QCOMPARE(find(QStringLiteral("本")), std::size_t{1});
    QCOMPARE(form.FindBar().Message(), QString::fromUtf8(KWrappedToTopMessage));

    form.MenuEncodingClick(TEncoding::Windows1252);
    QCOMPARE(find(QStringLiteral("café")), std::size_t{2});
    QCOMPARE(form.MemoContents().SelectedText(), QStringLiteral("café"));
    find(QStringLiteral("本"));
    QCOMPARE(form.FindBar().Message(), QString::fromUtf8(KNotFoundMessage));
  }
};

}  // namespace quorv

QTEST_MAIN(quorv::TEncodingMenuTest)
#include "encoding_menu_test.moc"
