// The matching-lines pane in the main window: what it lists for rules, the find text and
// inverse; Enter puts the view on a line; the list grows with the file and keeps its place;
// the saved lines are the file's bytes; F6 moves the focus; its settings in [view].
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

#include "form_fixture.h"
#include "windows/find_bar.h"
#include "windows/log_view.h"
#include "windows/matching_controller.h"
#include "windows/matching_list.h"
#include "windows/matching_pane.h"
#include "windows/watch_words_form.h"

namespace quorv {
namespace {

const QString KLogName = QStringLiteral("app.log");

// The main window following app.log with the watch phrases ERROR and WARN set, shown.
class TPaneWindow {
public:
  explicit TPaneWindow(const QByteArray& log, const QByteArray& ini = "") : Form(Create(ini)) {
    Fixture.Write(KLogName, log);
    Form.DropFiles({Fixture.PathBytes(KLogName)});
    Form.MenuWatchStringsClick();
    Form.WatchWordsForm().MenuLoadIniClick();
    Form.WatchWordsForm().ButtonSetClick();
    Form.WatchWordsForm().hide();
    Form.resize(640, 480);
    Form.show();
    Form.activateWindow();
  }

  TMatchingPane& Pane() { return Form.MatchingPane(); }
  TMatchingList& List() { return Pane().List(); }
  // The rows as (line from 1, kind) pairs; a separator as (0, KSeparator).
  std::vector<std::pair<std::uint64_t, std::uint32_t>> Rows() {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> rows;
    const TListedRows& listed = Form.Matching().Rows().Rows();
    for (std::size_t row = 0; row < listed.Count(); ++row) {
      const TListedLine line = listed.At(row);
      const bool separator = line.Kind() == TListedLine::KSeparator;
      rows.emplace_back(separator ? 0 : line.Line() + 1, line.Kind());
    }
    return rows;
  }
  void Append(const QByteArray& bytes) {
    Fixture.Append(KLogName, bytes);
    Form.TimerWatchTimer();
    QCoreApplication::processEvents();
  }

  TFormFixture Fixture;
  TFormFollow& Form;

private:
  TFormFollow& Create(const QByteArray& ini) {
    Fixture.WriteIni("[watching words]\nERROR\nWARN\n" + ini);
    return Fixture.Create();
  }
};

constexpr std::uint32_t KError = 0;
constexpr std::uint32_t KWarn = 1;
constexpr std::uint32_t KContext = TListedLine::KContext;
constexpr std::uint32_t KSeparator = TListedLine::KSeparator;

const QByteArray KLog =
    "start\n"
    "ERROR disk full\n"
    "ok\n"
    "WARN slow and ERROR\n"
    "fine again\n"
    "ERROR again";

}  // namespace

class TMatchingPaneTest : public QObject {
  Q_OBJECT

private slots:
  // Rules, with each line in the colour of the first entry it holds and the header counting
  // per entry; inverse; the find text; a line completed by a later poll is judged whole.
  void WhatItLists() {
    TPaneWindow window(KLog);
    QVERIFY(window.Pane().isHidden());
    window.Form.ShowMatchingLines(true);
    using TRows = std::vector<std::pair<std::uint64_t, std::uint32_t>>;
    QCOMPARE(window.Rows(), (TRows{{2, KError}, {4, KError}, {6, KError}}));
    QCOMPARE(window.Pane().Header(), QStringLiteral("3 matching lines, ERROR: 3, WARN: 1"));
    QCOMPARE(window.Form.Matching().Rows().Spoken(0), QStringLiteral("2, ERROR disk full"));
    QCOMPARE(window.List().accessibleName(), QStringLiteral("matching lines"));

    window.Pane().findChild<QCheckBox*>(QStringLiteral("MatchingInverse"))->setChecked(true);
    QCOMPARE(window.Rows(),
             (TRows{{1, TListedLine::KNone}, {3, TListedLine::KNone}, {5, TListedLine::KNone}}));
    window.Pane().findChild<QCheckBox*>(QStringLiteral("MatchingInverse"))->setChecked(false);

    window.Pane().findChild<QComboBox*>(QStringLiteral("MatchingChoice"))->setCurrentIndex(1);
    QCOMPARE(window.Pane().Header(), QString::fromUtf8(KMatchingNothingMessage));
    window.Form.MenuFindClick();
    window.Form.FindBar().findChild<QLineEdit*>(QStringLiteral("FindText"))->setText("again");
    QCOMPARE(window.Rows(), (TRows{{5, TListedLine::KFindText}, {6, TListedLine::KFindText}}));

    window.Append(" and WARN\nlast WA");
    window.Pane().findChild<QComboBox*>(QStringLiteral("MatchingChoice"))->setCurrentIndex(0);
    QCOMPARE(window.Rows(), (TRows{{2, KError}, {4, KError}, {6, KError}}));
    window.Append("RN\n");
    QCOMPARE(window.Rows(), (TRows{{2, KError}, {4, KError}, {6, KError}, {7, KWarn}}));
    QCOMPARE(window.Pane().Header(), QStringLiteral("4 matching lines, ERROR: 3, WARN: 3"));
  }

