// The view's marks: watch phrases as bytes, find's text as the lines show it, in UTF-8 and
// CP932 lines, a phrase that a partial line completes later, and nothing with nothing to mark.
#include <QImage>
#include <QTest>

#include <memory>
#include <string>

#include "follower/phrase_matcher.h"
#include "text/line_buffer.h"
#include "layout/find_needles.h"
#include "windows/log_view.h"

namespace quorv {
namespace {

// Line 1 holds 警告 in UTF-8, line 2 in CP932 (whose 警 has 'x' as its trail byte), line 3 is
// CP932 警 and an 'x' of its own; the last line is unfinished.
const std::string KLog =
    "start\n"
    "utf8 \xe8\xad\xa6\xe5\x91\x8a ERROR\n"
    "sjis \x8c\x78\x8d\x90 ERROR\n"
    "\x8c\x78x\n"
    "tail ERR";

std::shared_ptr<const TPhraseMatcher> Phrases(std::string_view list) {
  TLineBuffer phrases;
  phrases.Split(list);
  return std::make_shared<const TPhraseMatcher>(phrases);
}

// "P5-10 F12-17": each mark's kind (Phrase, Found) and bytes, in order.
QString MarksText(const TLineMarks& marks) {
  QStringList parts;
  for (const TByteMark& mark : marks.Marks) {
    parts << QStringLiteral("%1%2-%3")
                 .arg(QChar(mark.Kind == TMarkKind::Phrase ? u'P' : u'F'))
                 .arg(mark.From)
                 .arg(mark.To);
  }
  return parts.join(u' ');
}

class TMarkedView {
public:
  TMarkedView() : Buffer(std::make_shared<TLineBuffer>()) {
    Buffer->Continue(KLog);
    View.resize(500, 200);
    View.SetLines(Buffer);
    View.show();
  }

  std::shared_ptr<TLineBuffer> Buffer;
  TLogView View;
};

}  // namespace

class TLineMarksTest : public QObject {
  Q_OBJECT

private slots:
  void MarksInLines_data() {
    QTest::addColumn<QByteArray>("phrases");
    QTest::addColumn<QString>("found");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("marks");
    QTest::addColumn<bool>("holdsPhrase");
    const QString warning = QString::fromUtf8("\xe8\xad\xa6\xe5\x91\x8a");  // 警告
    QTest::newRow("no phrase in line")
        << QByteArray("ERROR") << QString() << true << 0 << QString() << false;
    QTest::newRow("phrase, UTF-8 line")
        << QByteArray("ERROR") << QString() << true << 1 << QStringLiteral("P12-17") << true;
    QTest::newRow("phrase, CP932 line")
        << QByteArray("ERROR") << QString() << true << 2 << QStringLiteral("P10-15") << true;
    // Phrases match bytes as the alert does, a trail byte included.
    QTest::newRow("phrase as bytes in a trail byte")
        << QByteArray("x") << QString() << true << 2 << QStringLiteral("P6-7") << true;
    QTest::newRow("phrase as bytes, twice")
        << QByteArray("x") << QString() << true << 3 << QStringLiteral("P1-2 P2-3") << true;
    QTest::newRow("found in UTF-8")
        << QByteArray() << warning << true << 1 << QStringLiteral("F5-11") << false;
    QTest::newRow("found in CP932")
        << QByteArray() << warning << true << 2 << QStringLiteral("F5-9") << false;
    // Find marks what the line shows: not the 'x' that is part of 警.
    QTest::newRow("found: not inside a CP932 character")
        << QByteArray() << QStringLiteral("x") << true << 2 << QString() << false;
    QTest::newRow("found: a CP932 line's own character")
        << QByteArray() << QStringLiteral("x") << true << 3 << QStringLiteral("F2-3") << false;
    QTest::newRow("found, case ignored") << QByteArray() << QStringLiteral("error") << false << 1
                                         << QStringLiteral("F12-17") << false;
    QTest::newRow("found, case kept")
        << QByteArray() << QStringLiteral("error") << true << 1 << QString() << false;
    QTest::newRow("phrase and found together") << QByteArray("ERROR\nutf8") << warning << true << 1
                                               << QStringLiteral("P0-4 F5-11 P12-17") << true;
  }

  void MarksInLines() {
    QFETCH(QByteArray, phrases);
    QFETCH(QString, found);
    QFETCH(bool, matchCase);
    QFETCH(int, line);
    QFETCH(QString, marks);
    QFETCH(bool, holdsPhrase);
    TMarkedView marked;
    marked.View.SetPhrases(Phrases(phrases.toStdString()));
    marked.View.SetFoundText(FindNeedles(found), !matchCase);
    const TLineMarks& got = marked.View.LineMarks(static_cast<std::size_t>(line));
    QCOMPARE(MarksText(got), marks);
    QCOMPARE(got.HoldsPhrase, holdsPhrase);
  }

  // A phrase and a find match that the unfinished last line only begins are marked once the
  // rest of the line arrives.
  void CompletedByLaterBytes() {
    TMarkedView marked;
    marked.View.SetPhrases(Phrases("ERROR"));
    marked.View.SetFoundText(FindNeedles(QStringLiteral("ERROR d")), false);
    QCOMPARE(MarksText(marked.View.LineMarks(4)), QString());
    const TLineBuffer::TContinued changed = marked.Buffer->Continue("OR done\n");
    marked.View.LinesChanged(changed.FirstChanged);
    QCOMPARE(MarksText(marked.View.LineMarks(4)), QStringLiteral("P5-10 F5-12"));
    QVERIFY(marked.View.LineMarks(4).HoldsPhrase);
  }

  // With an empty active list and no find text the picture is the one of a view without
  // marks; a phrase in sight changes it, and so does the alert line's mark until a reload.
  void NothingToMarkChangesNothing() {
    TMarkedView marked;
    TLogView& view = marked.View;
    view.SetFoundText({}, false);
    const QImage plain = view.grab().toImage();
    view.SetPhrases(Phrases(""));
    view.SetFoundText(FindNeedles(QString()), true);
    QCOMPARE(view.grab().toImage(), plain);
    view.SetPhrases(Phrases("ERROR"));
    QVERIFY(view.grab().toImage() != plain);
    view.SetPhrases(nullptr);
    QCOMPARE(view.grab().toImage(), plain);

    view.MarkAlertLine(1);
    QVERIFY(view.grab().toImage() != plain);
    view.SetLines(marked.Buffer);
    QCOMPARE(view.AlertLine(), std::nullopt);
    QCOMPARE(view.grab().toImage(), plain);
  }
};

}  // namespace quorv

QTEST_MAIN(quorv::TLineMarksTest)
#include "line_marks_test.moc"
