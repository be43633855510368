#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <set>
#include <utility>

#include "form_fixture.h"
#include "layout/codecs.h"
#include "windows/log_view.h"
#include "windows/watch_words_form.h"

namespace quorv {
namespace {

// Appends the captions of `actions` and their submenus to `outline`, each after `where` with
// its mnemonic mark removed, and a complaint for an item without a mnemonic of its own.
void Outline(const QList<QAction*>& actions, const QString& where, QStringList& outline) {
  std::set<QKeySequence> seen;
  for (const QAction* action : actions) {
    if (action->isSeparator()) continue;
    const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
    if (mnemonic.isEmpty() || !seen.insert(mnemonic).second) {
      outline.append(QStringLiteral("no mnemonic of its own: ") + action->text());
    }
    QString caption = action->text();
    caption.remove(u'&');
    outline.append(where + caption);
    if (action->menu() != nullptr) Outline(action->menu()->actions(), caption + u'/', outline);
  }
}

// The menus of `window` as "Title" and "Title/Item" captions.
QStringList MenuOutline(const QWidget& window) {
  QStringList outline;
  Outline(window.findChild<QMenuBar*>()->actions(), QString(), outline);
  return outline;
}

}  // namespace

class TKeyboardTest : public QObject {
  Q_OBJECT

private slots:
  // Every menu and item has its own mnemonic; the captions read as they always did.
  void MenusHaveMnemonics() {
    TFormFixture fixture;
    TFormFollow& main = fixture.Create();
    QStringList outline{
        "File",           "File/Open", QString::fromUtf8("File/Save Matching Lines As…"),
        "File/Exit",      "Option",    "Option/watching Words List",
        "Option/Encoding"};
    const std::pair<TEncodingChoice, const char*> encodings[] = {
        {std::nullopt, "Automatic"},
        {TEncoding::Utf8, "UTF-8"},
        {TEncoding::Cp932, "Shift-JIS (CP932)"},
        {TEncoding::EucJp, "EUC-JP"},
        {TEncoding::EucKr, "EUC-KR (Korean)"},
        {TEncoding::Gb18030, "GB18030 (Chinese, simplified)"},
        {TEncoding::Big5, "Big5 (Chinese, traditional)"},
        {TEncoding::Windows1252, "Windows-1252 (Western)"},
        {TEncoding::Iso8859_1, "ISO-8859-1 (Latin-1)"},
        {TEncoding::Iso8859_15, "ISO-8859-15 (Latin-9)"},
        {TEncoding::Windows1250, "Windows-1250 (Central European)"},
        {TEncoding::Iso8859_2, "ISO-8859-2 (Latin-2)"},
        {TEncoding::Windows1251, "Windows-1251 (Cyrillic)"},
        {TEncoding::Koi8R, "KOI8-R (Russian)"},
        {TEncoding::Windows1253, "Windows-1253 (Greek)"},
        {TEncoding::Windows1254, "Windows-1254 (Turkish)"}};
    // Only the encodings that Qt decodes here are offered.
    for (const auto& [encoding, caption] : encodings) {
      if (!encoding || EncodingAvailable(*encoding)) {
        outline.append(QStringLiteral("Encoding/") + QLatin1String(caption));
      }
    }
    outline += QStringList{"Search",
                           QString::fromUtf8("Search/Find…"),
                           "Search/Find Next",
                           "Search/Find Previous",
                           "Search/Next Marked Line",
                           "Search/Previous Marked Line",
                           "Search/Matching Lines"};
    QCOMPARE(MenuOutline(main), outline);
    QCOMPARE(MenuOutline(main.WatchWordsForm()),
             (QStringList{"File", "File/Load", "File/Save", "help",
                          QString::fromUtf8("help/変更する場合はquorv.iniを編集してください")}));
  }

  // Ctrl+O and Alt+F, O open the file dialog. File > Open and Exit carry the desktop's
  // standard shortcuts (Quit has one where the desktop has it: Ctrl+Q on X11, none on this
  // test platform; quorv_desktop_test presses it).
  void KeysReachTheMainMenu() {
    TFormFixture fixture;
    int dialogs = 0;
    fixture.OnDialog = [&dialogs](QFileDialog&) {
      ++dialogs;
      return false;
    };
    TFormFollow& form = fixture.Create();
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(form.findChild<QAction*>(QStringLiteral("MenuOpen"))->shortcuts(),
             QKeySequence::keyBindings(QKeySequence::Open));
    QCOMPARE(form.findChild<QAction*>(QStringLiteral("Exit1"))->shortcuts(),
             QKeySequence::keyBindings(QKeySequence::Quit));

    QTest::keySequence(&form, QKeySequence::Open);
    QCOMPARE(dialogs, 1);
    QTest::keyClick(&form, Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_O);
    QTRY_COMPARE(dialogs, 2);
  }

  // The main window starts with the log view focused; the watch-words window starts on Set!
  // and Tab goes through its controls in their design order and round again.
  void FocusOrder() {
    TFormFixture fixture;
    TFormFollow& main = fixture.Create();
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QCOMPARE(QApplication::focusWidget(), &main.MemoContents());

    main.MenuWatchStringsClick();
    TWatchWordsForm& form = main.WatchWordsForm();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QStringList visited{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < 5; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited.append(QApplication::focusWidget()->objectName());
    }
    // Edit and Remove wait for a chosen row.
    QCOMPARE(visited, (QStringList{"ButtonSet", "ListBox1", "ButtonUnSet", "ButtonCancel",
                                   "ButtonAdd", "ButtonSet"}));
  }
};

}  // namespace quorv

QTEST_MAIN(quorv::TKeyboardTest)
#include "keyboard_test.moc"