  // A file that shrank is read again whole, and the pane lists its lines afresh.
  void AReloadListsAfresh() {
    TPaneWindow window(KLog);
    window.Form.ShowMatchingLines(true);
    QCOMPARE(window.Rows().size(), std::size_t{3});
    window.Fixture.Write(KLogName, "WARN new\nok\n");
    window.Form.TimerWatchTimer();
    using TRows = std::vector<std::pair<std::uint64_t, std::uint32_t>>;
    QCOMPARE(window.Rows(), (TRows{{1, KWarn}}));
    window.Append("ERROR newer\n");
    QCOMPARE(window.Rows(), (TRows{{1, KWarn}, {3, KError}}));
  }

  // Enter on a row selects its line whole in the view, in the middle of the viewport; the
  // view's caret line makes the entry at or before it current.
  void EnterPutsTheViewOnTheLine() {
    QByteArray log;
    for (int i = 1; i <= 300; ++i)
      log += (i % 50 == 0 ? "ERROR " : "line ") + QByteArray::number(i) + "\n";
    TPaneWindow window(log);
    window.Form.ShowMatchingLines(true);
    QVERIFY(QTest::qWaitForWindowExposed(&window.Form));
    window.List().setFocus();
    window.List().SelectRow(1);
    QTest::keyClick(&window.List(), Qt::Key_Return);
    TLogView& view = window.Form.MemoContents();
    QCOMPARE(view.CaretPosition().Line, std::size_t{99});
    QCOMPARE(view.SelectedText(), QStringLiteral("ERROR 100"));
    const std::size_t first = view.FirstVisibleLine();
    QVERIFY(first < 99 && 99 < first + view.VisibleLineCount());
    QVERIFY(99 - first + 1 >= view.VisibleLineCount() / 2);

    view.SelectBytes(170, 0, 1);
    QCOMPARE(window.List().CurrentRow(), std::optional<std::size_t>(2));  // line 150
  }

  // At its end with nothing selected the list follows new rows; scrolled away it keeps its
  // place while they arrive, and follows again once scrolled to the end.
  void FollowsItsEndAndKeepsItsPlace() {
    QByteArray log;
    for (int i = 1; i <= 200; ++i) log += "ERROR " + QByteArray::number(i) + "\n";
    TPaneWindow window(log);
    window.Form.ShowMatchingLines(true);
    QVERIFY(QTest::qWaitForWindowExposed(&window.Form));
    QScrollBar& bar = *window.List().verticalScrollBar();
    bar.setValue(bar.maximum());
    QVERIFY(bar.maximum() > 0);
    window.Append("ERROR 201\nERROR 202\n");
    QCOMPARE(window.List().Rows()->Count(), std::size_t{202});
    QCOMPARE(bar.value(), bar.maximum());
    QVERIFY(window.List().viewport()->rect().contains(window.List().RowRect(201)));

    bar.setValue(10);
    window.Append("ERROR 203\nquiet\nERROR 204\n");
    QCOMPARE(window.List().Rows()->Count(), std::size_t{204});
    QCOMPARE(bar.value(), 10);

    bar.setValue(bar.maximum());
    window.List().SelectRow(203);
    QVERIFY(!window.List().Following());
    window.Append("ERROR 205\n");
    QVERIFY(bar.value() < bar.maximum());
    window.List().ClearSelection();
    bar.setValue(bar.maximum());
    window.Append("ERROR 206\n");
    QCOMPARE(bar.value(), bar.maximum());
  }

