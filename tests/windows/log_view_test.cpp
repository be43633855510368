/*
 * Drives the log view through its public calls and simulated keys and mouse clicks, and checks its
 * caret, selection, copied text, scroll ranges and painted picture. A test puts a line buffer
 * behind a view with SetLines. To imitate a growing log it then extends that same buffer and tells
 * the view the first changed line, so buffer and view must be updated in that order. Cost tests
 * put a counting source between the two and bound the bytes the view reads. Slots ending in _data
 * supply the rows for the slot of the same name.
 */
#include "windows/log_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>
#include <string>

#include "counting_source.h"
#include "follower/rule_matcher.h"
#include "layout/encoding_names.h"
#include "layout/find_needles.h"
#include "text/line_buffer.h"

// Lets a position be a column type in the test tables: addColumn and QFETCH carry their values as
// QVariant, which needs the type declared outside any namespace.
Q_DECLARE_METATYPE(quorv::TTextPosition)

namespace quorv {

// Called by QCOMPARE when positions differ, so a failure prints "(2, 4)" instead of no value. It
// is found by argument-dependent lookup and must therefore stay in the namespace of TTextPosition,
// outside the unnamed one. QTest frees the returned string.
char* toString(const TTextPosition& p) {
  return QTest::toString(QStringLiteral("(%1, %2)").arg(p.Line).arg(p.Byte));
}

namespace {

std::shared_ptr<TLineBuffer> BufferOf(const QByteArray& bytes) {
  auto buffer = std::make_shared<TLineBuffer>();
  buffer->Split(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  return buffer;
}

std::shared_ptr<TLineBuffer> NumberedLines(int count) {
  QByteArray bytes;
  for (int i = 0; i < count; ++i) bytes += "line " + QByteArray::number(i) + "\n";
  return BufferOf(bytes);
}

// Appends `bytes` as one poll does: the source grows, then the view hears of it and is asked
// to follow.
void Poll(TLogView& view, TLineBuffer& buffer, std::string_view bytes) {
  // Continue may extend the unfinished last line instead of adding one, so the first changed line
  // comes from its result and not from the old line count.
  const TLineBuffer::TContinued changed = buffer.Continue(bytes);
  view.LinesChanged(changed.FirstChanged);
  // This is a request, not an order: a view that is scrolled up or holds a selection stays where
  // it is, which FollowsOnlyAtTheEnd relies on.
  view.ScrollToEnd();
}

// The slots share no fields, and each builds its own view and buffer, so one can run alone. The
// clipboard does outlive a slot, which is why it is cleared before a copy whose result is
// compared.
class TLogViewTest : public QObject {
  Q_OBJECT

private:
  // A shown view with a few lines in sight and the focus.
  void Prepare(TLogView& view) {
    // The size matters to some tests: SelectsWithKeys expects one PgDn to pass five lines, and
    // SelectsWithMouse needs free space below the fourth row.
    view.resize(400, 200);
    view.show();
    view.activateWindow();
    view.setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
  }

  // Spacing is rounded up to whole pixels, so 15.2 gives 16. It has to agree with the view's own
  // row height, or points computed for lower rows would land on a neighbouring line.
  static int LineHeight(const TLogView& view) {
    return static_cast<int>(std::ceil(QFontMetricsF(view.font()).lineSpacing()));
  }

  // The viewport point of (line, byte) for ASCII text in the view's fixed-pitch font.
  static QPoint PointOf(const TLogView& view, TTextPosition p) {
    // One byte is taken as one cell, which holds for ASCII only; a tab or a wide character before
    // the position would shift the point.
    const qreal cell = QFontMetricsF(view.font()).horizontalAdvance(u'x');
    const qreal left = view.horizontalScrollBar()->value();
    // The subtraction is unsigned, so the line must not be above the first visible one.
    const std::size_t row = p.Line - view.FirstVisibleLine();
    // The scroll bar counts cells, so it is subtracted before multiplying by the cell width. With
    // cells of 8 pixels, rows of 16 and no scrolling, {1, 2} gives x = 3 + 16 = 19 and y = 16 + 8
    // = 24, half way down the row.
    return QPoint(3 + static_cast<int>(std::lround((static_cast<qreal>(p.Byte) - left) * cell)),
                  static_cast<int>(row) * LineHeight(view) + LineHeight(view) / 2);
  }

private slots:
  // What the view shows is the join of its lines: selecting all and copying gives every line
  // followed by a line end, decoded for display.
  void ShowsTheJoin_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("appended");  // continues the text after it was shown
    QTest::addColumn<QString>("text");
    const QByteArray longLine(200000, 'w');
    QTest::newRow("empty") << QByteArray() << QByteArray() << QString();
    // An unfinished last line is copied with a line end that the source does not have, while the
    // empty row after a finished line adds nothing to the copy.
    QTest::newRow("one line") << QByteArray("only") << QByteArray() << QStringLiteral("only\n");
    // CR LF is one line end, but LF CR is two: in "d\n\re" the LF ends "d" and the CR ends an
    // empty line, hence the doubled line end in the expected text.
    QTest::newRow("CR LF, lone LF, lone CR, LF CR")
        << QByteArray("a\r\nb\nc\rd\n\re\r\n") << QByteArray()
        << QStringLiteral("a\nb\nc\nd\n\ne\n");
    QTest::newRow("partial last line extended")
        << QByteArray("first\nhal") << QByteArray("f done\nnext")
        << QStringLiteral("first\nhalf done\nnext\n");
    QTest::newRow("half-written UTF-8 character held back")
        << QByteArray("x\n\xe3\x81\x82 \xe3\x81") << QByteArray() << QStringLiteral("x\nあ \n");
    QTest::newRow("UTF-8 character completed by the next read")
        << QByteArray("x\n\xe3\x81") << QByteArray("\x82\n") << QStringLiteral("x\nあ\n");
    // The CR already ends the line when it is read, so the LF that opens the next read must be
    // joined to it; counted by itself it would put an empty line between "a" and "b".
    QTest::newRow("CR LF split between reads")
        << QByteArray("a\r") << QByteArray("\nb\n") << QStringLiteral("a\nb\n");
    QTest::newRow("UTF-8") << QByteArray("ジョブ 完了\n") << QByteArray()
                           << QStringLiteral("ジョブ 完了\n");
    QTest::newRow("CP932") << QByteArray("\x8c\x78\x8d\x90: \x83\x66\x83\x42\x83\x58\x83\x4e\n")
                           << QByteArray() << QStringLiteral("警告: ディスク\n");
    // Each undecodable byte gives its own replacement character, so two bad bytes show as two.
    QTest::newRow("invalid bytes")
        << QByteArray("a\xff\x80z\n") << QByteArray() << QStringLiteral("a\uFFFD\uFFFDz\n");
    QTest::newRow("tab") << QByteArray("a\tb\n") << QByteArray() << QStringLiteral("a\tb\n");
    QTest::newRow("very long line") << longLine + "\nshort" << QByteArray()
                                    << QString::fromLatin1(longLine) + QStringLiteral("\nshort\n");
  }

  void ShowsTheJoin() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, appended);
    QFETCH(QString, text);
    TLogView view;
    Prepare(view);
    const std::shared_ptr<TLineBuffer> buffer = BufferOf(bytes);
    view.SetLines(buffer);
    view.ScrollToEnd();
    // Painting before the append means the new bytes reach a view that has already laid out the
    // unfinished line, so anything it kept from that layout has to be renewed.
    view.grab();
    if (!appended.isEmpty()) {
      Poll(view, *buffer,
           std::string_view(appended.constData(), static_cast<std::size_t>(appended.size())));
    }
    view.SelectAll();
    QCOMPARE(view.SelectedText(), text);
    // Without clearing, a copy that did nothing could pass on text left by an earlier row.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    // The extra row is the empty one after the last line, where the caret stands at the end of the
    // text. An empty buffer still shows that one row.
    QCOMPARE(view.ShownLineCount(), buffer->Count() + 1);
  }

