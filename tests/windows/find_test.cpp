// Find in the main window: the bar and its keys, next and previous over UTF-8 and CP932 lines,
// wrap-around, case, and a match that a partial line gets only once it is completed.
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "form_fixture.h"
#include "windows/find_bar.h"
#include "windows/log_view.h"
#include "windows/status_line.h"
#include "windows/watch_words_form.h"
#include "windows/window_messages.h"

namespace quorv {
namespace {

// Lines 1 and 2 hold エラー in UTF-8 and in CP932; line 3 is CP932 whose 表 has '\' as its
// trail byte; the last line is unfinished.
const QByteArray KLog =
    "start\n"
    "utf8 \xe3\x82\xa8\xe3\x83\xa9\xe3\x83\xbc occurred\n"
    "sjis \x83\x47\x83\x89\x81\x5b occurred\n"
    "\x95\x5c\x8e\xa6 C:\\temp Error\n"
    "last ERR";
const QString KErrorKatakana = QString::fromUtf8("\xe3\x82\xa8\xe3\x83\xa9\xe3\x83\xbc");

class TFindWindow {
public:
  TFindWindow() : Form(Fixture.Create()) {
    Fixture.Write(QStringLiteral("app.log"), KLog);
    Form.DropFiles({Fixture.PathBytes(QStringLiteral("app.log"))});
  }

  // Types `text` in the bar and searches in `direction`; gives the line selected.
  std::size_t Find(const QString& text, TFindDirection direction = TFindDirection::Forward) {
    Form.MenuFindClick();
    Form.FindBar().findChild<QLineEdit*>(QStringLiteral("FindText"))->setText(text);
    Form.Find(direction);
    return View().CaretPosition().Line;
  }
  TLogView& View() { return Form.MemoContents(); }
  QString Message() { return Form.FindBar().Message(); }

  TFormFixture Fixture;
  TFormFollow& Form;
};

}  // namespace

class TFindTest : public QObject {
  Q_OBJECT

private slots:
  // The text is found in UTF-8 and in CP932 lines, next and previous, wrapping at either end.
  void NextAndPreviousAcrossEncodings() {
    TFindWindow window;
    QCOMPARE(window.Find(KErrorKatakana), std::size_t{1});  // from the end: wraps to the top
    QCOMPARE(window.Message(), QString::fromUtf8(KWrappedToTopMessage));
    QCOMPARE(window.View().SelectedText(), KErrorKatakana);
    window.Form.Find(TFindDirection::Forward);
    QCOMPARE(window.View().CaretPosition().Line, std::size_t{2});
    QCOMPARE(window.View().SelectedText(), KErrorKatakana);
    QCOMPARE(window.Message(), QString());
    window.Form.Find(TFindDirection::Backward);
    QCOMPARE(window.View().CaretPosition().Line, std::size_t{1});
    window.Form.Find(TFindDirection::Backward);
    QCOMPARE(window.View().CaretPosition().Line, std::size_t{2});
    QCOMPARE(window.Message(), QString::fromUtf8(KWrappedToBottomMessage));
  }

  // '\' is not found inside 表 (its CP932 trail byte) but as the character it is; the case of
  // ASCII letters matters only when asked to.
  void WhatTheLinesShowAndCase() {
    TFindWindow window;
    QCOMPARE(window.Find(QStringLiteral("\\")), std::size_t{3});
    QCOMPARE(window.View().SelectedText(), QStringLiteral("\\"));
    QCOMPARE(window.Find(QStringLiteral("error")), std::size_t{3});
    QCOMPARE(window.View().SelectedText(), QStringLiteral("Error"));
    window.Form.FindBar().findChild<QCheckBox*>(QStringLiteral("FindMatchCase"))->setChecked(true);
    window.Form.Find(TFindDirection::Forward);
    QCOMPARE(window.Message(), QString::fromUtf8(KNotFoundMessage));
  }

  // A match that the unfinished last line only begins is found once a poll completes it.
  void MatchCompletedByALaterPoll() {
    TFindWindow window;
    window.Find(QStringLiteral("ERROR done"));
    QCOMPARE(window.Message(), QString::fromUtf8(KNotFoundMessage));
    window.Fixture.Append(QStringLiteral("app.log"), "OR done\n");
    window.Form.TimerWatchTimer();
    QCOMPARE(window.Find(QStringLiteral("ERROR done")), std::size_t{4});
    QCOMPARE(window.View().SelectedText(), QStringLiteral("ERROR done"));
  }

