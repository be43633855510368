// The main window with its real worker thread: a load runs away from the window's thread, its
// progress shows in the status line, and its lines arrive through the window's event loop.
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <string>

#include "form_fixture.h"
#include "windows/log_view.h"
#include "windows/status_line.h"
#include "windows/window_messages.h"

namespace quorv {

class TFormFollowLoadTest : public QObject {
  Q_OBJECT

private slots:
  void LoadRunsOnTheWorkerAndShowsProgress() {
    TFormFixture fixture;
    fixture.RealWorker = true;
    TFormFollow& form = fixture.Create();
    std::string text;
    for (int i = 0; text.size() < (std::size_t{24} << 20); ++i) {
      text += "line " + std::to_string(i) + " of a log long enough to take several reads\n";
    }
    fixture.Write(QStringLiteral("big.log"), QByteArray::fromStdString(text));
    const TStatusLine& status = *form.findChild<TStatusLine*>();
    bool progressShown = false;
    QTimer look;  // looks between the events that bring the load's news
    connect(&look, &QTimer::timeout, this, [&] {
      if (status.Texts().State.startsWith(QStringLiteral("Loading"))) progressShown = true;
    });
    look.start(0);

    form.Follower().OpenFile(fixture.PathBytes(QStringLiteral("big.log")));
    QCOMPARE(form.Follower().State(), TFollowState::Loading);  // the call did not wait
    QTRY_COMPARE_WITH_TIMEOUT(form.Follower().State(), TFollowState::Following, 30000);
    QVERIFY(progressShown);
    QCOMPARE(status.Texts().State, QString::fromUtf8(KFollowingMessage));
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    QCOMPARE(form.MemoContents().ShownLineCount(), lines + 1);
  }
};

}  // namespace quorv

QTEST_MAIN(quorv::TFormFollowLoadTest)
#include "form_follow_load_test.moc"