  // The saved lines are the file's bytes, line ends as they stand (CR LF, LF, none at the
  // end), with the context lines and "--" between runs; a file that cannot be written is told
  // in an error box.
  void SavesTheListedBytes() {
    TPaneWindow window("one\r\nERROR a\r\ntwo\r\nthree\r\nfour\nfive\nERROR \xe9 b");
    window.Form.ShowMatchingLines(true);
    window.Pane().findChild<QSpinBox*>(QStringLiteral("MatchingContext"))->setValue(1);
    using TRows = std::vector<std::pair<std::uint64_t, std::uint32_t>>;
    QCOMPARE(window.Rows(), (TRows{{1, KContext},
                                   {2, KError},
                                   {3, KContext},
                                   {0, KSeparator},
                                   {6, KContext},
                                   {7, KError}}));
    window.Fixture.SavePath = window.Fixture.Path(QStringLiteral("saved.txt"));
    window.Form.MenuSaveMatchingClick();
    QCOMPARE(window.Fixture.Read(QStringLiteral("saved.txt")),
             QByteArray("one\r\nERROR a\r\ntwo\r\n--\nfive\nERROR \xe9 b"));
    QVERIFY(window.Fixture.Boxes.empty());

    window.Fixture.SavePath = window.Fixture.Path(QStringLiteral("no-such-folder/saved.txt"));
    window.Form.MenuSaveMatchingClick();
    QCOMPARE(window.Fixture.Boxes.size(), std::size_t{1});
    QVERIFY(window.Fixture.Boxes.front().Text.contains(QStringLiteral("no-such-folder")));
  }

  // F6 and Shift+F6 move the focus between the view and the pane's list while it is shown.
  void F6MovesTheFocus() {
    TPaneWindow window(KLog);
    QVERIFY(QTest::qWaitForWindowActive(&window.Form));
    window.Form.MemoContents().setFocus();
    QTest::keyClick(&window.Form, Qt::Key_F6);
    QVERIFY(window.Form.MemoContents().hasFocus());  // no pane: nothing happens
    QTest::keyClick(&window.Form, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!window.Pane().isHidden());
    QTest::keyClick(&window.Form, Qt::Key_F6);
    QVERIFY(window.List().hasFocus());
    QTest::keyClick(&window.Form, Qt::Key_F6, Qt::ShiftModifier);
    QVERIFY(window.Form.MemoContents().hasFocus());
  }

  // Whether the pane is shown and its height are kept in [view] when the user changed them,
  // and only then.
  void SettingsInTheViewSection() {
    {
      TPaneWindow window(KLog);
      window.Form.close();
      QVERIFY(!window.Fixture.ReadIni().contains("MatchingLines"));
    }
    QByteArray ini;
    {
      TPaneWindow window(KLog);
      window.Form.ShowMatchingLines(true);
      QVERIFY(QTest::qWaitForWindowExposed(&window.Form));
      window.Form.close();
      ini = window.Fixture.ReadIni();
      QVERIFY(ini.contains("[view]\nMatchingLines=1\nMatchingLinesHeight="));
    }
    TPaneWindow window(KLog,
                       "[env]\nTop=0\nLeft=0\nHeight=600\nWidth=800\n"
                       "[view]\nMatchingLines=1\nMatchingLinesHeight=150\n");
    QVERIFY(!window.Pane().isHidden());
    QVERIFY(QTest::qWaitForWindowExposed(&window.Form));
    QCOMPARE(window.Pane().height(), 150);
    QCOMPARE(window.Rows().size(), std::size_t{3});
  }
};

}  // namespace quorv

QTEST_MAIN(quorv::TMatchingPaneTest)
#include "matching_pane_test.moc"
