#include "windows/log_view.h"

#include "text/line_buffer.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <memory>
#include <string>

Q_DECLARE_METATYPE(quorv::TTextPosition)

namespace quorv {

char* toString(const TTextPosition& p) {
  return QTest::toString(QStringLiteral("(%1, %2)").arg(p.Line).arg(p.Column));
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

class TLogViewTest : public QObject {
  Q_OBJECT

private:
  // A shown view with a few lines in sight and the focus.
  void Prepare(TLogView& view) {
    view.resize(400, 200);
    view.show();
    view.activateWindow();
    view.setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
  }

  static int LineHeight(const TLogView& view) {
    return static_cast<int>(std::ceil(QFontMetricsF(view.font()).lineSpacing()));
  }

  // The viewport point of (line, column) for ASCII text in the view's fixed-pitch font.
  static QPoint PointOf(const TLogView& view, TTextPosition p) {
    const qreal cell = QFontMetricsF(view.font()).horizontalAdvance(u'x');
    const std::size_t row = p.Line - view.FirstVisibleLine();
    return QPoint(3 + static_cast<int>(std::lround(static_cast<qreal>(p.Column) * cell)),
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
    QTest::newRow("one line") << QByteArray("only") << QByteArray() << QStringLiteral("only\n");
    QTest::newRow("CR LF, lone LF, lone CR, LF CR")
        << QByteArray("a\r\nb\nc\rd\n\re\r\n") << QByteArray()
        << QStringLiteral("a\nb\nc\nd\n\ne\n");
    QTest::newRow("partial last line extended")
        << QByteArray("first\nhal") << QByteArray("f done\nnext")
        << QStringLiteral("first\nhalf done\nnext\n");
    QTest::newRow("UTF-8 character completed by the next read")
        << QByteArray("x\n\xe3\x81") << QByteArray("\x82\n") << QStringLiteral("x\nあ\n");
    QTest::newRow("CR LF split between reads")
        << QByteArray("a\r") << QByteArray("\nb\n") << QStringLiteral("a\nb\n");
    QTest::newRow("UTF-8") << QByteArray("ジョブ 完了\n") << QByteArray()
                           << QStringLiteral("ジョブ 完了\n");
    QTest::newRow("CP932") << QByteArray("\x8c\x78\x8d\x90: \x83\x66\x83\x42\x83\x58\x83\x4e\n")
                           << QByteArray() << QStringLiteral("警告: ディスク\n");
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
    view.grab();
    const TLineBuffer::TContinued changed = buffer->Continue(
        std::string_view(appended.constData(), static_cast<std::size_t>(appended.size())));
    view.LinesChanged(changed.FirstChanged);
    view.SelectAll();
    QCOMPARE(view.SelectedText(), text);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    QCOMPARE(view.ShownLineCount(), buffer->Count() + 1);
  }

  void ScrollToEndPutsCaretAtTheEnd() {
    TLogView view;
    Prepare(view);
    const std::shared_ptr<TLineBuffer> buffer = NumberedLines(1000);
    view.SetLines(buffer);
    view.SelectAll();
    view.ScrollToEnd();
    QCOMPARE(view.CaretPosition(), (TTextPosition{1000, 0}));
    QVERIFY(!view.HasSelection());
    QVERIFY(view.FirstVisibleLine() > 0);
    QVERIFY(view.FirstVisibleLine() + view.VisibleLineCount() > 1000);

    // Growth while the caret sits at the end, then the follower's ScrollToEnd.
    buffer->Continue("more\nand more\n");
    view.LinesChanged(1000);
    view.ScrollToEnd();
    QCOMPARE(view.CaretPosition(), (TTextPosition{1002, 0}));
    QVERIFY(view.FirstVisibleLine() + view.VisibleLineCount() > 1002);
    QTest::keyClick(&view, Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(view.SelectedText(), QStringLiteral("and more\n"));
  }

  void SelectsWithKeys_data() {
    QTest::addColumn<QList<int>>("keys");  // key and modifiers, pairwise
    QTest::addColumn<TTextPosition>("caret");
    QTest::addColumn<QString>("selected");
    const int shift = Qt::ShiftModifier;
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("Shift+Right") << QList<int>{Qt::Key_Right, shift, Qt::Key_Right, shift}
                                 << TTextPosition{0, 2} << QStringLiteral("al");
    QTest::newRow("Right across the line end")
        << QList<int>{Qt::Key_End, 0, Qt::Key_Right, shift, Qt::Key_Right, shift}
        << TTextPosition{1, 1} << QStringLiteral("\ng");
    QTest::newRow("Shift+Down keeps the column")
        << QList<int>{Qt::Key_Right, 0, Qt::Key_Down, shift, Qt::Key_Down, shift}
        << TTextPosition{2, 1} << QStringLiteral("lpha beta\ngamma\nd");
    QTest::newRow("Down past a short line keeps the column")
        << QList<int>{Qt::Key_End, 0, Qt::Key_Down, 0, Qt::Key_Down, 0} << TTextPosition{2, 7}
        << QString();
    QTest::newRow("Left from a line start") << QList<int>{Qt::Key_Down, 0, Qt::Key_Left, shift}
                                            << TTextPosition{0, 10} << QStringLiteral("\n");
    QTest::newRow("Shift+End") << QList<int>{Qt::Key_Right, 0, Qt::Key_End, shift}
                               << TTextPosition{0, 10} << QStringLiteral("lpha beta");
    QTest::newRow("Ctrl+Shift+End selects to the very end")
        << QList<int>{Qt::Key_Down, 0, Qt::Key_End, shift | ctrl} << TTextPosition{4, 0}
        << QStringLiteral("gamma\ndelta x\n\n");
    QTest::newRow("Ctrl+Shift+Right selects a word")
        << QList<int>{Qt::Key_Right, shift | ctrl} << TTextPosition{0, 6}
        << QStringLiteral("alpha ");
    QTest::newRow("Ctrl+A") << QList<int>{Qt::Key_A, ctrl} << TTextPosition{4, 0}
                            << QStringLiteral("alpha beta\ngamma\ndelta x\n\n");
    QTest::newRow("a plain move drops the selection")
        << QList<int>{Qt::Key_A, ctrl, Qt::Key_Home, ctrl} << TTextPosition{0, 0} << QString();
    QTest::newRow("PgDn goes a page down, clamped")
        << QList<int>{Qt::Key_PageDown, shift} << TTextPosition{4, 0}
        << QStringLiteral("alpha beta\ngamma\ndelta x\n\n");
  }

  void SelectsWithKeys() {
    QFETCH(QList<int>, keys);
    QFETCH(TTextPosition, caret);
    QFETCH(QString, selected);
    TLogView view;
    Prepare(view);
    view.SetLines(BufferOf("alpha beta\ngamma\ndelta x\n\n"));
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

    QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier, PointOf(view, {2, 3}));
    QCOMPARE(view.SelectedText(), QStringLiteral("mma\ndel"));

    QTest::mousePress(port, Qt::LeftButton, {}, PointOf(view, {0, 6}));
    QTest::mouseMove(port, PointOf(view, {1, 1}));
    QTest::mouseRelease(port, Qt::LeftButton, {}, PointOf(view, {1, 1}));
    QCOMPARE(view.AnchorPosition(), (TTextPosition{0, 6}));
    QCOMPARE(view.SelectedText(), QStringLiteral("beta\ng"));

    QTest::mouseDClick(port, Qt::LeftButton, {}, PointOf(view, {0, 8}));
    QCOMPARE(view.SelectedText(), QStringLiteral("beta"));

    // Below the last line: the end of the text.
    QTest::mouseClick(port, Qt::LeftButton, {}, QPoint(200, port->height() - 2));
    QCOMPARE(view.CaretPosition(), (TTextPosition{3, 0}));
  }

  // A line too long to draw whole is still selected and copied whole.
  void SelectsAllOfAVeryLongLine() {
    TLogView view;
    Prepare(view);
    view.SetLines(BufferOf(QByteArray(200000, 'w') + "\nnext"));
    QTest::keyClick(&view, Qt::Key_End);
    QCOMPARE(view.CaretPosition(), (TTextPosition{0, 200000}));
    QVERIFY(view.horizontalScrollBar()->value() > 0);
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(view.SelectedText(), QStringLiteral("\nnext"));
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(view.SelectedText(), QString(200000, u'w'));
    view.grab();
  }

  // Updates read the lines that changed and the lines in sight, never the whole buffer.
  void UpdatesCostTheChange() {
    TLogView view;
    Prepare(view);
    const std::shared_ptr<TLineBuffer> buffer = NumberedLines(100000);
    buffer->Continue("open");
    const std::size_t bound = 4 * (view.VisibleLineCount() + 2);

    std::size_t before = view.LinesRead();
    view.SetLines(buffer);
    view.ScrollToEnd();
    view.grab();
    QVERIFY2(view.LinesRead() - before <= bound,
             qPrintable(QString::number(view.LinesRead() - before)));

    before = view.LinesRead();
    const TLineBuffer::TContinued changed =
        buffer->Continue(" line done\nand ten more\n1\n2\n3\n4\n5\n6\n7\n8\n9\n");
    view.LinesChanged(changed.FirstChanged);
    view.ScrollToEnd();
    view.grab();
    QVERIFY2(view.LinesRead() - before <= bound + 11,
             qPrintable(QString::number(view.LinesRead() - before)));
    QCOMPARE(view.ShownLineCount(), std::size_t{100012});
  }

  // The horizontal range grows with appended long lines at once and with long lines once
  // they are painted.
  void HorizontalRangeFollowsTheWidestLine() {
    TLogView view;
    Prepare(view);
    const std::shared_ptr<TLineBuffer> buffer =
        BufferOf(QByteArray(3000, 'a') + "\n" + NumberedLines(300)->Join().c_str());
    view.SetLines(buffer);
    view.ScrollToEnd();
    view.grab();
    QCOMPARE(view.horizontalScrollBar()->maximum(), 0);

    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    view.grab();
    const int painted = view.horizontalScrollBar()->maximum();
    QVERIFY(painted > 1000);

    buffer->Continue(std::string(9000, 'b') + "\n");
    view.LinesChanged(buffer->Count() - 1);
    QVERIFY(view.horizontalScrollBar()->maximum() > 2 * painted);

    view.ScrollToEnd();
    QTest::keyClick(&view, Qt::Key_Up);
    QTest::keyClick(&view, Qt::Key_End);
    QCOMPARE(view.CaretPosition(), (TTextPosition{buffer->Count() - 1, 9000}));
    QVERIFY(view.horizontalScrollBar()->value() > 0);
  }
};

}  // namespace
}  // namespace quorv

QTEST_MAIN(quorv::TLogViewTest)
#include "log_view_test.moc"