  // The end of an unfinished line that is a character cut short neither shows nor takes the
  // caret until the rest of the character arrives.
  void HoldsBackACutCharacter() {
    TLogView view;
    Prepare(view);
    // The line has five bytes, but the last two only begin a three-byte character, so three bytes
    // are shown and End stops at byte 3.
    const std::shared_ptr<TLineBuffer> buffer = BufferOf("ok \xe6\x97");
    view.SetLines(buffer);
    QCOMPARE(view.LineText(0), QStringLiteral("ok "));
    QCOMPARE(view.ShownBytes(0), std::uint64_t{3});
    // After SetLines the caret is on the empty row below the text, so Up is needed to reach the
    // line itself.
    QTest::keyClick(&view, Qt::Key_Up);
    QTest::keyClick(&view, Qt::Key_End);
    QCOMPARE(view.CaretPosition(), (TTextPosition{0, 3}));
    view.grab();
    // The caret was at {0, 3} with nothing selected, so the view still follows and this moves the
    // caret to the end of the text again. The steps up and to the line's end are therefore
    // repeated, and now reach byte 3 + 3 = 6.
    Poll(view, *buffer, "\xa5");
    QCOMPARE(view.LineText(0), QStringLiteral("ok 日"));
    QTest::keyClick(&view, Qt::Key_Up);
    QTest::keyClick(&view, Qt::Key_End);
    QCOMPARE(view.CaretPosition(), (TTextPosition{0, 6}));
    QTest::keyClick(&view, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(view.SelectedText(), QStringLiteral("日"));
  }

  // A chosen encoding reads every line in it: what shows, the copy and the held-back end of the
  // unfinished line follow it, and the caret and the anchor move to the start of the character
  // that holds their byte.
  void ReadsTheChosenEncoding() {
    TLogView view;
    Prepare(view);
    const std::shared_ptr<TLineBuffer> buffer = BufferOf("caf\xe9\n\xc6\xfc\xcb\xdc\nx\xc6");
    view.SetLines(buffer);
    QCOMPARE(view.Encoding(), TEncodingChoice());
    view.SetEncoding(TEncoding::Windows1252);
    view.SelectAll();
    QCOMPARE(view.SelectedText(), QStringLiteral("café\nÆüËÜ\nxÆ\n"));
    // Both ends are put inside what will be two-byte characters. In EUC-JP the characters start at
    // bytes 0 and 2, so the anchor goes from 1 to 0 and the caret from 3 to 2.
    view.SelectBytes(1, 1, 3);
    view.SetEncoding(TEncoding::EucJp);
    QCOMPARE(view.AnchorPosition(), (TTextPosition{1, 0}));
    QCOMPARE(view.CaretPosition(), (TTextPosition{1, 2}));
    QCOMPARE(view.SelectedText(), QStringLiteral("日"));
    QCOMPARE(view.LineText(2), QStringLiteral("x"));
    QCOMPARE(view.ShownBytes(2), std::uint64_t{1});
    view.grab();
    Poll(view, *buffer, "\xfc");
    QCOMPARE(view.LineText(2), QStringLiteral("x日"));
    view.SelectAll();
    QCOMPARE(view.SelectedText(), QStringLiteral("caf\uFFFD\n日本\nx日\n"));
  }

  // New lines bring the view and the caret to the end only while the view is at the end with
  // nothing selected; otherwise the view, caret and selection stay and the new lines are
  // counted.
  void FollowsOnlyAtTheEnd_data() {
    // Holds steps separated by ", " which the test performs in order before the new lines arrive.
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("following");
    QTest::newRow("at the end") << QStringLiteral("none") << true;
    QTest::newRow("scrolled up") << QStringLiteral("scroll up") << false;
    QTest::newRow("selection held") << QStringLiteral("select") << false;
    // At the bottom again, but the selection alone is enough to keep the view from following.
    QTest::newRow("selection held at the end")
        << QStringLiteral("select, scroll to the end") << false;
    QTest::newRow("Ctrl+End pressed") << QStringLiteral("scroll up, Ctrl+End") << true;
    QTest::newRow("scrolled back to the bottom")
        << QStringLiteral("scroll up, scroll down") << true;
    QTest::newRow("a click at the end") << QStringLiteral("select, click") << true;
    // SetLines starts a new text at its end and following, whatever the state was before.
    QTest::newRow("reload while paused") << QStringLiteral("scroll up, reload") << true;
  }

  void FollowsOnlyAtTheEnd() {
    QFETCH(QString, action);
    QFETCH(bool, following);
    TLogView view;
    Prepare(view);
    std::shared_ptr<TLineBuffer> buffer = NumberedLines(100);
    view.SetLines(buffer);
    QVERIFY(view.Following());
    // Attached after SetLines, so only changes caused by the steps and the polls are recorded.
    QSignalSpy changes(&view, &TLogView::FollowingChanged);
    QScrollBar* vertical = view.verticalScrollBar();
    for (const QString& step : action.split(QStringLiteral(", "))) {
      if (step == QStringLiteral("scroll up")) {
        vertical->setValue(10);
      } else if (step == QStringLiteral("scroll down") ||
                 step == QStringLiteral("scroll to the end")) {
        vertical->setValue(vertical->maximum());
      } else if (step == QStringLiteral("select")) {
        QTest::keyClick(&view, Qt::Key_Up, Qt::ShiftModifier);
        QTest::keyClick(&view, Qt::Key_Up, Qt::ShiftModifier);
        vertical->setValue(50);
      } else if (step == QStringLiteral("Ctrl+End")) {
        QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
      } else if (step == QStringLiteral("click")) {
        vertical->setValue(vertical->maximum());
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, PointOf(view, {99, 2}));
      } else if (step == QStringLiteral("reload")) {
        buffer = NumberedLines(200);
        view.SetLines(buffer);
      }
    }
    // Taken after the steps and before the polls, since a paused view must come out of the polls
    // with exactly these values.
    const TTextPosition caret = view.CaretPosition();
    const TTextPosition anchor = view.AnchorPosition();
    const std::size_t first = view.FirstVisibleLine();
    const QString selected = view.SelectedText();
    const int range = vertical->maximum();

    for (int i = 0; i < 3; ++i) Poll(view, *buffer, "new line\n");

    // The range grows by one for each new line even while paused; only the position stays.
    QCOMPARE(vertical->maximum(), range + 3);

    QCOMPARE(view.Following(), following);
    // A view that never stopped following need not signal anything, but one that paused must have.
    QVERIFY(!changes.isEmpty() || following);
    if (!changes.isEmpty()) {
      QCOMPARE(changes.last().at(0).toBool(), following);
      // The second argument is the count of new lines below. It has to be signalled again as lines
      // arrive, not just when the view pauses, or the last signal would not say 3.
      QCOMPARE(changes.last().at(1).toULongLong(), following ? 0ULL : 3ULL);
    }
    if (following) {
      QCOMPARE(view.CaretPosition(), (TTextPosition{buffer->Count(), 0}));
      QVERIFY(!view.HasSelection());
      QVERIFY(view.FirstVisibleLine() + view.VisibleLineCount() >= view.ShownLineCount());
      QCOMPARE(view.NewLinesBelow(), std::size_t{0});
    } else {
      QCOMPARE(view.CaretPosition(), caret);
      QCOMPARE(view.AnchorPosition(), anchor);
      QCOMPARE(view.FirstVisibleLine(), first);
      QCOMPARE(view.SelectedText(), selected);
      QCOMPARE(view.NewLinesBelow(), std::size_t{3});
      if (view.HasSelection()) {
        // The lines appended since the selection was made must not leak into the copy.
        QGuiApplication::clipboard()->clear();
        view.CopySelection();
        QCOMPARE(QGuiApplication::clipboard()->text(), selected);
      }
      // Back at the bottom, the view follows again.
      QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
      QVERIFY(view.Following());
      QCOMPARE(view.NewLinesBelow(), std::size_t{0});
      Poll(view, *buffer, "one more\n");
      QCOMPARE(view.CaretPosition(), (TTextPosition{buffer->Count(), 0}));
    }
  }

