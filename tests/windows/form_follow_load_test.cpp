// The main window with its real worker thread: a load runs away from the window's thread, its
// progress shows in the status bar, and its lines arrive through the window's event loop.
#include <QStatusBar>
#include <QTest>

#include <fstream>

#include "form_fixture.h"
#include "windows/log_view.h"

namespace quorv {

class TFormFollowLoadTest : public QObject {
  Q_OBJECT

private slots:
  void LoadRunsOnTheWorkerAndShowsProgress() {
    TFormFixture fixture;
    fixture.RealWorker = true;
    TFormFollow& form = fixture.Create();
    const QString path = fixture.Path(QStringLiteral("big.log"));
    std::string text;
    for (int i = 0; text.size() < (std::size_t{24} << 20); ++i) {
      text += "line " + std::to_string(i) + " of a log long enough to take several reads\n";
    }
    std::ofstream(QFile::encodeName(path).toStdString(), std::ios::binary) << text;
    bool progressShown = false;
    connect(form.statusBar(), &QStatusBar::messageChanged, this, [&](const QString& message) {
      if (message.startsWith(QStringLiteral("Loading"))) progressShown = true;
    });

    form.Follower().OpenFile(QFile::encodeName(path).toStdString());
    QCOMPARE(form.Follower().State(), TFollowState::Loading);  // the call did not wait
    QTRY_COMPARE_WITH_TIMEOUT(form.Follower().State(), TFollowState::Following, 30000);
    QVERIFY(progressShown);
    QVERIFY(!form.statusBar()->isVisible());
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    QCOMPARE(form.MemoContents().ShownLineCount(), lines + 1);
  }
};

}  // namespace quorv

QTEST_MAIN(quorv::TFormFollowLoadTest)
#include "form_follow_load_test.moc"
