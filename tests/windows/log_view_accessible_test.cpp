#include "windows/log_view_accessible.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTest>

#include <memory>

#include "counting_source.h"
#include "form_fixture.h"
#include "layout/alert_time.h"
#include "text/line_buffer.h"
#include "windows/accessible_interfaces.h"
#include "windows/find_bar.h"
#include "windows/status_line.h"
#include "windows/watch_words_form.h"

namespace quorv {
namespace {

std::shared_ptr<TLineBuffer> NumberedLines(int count) {
  auto buffer = std::make_shared<TLineBuffer>();
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += "line " + std::to_string(i) + "\n";
  buffer->Split(bytes);
  return buffer;
}

// The text of the line that holds `offset`, as a screen reader asks for it.
QString LineAt(QAccessibleTextInterface& text, int offset) {
  int start = 0;
  int end = 0;
  return text.textAtOffset(offset, QAccessible::LineBoundary, &start, &end).remove(u'\n');
}

}  // namespace

class TLogViewAccessibleTest : public QObject {
  Q_OBJECT

private:
  // A shown, focused view of `lines` with a few lines in sight, scrolled to its end.
  static void Prepare(TLogView& view, std::shared_ptr<const TLineSource> lines) {
    view.setAccessibleName(QStringLiteral("log"));
    view.SetLines(std::move(lines));
    view.resize(300, 150);
    view.show();
    view.activateWindow();
    view.setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.ScrollToEnd();
  }

  static QAccessibleInterface& InterfaceOf(QObject& object) {
    return *QAccessible::queryAccessibleInterface(&object);
  }

private slots:
  void initTestCase() { InstallAccessibleInterfaces(); }

  // A read-only, multi-line text with a name, that offers its text.
  void IsANamedReadOnlyText() {
    TLogView view;
    Prepare(view, NumberedLines(3));
    QAccessibleInterface& accessible = InterfaceOf(view);
    QCOMPARE(accessible.role(), QAccessible::EditableText);
    QCOMPARE(accessible.text(QAccessible::Name), QStringLiteral("log"));
    QVERIFY(accessible.state().readOnly);
    QVERIFY(accessible.state().multiLine);
    QVERIFY(accessible.state().focused);
    QVERIFY(accessible.textInterface() != nullptr);
    QCOMPARE(accessible.textInterface()->text(0, -1), QStringLiteral("line 0\nline 1\nline 2\n"));
  }

  // Of a huge text only the visible lines are exposed, read line by line; the caret sits at
  // the end after a load, and moving it up exposes that line as the caret's.
  void ExposesTheVisibleLinesAndTheCaretsLine() {
    constexpr int KLines = 200000;
    TLogView view;
    const auto source = std::make_shared<TCountingSource>(NumberedLines(KLines));
    Prepare(view, source);
    QAccessibleTextInterface& text = *InterfaceOf(view).textInterface();
    const std::uint64_t readBefore = source->Read();
    const QString exposed = text.text(0, text.characterCount());
    const auto rows = static_cast<int>(view.VisibleLineCount());
    QCOMPARE(exposed.count(u'\n'), rows - 1);
    QVERIFY(exposed.endsWith(QStringLiteral("line 199999\n")));
    QCOMPARE(text.cursorPosition(), text.characterCount());
    QVERIFY(source->Read() - readBefore < 64 * static_cast<std::uint64_t>(rows));

    QTest::keyClick(&view, Qt::Key_Up);
    QTest::keyClick(&view, Qt::Key_End);
    QCOMPARE(LineAt(text, text.cursorPosition()), QStringLiteral("line 199999"));
    QCOMPARE(text.text(text.cursorPosition() - 6, text.cursorPosition()), QStringLiteral("199999"));
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(text.cursorPosition(), 0);
    QCOMPARE(LineAt(text, 0), QStringLiteral("line 0"));
    QVERIFY(text.characterCount() < 20 * rows);
  }

  // A caret a page or more away from what is in sight (the user scrolled) is exposed alone;
  // near it, the run reaches from it to the visible lines.
  void ACaretOutOfSightIsExposedAlone() {
    TLogView view;
    Prepare(view, NumberedLines(1000));
    QAccessibleTextInterface& text = *InterfaceOf(view).textInterface();
    QTest::keyClick(&view, Qt::Key_Up);
    const auto rows = static_cast<int>(view.VisibleLineCount());
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() - 3);
    QCOMPARE(text.text(0, -1).count(u'\n'), rows + 1);
    QVERIFY(text.text(0, -1).endsWith(QStringLiteral("\nline 999")));
    view.verticalScrollBar()->setValue(0);
    QCOMPARE(text.text(0, -1), QStringLiteral("line 999"));
    QCOMPARE(text.cursorPosition(), 0);
  }