  void SelectsWithKeys_data() {
    QTest::addColumn<QList<int>>("keys");  // key and modifiers, pairwise
    QTest::addColumn<TTextPosition>("caret");
    QTest::addColumn<QString>("selected");
    const int shift = Qt::ShiftModifier;
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("Shift+Right") << QList<int>{Qt::Key_Right, shift, Qt::Key_Right, shift}
                                 << TTextPosition{0, 2} << QStringLiteral("al");
    // The line end takes one step of its own: from {0, 10} the caret goes to {1, 0} and then to
    // {1, 1}.
    QTest::newRow("Right across the line end")
        << QList<int>{Qt::Key_End, 0, Qt::Key_Right, shift, Qt::Key_Right, shift}
        << TTextPosition{1, 1} << QStringLiteral("\ng");
    QTest::newRow("Shift+Down keeps the column")
        << QList<int>{Qt::Key_Right, 0, Qt::Key_Down, shift, Qt::Key_Down, shift}
        << TTextPosition{2, 1} << QStringLiteral("lpha beta\ngamma\nd");
    // End sets the wanted column to 10. "gamma" can only give 5, yet the next Down still aims at
    // 10 and stops at the end of "delta x", byte 7. Had the shorter line reset the column, the
    // result would be {2, 5}.
    QTest::newRow("Down past a short line keeps the column")
        << QList<int>{Qt::Key_End, 0, Qt::Key_Down, 0, Qt::Key_Down, 0} << TTextPosition{2, 7}
        << QString();
    // Columns are cells, not bytes or characters. Two steps right over wide characters reach byte
    // 6, which is cell 4, so Up lands on byte 4 of the ASCII line above.
    QTest::newRow("Down keeps the place on the grid across wide characters")
        << QList<int>{Qt::Key_Down,  0, Qt::Key_Down,  0, Qt::Key_Down, 0,
                      Qt::Key_Right, 0, Qt::Key_Right, 0, Qt::Key_Up,   shift}
        << TTextPosition{2, 4} << QStringLiteral("a x\n日本");
    QTest::newRow("Left from a line start") << QList<int>{Qt::Key_Down, 0, Qt::Key_Left, shift}
                                            << TTextPosition{0, 10} << QStringLiteral("\n");
    QTest::newRow("Left over a wide character")
        << QList<int>{Qt::Key_Down, 0, Qt::Key_Down, 0,    Qt::Key_Down, 0,
                      Qt::Key_End,  0, Qt::Key_Left, shift}
        << TTextPosition{3, 3} << QStringLiteral("本");
    QTest::newRow("Shift+End") << QList<int>{Qt::Key_Right, 0, Qt::Key_End, shift}
                               << TTextPosition{0, 10} << QStringLiteral("lpha beta");
    QTest::newRow("Ctrl+Shift+End selects to the very end")
        << QList<int>{Qt::Key_Down, 0, Qt::Key_End, shift | ctrl} << TTextPosition{5, 0}
        << QStringLiteral("gamma\ndelta x\n日本\n\n");
    // A word move goes to the start of the next word, so the space after "alpha" is selected too
    // and the caret is at byte 6.
    QTest::newRow("Ctrl+Shift+Right selects a word")
        << QList<int>{Qt::Key_Right, shift | ctrl} << TTextPosition{0, 6}
        << QStringLiteral("alpha ");
    QTest::newRow("Ctrl+A") << QList<int>{Qt::Key_A, ctrl} << TTextPosition{5, 0}
                            << QStringLiteral("alpha beta\ngamma\ndelta x\n日本\n\n");
    QTest::newRow("a plain move drops the selection")
        << QList<int>{Qt::Key_A, ctrl, Qt::Key_Home, ctrl} << TTextPosition{0, 0} << QString();
    QTest::newRow("PgDn goes a page down, clamped")
        << QList<int>{Qt::Key_PageDown, shift} << TTextPosition{5, 0}
        << QStringLiteral("alpha beta\ngamma\ndelta x\n日本\n\n");
  }