  // F8 and Shift+F8 go to the next and the previous line holding an active phrase, from the
  // caret's line, wrapping around at either end; the status line says so, and says when no
  // phrase is active. The find bar's text is marked in the view while the bar is open.
  void MarkedLines() {
    TFindWindow window;
    TFormFollow& form = window.Form;
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const auto press = [&](Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
      QTest::keyClick(&form, Qt::Key_F8, modifiers);
      return window.View().CaretPosition().Line;
    };
    const auto said = [&] { return form.StatusLine().currentMessage(); };
    press();
    QCOMPARE(said(), QString::fromUtf8(KNoMarkedLineMessage));

    window.Fixture.WriteIni("[watching words]\noccurred\nError\n");
    form.MenuWatchStringsClick();
    form.WatchWordsForm().MenuLoadIniClick();
    form.WatchWordsForm().ButtonSetClick();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(window.View().LineMarks(1).HoldsPhrase);
    QCOMPARE(press(), std::size_t{1});  // from the end: wraps to the top
    QCOMPARE(said(), QString::fromUtf8(KWrappedToTopMessage));
    QCOMPARE(window.View().SelectedText(), QStringLiteral("occurred"));
    QCOMPARE(press(), std::size_t{2});
    QCOMPARE(said(), QString());
    QCOMPARE(press(), std::size_t{3});
    QCOMPARE(window.View().SelectedText(), QStringLiteral("Error"));
    QCOMPARE(press(), std::size_t{1});
    QCOMPARE(said(), QString::fromUtf8(KWrappedToTopMessage));
    QCOMPARE(press(Qt::ShiftModifier), std::size_t{3});
    QCOMPARE(said(), QString::fromUtf8(KWrappedToBottomMessage));
    QCOMPARE(press(Qt::ShiftModifier), std::size_t{2});
    QCOMPARE(said(), QString());

    window.Find(QStringLiteral("temp"));
    QCOMPARE(window.View().LineMarks(3).Marks.size(), std::size_t{2});  // Error and temp
    form.FindBar().findChild<QLineEdit*>(QStringLiteral("FindText"))->setText(QStringLiteral("x"));
    QCOMPARE(window.View().LineMarks(3).Marks.size(), std::size_t{1});  // as typed
    QTest::keyClick(form.FindBar().findChild<QLineEdit*>(QStringLiteral("FindText")),
                    Qt::Key_Escape);
    QCOMPARE(window.View().LineMarks(3).Marks.size(), std::size_t{1});  // the phrase only
  }

  // Ctrl+F opens the bar with the focus in it, Enter and Shift+Enter search, F3 and Shift+F3
  // search from anywhere in the window, Esc closes the bar and gives the focus back to the view.
  void Keys() {
    TFindWindow window;
    TFormFollow& form = window.Form;
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(!form.FindBar().isVisible());
    QTest::keySequence(&form, QKeySequence::Find);
    QVERIFY(form.FindBar().isVisible());
    auto* text = form.FindBar().findChild<QLineEdit*>(QStringLiteral("FindText"));
    QTRY_COMPARE(QApplication::focusWidget(), text);
    QTest::keyClicks(text, QStringLiteral("occurred"));
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(window.View().CaretPosition().Line, std::size_t{1});
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(window.View().CaretPosition().Line, std::size_t{2});
    QTest::keyClick(text, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(window.View().CaretPosition().Line, std::size_t{1});
    QTest::keyClick(text, Qt::Key_Escape);
    QVERIFY(!form.FindBar().isVisible());
    QCOMPARE(QApplication::focusWidget(), &window.View());
    QTest::keySequence(&form, QKeySequence::FindNext);
    QCOMPARE(window.View().CaretPosition().Line, std::size_t{2});
    QTest::keySequence(&form, QKeySequence::FindPrevious);
    QCOMPARE(window.View().CaretPosition().Line, std::size_t{1});
  }
};

}  // namespace quorv

QTEST_MAIN(quorv::TFindTest)
#include "find_test.moc"