  // The selection is given within the exposed lines; a selection of everything covers them.
  void SelectionWithinTheExposedLines() {
    TLogView view;
    Prepare(view, NumberedLines(1000));
    QAccessibleTextInterface& text = *InterfaceOf(view).textInterface();
    QCOMPARE(text.selectionCount(), 0);
    QTest::keyClick(&view, Qt::Key_Up);
    QTest::keyClick(&view, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_Left, Qt::ShiftModifier);
    int start = 0;
    int end = 0;
    QCOMPARE(text.selectionCount(), 1);
    text.selection(0, &start, &end);
    QCOMPARE(text.text(start, end), QStringLiteral("8\n"));
    view.SelectAll();
    text.selection(0, &start, &end);
    QCOMPARE(start, 0);
    QCOMPARE(end, text.characterCount());
  }

  // What changed is told as the changed middle of the text, then the caret, then the
  // selection.
  void AnnouncementsBetween_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("now");
    QTest::addColumn<int>("caretBefore");
    QTest::addColumn<int>("caretNow");
    QTest::addColumn<int>("selectedNow");  // selection from 0 to here
    QTest::addColumn<QString>("told");
    QTest::newRow("nothing") << "a\nb"
                             << "a\nb" << 3 << 3 << 0 << "";
    QTest::newRow("caret") << "a\nb"
                           << "a\nb" << 3 << 1 << 0 << "caret 1";
    QTest::newRow("selection") << "a\nb"
                               << "a\nb" << 3 << 3 << 2 << "selection 0-2";
    QTest::newRow("line appended, caret at the end") << "a\nb\n"
                                                     << "a\nb\nc\n"
                                                     << 4 << 6 << 0 << "insert 4 'c\n', caret 6";
    QTest::newRow("unfinished line grown, caret kept")
        << "a\nhal"
        << "a\nhalf" << 0 << 0 << 0 << "insert 5 'f', caret 0";
    QTest::newRow("scrolled by a line")
        << "l1\nl2\nl3"
        << "l2\nl3\nl4" << 0 << 0 << 0 << "update 1 '1\nl2\nl3' '2\nl3\nl4', caret 0";
    QTest::newRow("scrolled back to fewer lines")
        << "a\nb\nc"
        << "a\nb" << 5 << 3 << 0 << "remove 3 '\nc', caret 3";
  }
  void AnnouncementsBetween() {
    QFETCH(QString, before);
    QFETCH(QString, now);
    QFETCH(int, caretBefore);
    QFETCH(int, caretNow);
    QFETCH(int, selectedNow);
    QFETCH(QString, told);
    TExposedText was;
    was.Text = before;
    was.Caret = caretBefore;
    TExposedText is;
    is.Text = now;
    is.Caret = caretNow;
    is.SelectionEnd = selectedNow;
    QStringList got;
    for (const TAnnouncement& a : quorv::AnnouncementsBetween(was, is)) {
      switch (a.Type) {
        case QAccessible::TextInserted:
          got << QStringLiteral("insert %1 '%2'").arg(a.Position).arg(a.Inserted);
          break;
        case QAccessible::TextRemoved:
          got << QStringLiteral("remove %1 '%2'").arg(a.Position).arg(a.Removed);
          break;
        case QAccessible::TextUpdated:
          got << QStringLiteral("update %1 '%2' '%3'").arg(a.Position).arg(a.Removed, a.Inserted);
          break;
        case QAccessible::TextSelectionChanged:
          got << QStringLiteral("selection %1-%2").arg(a.Position).arg(a.End);
          break;
        default:
          got << QStringLiteral("caret %1").arg(a.Position);
          break;
      }
    }
    QCOMPARE(got.join(QStringLiteral(", ")), told);
  }

  // The view reports every change of what it exposes as it happens: caret moves, arriving
  // lines, selections.
  void ViewReportsItsChanges() {
    auto lines = NumberedLines(3);
    TLogView view;
    Prepare(view, lines);
    auto& accessible = dynamic_cast<TLogViewAccessible&>(InterfaceOf(view));
    QTest::keyClick(&view, Qt::Key_Up);
    QCOMPARE(accessible.Announced(), ExposedText(view));
    QCOMPARE(accessible.Announced().Caret, accessible.cursorPosition());
    lines->Continue("line 3\n");
    view.LinesChanged(3);
    QVERIFY(accessible.Announced().Text.endsWith(QStringLiteral("line 3\n")));
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(accessible.Announced(), ExposedText(view));
    QVERIFY(accessible.Announced().SelectionEnd > accessible.Announced().SelectionStart);
    view.verticalScrollBar()->setValue(1);
    QCOMPARE(accessible.Announced(), ExposedText(view));
  }

  // Character places and points agree, in screen coordinates.
  void CharacterPlaces() {
    TLogView view;
    Prepare(view, NumberedLines(3));
    QAccessibleTextInterface& text = *InterfaceOf(view).textInterface();
    for (const int offset : {0, 3, 7, 12}) {
      const QRect place = text.characterRect(offset);
      QVERIFY(!place.isEmpty());
      QVERIFY(view.viewport()->rect().contains(view.viewport()->mapFromGlobal(place.center())));
      QCOMPARE(text.offsetAtPoint(place.topLeft() + QPoint(1, place.height() / 2)), offset);
    }
    QCOMPARE(text.offsetAtPoint(view.mapToGlobal(QPoint(-5, -5))), -1);
  }

  // The watch-words window names its list and the alert label, whose text (the time of the
  // last alert) is read through the text interface.
  void WatchWordsWindowNamesItsParts() {
    TFormFixture fixture;
    TFormFollow& main = fixture.Create();
    TWatchWordsForm& form = main.WatchWordsForm();
    QCOMPARE(InterfaceOf(*form.findChild<QListView*>(QStringLiteral("ListBox1")))
                 .text(QAccessible::Name),
             QStringLiteral("watch phrases"));
    main.RaiseAlert(TAlert{});
    QAccessibleInterface& label =
        InterfaceOf(*form.findChild<QLabel*>(QStringLiteral("infomation")));
    QCOMPARE(label.role(), QAccessible::StaticText);
    QCOMPARE(label.text(QAccessible::Name), QStringLiteral("last alert"));
    QVERIFY(label.textInterface() != nullptr);
    QCOMPARE(label.textInterface()->text(0, -1), AlertTimeText(fixture.Now, QLocale()));
    QCOMPARE(InterfaceOf(main.MemoContents()).text(QAccessible::Name), QStringLiteral("log"));
  }

  // The status line's parts and the find result are read by their text, as their name and
  // through the text interface; the description says which part it is. (That a change of the
  // name is announced needs an accessibility bus: the AT-SPI probe of the program checks it.)
  void StatusAndFindResultReadTheirText() {
    TFormFixture fixture;
    fixture.WriteIni("[watching words]\nERROR\nFATAL\nWARN\n");
    fixture.Write(QStringLiteral("app.log"), "one\ntwo\n");
    TFormFollow& main = fixture.Create();
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QAccessibleInterface& state =
        InterfaceOf(*main.StatusLine().findChild<QLabel*>(QStringLiteral("state")));
    QCOMPARE(state.text(QAccessible::Name), QStringLiteral("no file"));
    main.MenuWatchStringsClick();
    main.WatchWordsForm().MenuLoadIniClick();
    QTest::keyClick(main.WatchWordsForm().findChild<QListView*>(QStringLiteral("ListBox1")),
                    Qt::Key_Return);
    main.DropFiles({fixture.PathBytes(QStringLiteral("app.log"))});
    main.MemoContents().SelectAll();
    fixture.Append(QStringLiteral("app.log"), "3\n4\n5\n6\n7\n");
    main.TimerWatchTimer();
    main.MenuFindClick();
    main.FindBar().findChild<QLineEdit*>(QStringLiteral("FindText"))->setText(QStringLiteral("x"));
    main.Find(TFindDirection::Forward);

    const struct {
      QLabel* Label;
      const char* Part;
      QString Read;
    } parts[] = {
        {main.StatusLine().findChild<QLabel*>(QStringLiteral("state")), "state",
         QStringLiteral("following")},
        {main.StatusLine().findChild<QLabel*>(QStringLiteral("paused")), "paused",
         QStringLiteral("paused: 5 new lines below")},
        {main.StatusLine().findChild<QLabel*>(QStringLiteral("lines")), "lines",
         QStringLiteral("7 lines, 18 bytes")},
        {main.StatusLine().findChild<QLabel*>(QStringLiteral("watching")), "watching",
         QStringLiteral("watching 3 phrases")},
        {main.FindBar().findChild<QLabel*>(QStringLiteral("FindMessage")), "find result",
         QStringLiteral("not found")},
    };
    for (const auto& part : parts) {
      QAccessibleInterface& label = InterfaceOf(*part.Label);
      QCOMPARE(label.role(), QAccessible::StaticText);
      QCOMPARE(label.text(QAccessible::Name), part.Read);
      QCOMPARE(label.text(QAccessible::Description), QLatin1String(part.Part));
      QCOMPARE(label.textInterface()->text(0, -1), part.Read);
    }
  }
};

}  // namespace quorv

QTEST_MAIN(quorv::TLogViewAccessibleTest)
#include "log_view_accessible_test.moc"