  void SelectsWithKeys() {
    QFETCH(QList<int>, keys);
    QFETCH(TTextPosition, caret);
    QFETCH(QString, selected);
    TLogView view;
    Prepare(view);
    view.SetLines(BufferOf("alpha beta\ngamma\ndelta x\n日本\n\n"));
    // A newly set text has its caret at the end, while the rows of the table count from the start.
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    for (qsizetype i = 0; i + 1 < keys.size(); i += 2) {
      QTest::keyClick(&view, static_cast<Qt::Key>(keys[i]), Qt::KeyboardModifiers(keys[i + 1]));
    }
    QCOMPARE(view.CaretPosition(), caret);
    QCOMPARE(view.SelectedText(), selected);
  }

  void PagesScrollTheText() {
    TLogView view;
    Prepare(view);
    view.SetLines(NumberedLines(500));
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    // Read from the view because the number of rows depends on the font.
    const std::size_t page = view.VisibleLineCount();
    QTest::keyClick(&view, Qt::Key_PageDown);
    QCOMPARE(view.CaretPosition().Line, page);
    QCOMPARE(view.FirstVisibleLine(), page);
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(view.CaretPosition(), (TTextPosition{500, 0}));
    QVERIFY(view.FirstVisibleLine() + page > 500);
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(view.FirstVisibleLine(), std::size_t{0});
  }

  void SelectsWithMouse() {
    TLogView view;
    Prepare(view);
    view.SetLines(BufferOf("alpha beta\ngamma\ndelta x\n"));
    QWidget* port = view.viewport();

    QTest::mouseClick(port, Qt::LeftButton, {}, PointOf(view, {1, 2}));
    QCOMPARE(view.CaretPosition(), (TTextPosition{1, 2}));
    QVERIFY(!view.HasSelection());

    // The anchor is still where the plain click left it, at {1, 2}, so the selection runs from
    // there to {2, 3}.
    QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier, PointOf(view, {2, 3}));
    QCOMPARE(view.SelectedText(), QStringLiteral("mma\ndel"));

    QTest::mousePress(port, Qt::LeftButton, {}, PointOf(view, {0, 6}));
    QTest::mouseMove(port, PointOf(view, {1, 1}));
    QTest::mouseRelease(port, Qt::LeftButton, {}, PointOf(view, {1, 1}));
    QCOMPARE(view.AnchorPosition(), (TTextPosition{0, 6}));
    QCOMPARE(view.SelectedText(), QStringLiteral("beta\ng"));

    // Byte 8 is inside "beta", and the whole word, bytes 6 to 10, is selected.
    QTest::mouseDClick(port, Qt::LeftButton, {}, PointOf(view, {0, 8}));
    QCOMPARE(view.SelectedText(), QStringLiteral("beta"));

    // Below the last line: the end of the text.
    QTest::mouseClick(port, Qt::LeftButton, {}, QPoint(200, port->height() - 2));
    QCOMPARE(view.CaretPosition(), (TTextPosition{3, 0}));
  }

  // A very long line is drawn, selected and copied whole.
  void SelectsAllOfAVeryLongLine() {
    TLogView view;
    Prepare(view);
    view.SetLines(BufferOf(QByteArray(200000, 'w') + "\nnext"));
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_End);
    QCOMPARE(view.CaretPosition(), (TTextPosition{0, 200000}));
    QVERIFY(view.horizontalScrollBar()->value() > 0);
    // The anchor stays at the end of the long line and the caret is clamped to the end of "next",
    // so the selection begins with the line end.
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(view.SelectedText(), QStringLiteral("\nnext"));
    // The anchor is kept while the caret crosses over it, so the selection flips to the whole long
    // line, without its line end.
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(view.SelectedText(), QString(200000, u'w'));
    view.grab();
  }

  // Updates read the lines that changed and the lines in sight, never the whole source.
  void UpdatesCostTheChange() {
    TLogView view;
    Prepare(view);
    const std::shared_ptr<TLineBuffer> buffer = NumberedLines(100000);
    buffer->Continue("open");
    const auto source = std::make_shared<TCountingSource>(buffer);
    // Allows 64 bytes for each visible row and two more. The source holds about a megabyte, so a
    // single pass over it would exceed this by far.
    const std::uint64_t bound = 64 * (view.VisibleLineCount() + 2);

    view.SetLines(source);
    view.grab();
    QVERIFY2(source->Read() <= bound, qPrintable(QString::number(source->Read())));

    const std::uint64_t before = source->Read();
    // The bytes go into the buffer directly, as the counting source reads from that same buffer
    // and should count only what the view asks for.
    const TLineBuffer::TContinued changed =
        buffer->Continue(" line done\nand ten more\n1\n2\n3\n4\n5\n6\n7\n8\n9\n");
    view.LinesChanged(changed.FirstChanged);
    view.ScrollToEnd();
    view.grab();
    QVERIFY2(source->Read() - before <= bound, qPrintable(QString::number(source->Read())));
    // The 100000 numbered lines, the one begun by "open", ten more after it and the empty row at
    // the end.
    QCOMPARE(view.ShownLineCount(), std::size_t{100012});
  }

  // The horizontal range, in cells, covers the source's longest line from the start, widens
  // when a line shown takes more cells than bytes (tabs), and grows with appended long lines.
  void HorizontalRangeFollowsTheWidestLine() {
    TLogView view;
    Prepare(view);
    const std::shared_ptr<TLineBuffer> buffer =
        BufferOf(QByteArray(3000, 'a') + "\n" + QByteArray(500, '\t') + "x\n" +
                 NumberedLines(300)->Join().c_str());
    view.SetLines(buffer);
    view.grab();
    const int start = view.horizontalScrollBar()->maximum();
    // At first a line's width is known only as its byte length, so the 3000-byte line sets the
    // range. The maximum is a little less than that because the visible width is taken off. The
    // line of tabs is 501 bytes and has not been shown yet.
    QVERIFY(start > 2900 && start < 3001);

    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    view.grab();
    QVERIFY(view.horizontalScrollBar()->maximum() > 3900);  // 500 tabs take 4000 cells

    buffer->Continue(std::string(9000, 'b') + "\n");
    // Not followed by a paint: the range must grow from the notification itself.
    view.LinesChanged(buffer->Count() - 1);
    QVERIFY(view.horizontalScrollBar()->maximum() > 8900);

    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Up);
    QTest::keyClick(&view, Qt::Key_End);
    QCOMPARE(view.CaretPosition(), (TTextPosition{buffer->Count() - 1, 9000}));
    QVERIFY(view.horizontalScrollBar()->value() > 8000);
  }

  void AHugeLineCostsWhatIsInSight_data() {
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QByteArray>("note");      // a piece of the line that is not ASCII
    QTest::addColumn<QByteArray>("encoding");  // the stored name of the choice; empty: Automatic
    const QByteArray utf8 = "\xe5\x86\x8d\xe8\xa9\xa6\xe8\xa1\x8c";
    QTest::newRow("plain") << false << utf8 << QByteArray();
    QTest::newRow("phrases and find text marked") << true << utf8 << QByteArray();
    // In this encoding and in GB18030 a byte taken alone does not always tell whether it starts a
    // character. A jump into the middle of the line has to find a character boundary nearby
    // instead of decoding from the line's start.
    QTest::newRow("EUC-JP") << false << QByteArray("\xba\xc6\x8f\xb0\xa1\x8e\xb1")
                            << QByteArray("EUC-JP");
    QTest::newRow("GB18030") << false << QByteArray("\xc4\xe3\x95\x32\x82\x36")
                             << QByteArray("GB18030");
  }

  // A line of 50 MB is read whole once, when it first shows; from then on moving the caret,
  // clicking, dragging, selecting to its end, repainting and idling each read and decode only
  // around what is in sight, in every encoding, also while watch phrases and a find text that
  // occur all along the line are marked.
  void AHugeLineCostsWhatIsInSight() {
    QFETCH(bool, marked);
    QFETCH(QByteArray, note);
    QFETCH(QByteArray, encoding);
    TLogView view;
    Prepare(view);
    view.SetEncoding(ChoiceNamed(encoding.toStdString()));
    if (marked) {
      TLineBuffer phrases;
      // "payload" occurs in every repeated piece of the line and "absent" nowhere, so both
      // frequent matches and a fruitless search are covered.
      phrases.Split("payload\n\xe5\x86\x8d\xe8\xa9\xa6\nabsent\n");
      view.SetWatch(std::make_shared<const TRuleMatcher>(PhraseList(phrases)), {});
      // The second argument makes the search ignore case, so "ID" matches each "id" in the line.
      view.SetFoundText(FindNeedles(QStringLiteral("ID")), true);
    }
    std::string text;
    for (int i = 0; i < 20; ++i) text += "short line " + std::to_string(i) + "\n";
    std::string huge;
    // The repeated piece is added whole, so the line ends slightly over 50 MiB; later checks use
    // huge.size() rather than the round number.
    while (huge.size() < (std::size_t{50} << 20)) {
      huge +=
          "{\"id\": 12345, \"payload\": \"QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo=\", \"note\": \"" +
          note.toStdString() + "\"}, ";
    }
    text += huge + "\n";
    for (int i = 0; i < 20; ++i) text += "after " + std::to_string(i) + "\n";
    auto buffer = std::make_shared<TLineBuffer>();
    buffer->Continue(text);
    const auto source = std::make_shared<TCountingSource>(buffer);
    view.SetLines(source);
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 20; ++i) QTest::keyClick(&view, Qt::Key_Down);
    view.viewport()->repaint();
    QCOMPARE(view.CaretPosition(), (TTextPosition{20, 0}));
    QVERIFY(source->Read() >= huge.size());
    // The lower bound shows that the line was read through, the upper one that it was not read
    // twice: there is one MiB to spare for everything else.
    QVERIFY(source->Read() < huge.size() + (1 << 20));

    // Allowed for each step: about 1/200 of the line read, and 8192 characters laid out.
    const std::uint64_t readBound = 256 * 1024;
    const std::uint64_t layoutBound = 8 * 1024;
    QWidget* port = view.viewport();
    const auto y = [&] {  // of the huge line's row
      return static_cast<int>(20 - view.FirstVisibleLine()) * LineHeight(view) + 4;
    };
    const auto step = [&](const char* what, auto&& action) {
      const std::uint64_t read = source->Read();
      const std::uint64_t laidOut = view.LaidOutChars();
      action();
      // Repaints at once instead of waiting for the event loop, so the cost of drawing the result
      // is charged to the action that caused it.
      port->repaint();
      QVERIFY2(source->Read() - read <= readBound,
               qPrintable(QStringLiteral("%1 read %2").arg(what).arg(source->Read() - read)));
      QVERIFY2(view.LaidOutChars() - laidOut <= layoutBound,
               qPrintable(
                   QStringLiteral("%1 laid out %2").arg(what).arg(view.LaidOutChars() - laidOut)));
    };
    step("Right", [&] { QTest::keyClick(&view, Qt::Key_Right); });
    step("Ctrl+Right", [&] { QTest::keyClick(&view, Qt::Key_Right, Qt::ControlModifier); });
    step("End", [&] { QTest::keyClick(&view, Qt::Key_End); });
    QCOMPARE(view.CaretPosition(), (TTextPosition{20, huge.size()}));
    step("Left", [&] { QTest::keyClick(&view, Qt::Key_Left); });
    // Leaves the huge line from near its end; the Up that follows must turn the remembered column
    // back into a byte some 50 MiB into the line within the same bounds.
    step("Down", [&] { QTest::keyClick(&view, Qt::Key_Down); });
    step("Up", [&] { QTest::keyClick(&view, Qt::Key_Up); });
    step("Home", [&] { QTest::keyClick(&view, Qt::Key_Home); });
    step("click", [&] { QTest::mouseClick(port, Qt::LeftButton, {}, QPoint(100, y())); });
    const TTextPosition clicked = view.CaretPosition();
    QCOMPARE(clicked.Line, std::size_t{20});
    step("drag", [&] {
      QTest::mousePress(port, Qt::LeftButton, {}, QPoint(40, y()));
      QTest::mouseMove(port, QPoint(200, y()));
      QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(200, y()));
    });
    QVERIFY(view.HasSelection());
    // Nearly the whole line may become selected, yet only the part in sight may be read to paint
    // it.
    step("Shift+End", [&] { QTest::keyClick(&view, Qt::Key_End, Qt::ShiftModifier); });
    QCOMPARE(view.CaretPosition(), (TTextPosition{20, huge.size()}));
    step("scroll", [&] { view.horizontalScrollBar()->setValue(1000000); });
    // Longer than a second, so that work done by timers while nothing happens shows in the
    // counters too.
    step("idle second", [&] { QTest::qWait(1100); });
    if (marked) {
      const TLineMarks& marks = view.LineMarks(20);
      // Whether the line holds a phrase is known for the line as a whole, although the marks
      // themselves cover just the stretch around the scrolled position.
      QVERIFY(marks.HoldsPhrase);
      QVERIFY(marks.From > 0);  // only around what is in sight
      QVERIFY(marks.Marks.size() > 2);
    }
  }

  // A selection too big to copy at once is copied in steps between events, with a busy cursor
  // and progress; replacing the text abandons a copy under way.
  void CopiesAHugeSelectionInSteps() {
    TLogView view;
    Prepare(view);
    std::string line;
    qsizetype units = 0;
    // A piece is 11 bytes, so units ends at 95326, the first count that reaches 1 MiB. It is used
    // below to build the expected text.
    for (; line.size() < (std::size_t{1} << 20); ++units) line += "\x8c\x78\x8d\x90 CP932 ";
    auto buffer = std::make_shared<TLineBuffer>();
    for (int i = 0; i < 64; ++i) buffer->Continue(line + "\n");
    view.SetLines(buffer);
    QSignalSpy progress(&view, &TLogView::CopyProgress);
    QSignalSpy done(&view, &TLogView::CopyDone);

    view.SelectAll();
    QGuiApplication::clipboard()->clear();
    view.CopySelection();
    // Still copying when the call returns: the work is done from the event loop, which the wait
    // below runs.
    QVERIFY(view.Copying());
    QCOMPARE(view.viewport()->cursor().shape(), Qt::BusyCursor);
    QVERIFY(done.wait(120000));
    QCOMPARE(done.takeFirst().at(0).toBool(), true);
    QVERIFY(!progress.isEmpty());
    QVERIFY(progress.last().at(0).toInt() <= 100);
    QCOMPARE(view.viewport()->cursor().shape(), Qt::IBeamCursor);
    const QString copied = QGuiApplication::clipboard()->text();
    const QString one = QStringLiteral("警告 CP932 ").repeated(units) + u'\n';
    // The length and the first and last lines are compared, which catches lost, repeated or
    // misplaced steps without building a second text of the full size.
    QCOMPARE(copied.size(), 64 * one.size());
    QCOMPARE(copied.left(one.size()), one);
    QCOMPARE(copied.right(one.size()), one);

    view.CopySelection();
    QVERIFY(view.Copying());
    view.SetLines(NumberedLines(3));
    // No event loop has run since SetLines, so the abandoned copy must report its end, with false,
    // from within that call.
    QCOMPARE(done.size(), 1);
    QCOMPARE(done.takeFirst().at(0).toBool(), false);
    QVERIFY(!view.Copying());
    // An abandoned copy leaves the clipboard as it was, here with the text of the first copy.
    QCOMPARE(QGuiApplication::clipboard()->text().size(), copied.size());
  }

  // With an empty active list and no find text the picture is the one of a view without
  // marks; a phrase in sight changes it, and so does the alert line's mark until a reload.
  void NothingToMarkChangesNothing() {
    const auto phrases = [](std::string_view list) {
      TLineBuffer lines;
      lines.Split(list);
      return std::make_shared<const TRuleMatcher>(PhraseList(lines));
    };
    auto buffer = std::make_shared<TLineBuffer>();
    buffer->Continue(
        "start\nutf8 \xe8\xad\xa6\xe5\x91\x8a ERROR\nsjis \x8c\x78\x8d\x90 ERROR\n"
        "\x8c\x78x\ntail ERR");
    TLogView view;
    view.resize(500, 200);
    view.SetLines(buffer);
    view.show();
    view.SetFoundText({}, false);
    // The reference for all later pictures; the view must keep its size, text and scroll position
    // for them to be comparable.
    const QImage plain = view.grab().toImage();
    // A matcher without phrases, as opposed to the null matcher set further down; neither may
    // change the picture.
    view.SetWatch(phrases(""), {});
    view.SetFoundText(FindNeedles(QString()), true);
    QCOMPARE(view.grab().toImage(), plain);
    view.SetWatch(phrases("ERROR"), {});
    const QImage highlighted = view.grab().toImage();
    QVERIFY(highlighted != plain);
    // An entry's own colour replaces the highlight.
    view.SetWatch(phrases("ERROR"), {0x00d040});
    const QImage coloured = view.grab().toImage();
    QVERIFY(coloured != plain);
    QVERIFY(coloured != highlighted);
    view.SetWatch(nullptr, {});
    QCOMPARE(view.grab().toImage(), plain);

    view.MarkAlertLine(1);
    QVERIFY(view.grab().toImage() != plain);
    // Setting the very same buffer counts as a reload, so the alert mark goes even though the text
    // is unchanged.
    view.SetLines(buffer);
    QCOMPARE(view.AlertLine(), std::nullopt);
    QCOMPARE(view.grab().toImage(), plain);
  }
};

}  // namespace
}  // namespace quorv

// Supplies a main with a QApplication, which the widgets and the clipboard need.
QTEST_MAIN(quorv::TLogViewTest)
#include "log_view_test.moc"
