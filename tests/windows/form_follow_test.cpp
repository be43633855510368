#include "windows/form_follow.h"

#include <sys/stat.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "form_fixture.h"
#include "layout/alert_time.h"
#include "windows/log_view.h"
#include "windows/watch_words_form.h"
#include "windows/window_messages.h"

Q_DECLARE_METATYPE(quorv::TGeometry)

namespace quorv {

char* toString(const TGeometry& g) {
  return QTest::toString(QStringLiteral("(top %1, left %2, height %3, width %4)")
                             .arg(g.Top)
                             .arg(g.Left)
                             .arg(g.Height)
                             .arg(g.Width));
}

namespace {

TGeometry OuterOf(const QWidget& window) {
  const QRect r = window.frameGeometry();
  return {r.top(), r.left(), r.height(), r.width()};
}

// Types `name` into the dialog's file-name field and confirms, as a user would; true when the
// dialog accepted it.
bool ConfirmName(QFileDialog& dialog, const QString& name) {
  auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (edit == nullptr) return false;
  edit->setText(name);
  QMetaObject::invokeMethod(&dialog, "accept");
  return dialog.result() == QDialog::Accepted;
}

// Sends a drag of `urls` over `form` and then drops it; gives whether the drag was accepted.
bool DragAndDrop(QWidget& form, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  const QPoint at = form.rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &enter);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &drop);
  return enter.isAccepted();
}

QUrl UrlOf(const QString& path) { return QUrl::fromLocalFile(path); }

}  // namespace

class TFormFollowTest : public QObject {
  Q_OBJECT

private:
  // Follows before.log, two lines.
  static void FollowBefore(TFormFixture& fixture, TFormFollow& form) {
    fixture.Write(QStringLiteral("before.log"), "old 1\r\nold 2\r\n");
    form.DropFiles({fixture.PathBytes(QStringLiteral("before.log"))});
    QCOMPARE(form.MemoContents().ShownLineCount(), std::size_t{3});
  }

  // Follows old.log, one line, with ERROR watched; new.log and the folder "folder" are there.
  static void FollowOldWithWatchWords(TFormFixture& fixture, TFormFollow& form) {
    fixture.Write(QStringLiteral("old.log"), "old\n");
    fixture.Write(QStringLiteral("new.log"), "new 1\nnew 2\n");
    QVERIFY(QDir(fixture.Folder()).mkdir(QStringLiteral("folder")));
    form.DropFiles({fixture.PathBytes(QStringLiteral("old.log"))});
    TLineBuffer words;
    words.Add("ERROR");
    form.Follower().SetWatchList(PhraseList(words));
  }

  static void CheckStillFollowingOld(const TFormFixture& fixture, TFormFollow& form) {
    QCOMPARE(form.windowTitle(), KCaption + fixture.Path(QStringLiteral("old.log")));
    QCOMPARE(form.Follower().FilePath(), fixture.PathBytes(QStringLiteral("old.log")));
    QCOMPARE(form.MemoContents().ShownLineCount(), std::size_t{2});
    QCOMPARE(form.Follower().WatchList().size(), std::size_t{1});
  }

  // Shows the main window from a hand-edited settings file, moves it, closes it by `close` and
  // checks the settings file: the new place, the size as stored, every other byte kept.
  static void CloseAndCheckStored(const std::function<void(TFormFollow&)>& close) {
    TFormFixture fixture;
    fixture.WriteIni("; mine\n[env]\nTop=40\nLeft=50\nHeight=300\nWidth=500\n");
    TFormFollow& form = fixture.Create();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.move(60, 70);
    close(form);
    QVERIFY(!form.isVisible());
    QCOMPARE(fixture.ReadIni(),
             QByteArray("; mine\n[env]\nTop=70\nLeft=60\nHeight=300\nWidth=500\n"));
    QCOMPARE(fixture.Boxes.size(), std::size_t{0});
  }

private slots:
  void StartUpState() {
    TFormFixture fixture;
    TFormFollow& form = fixture.Create();
    QCOMPARE(form.windowTitle(), KCaption);
    QCOMPARE(form.MemoContents().ShownLineCount(), std::size_t{1});
    QVERIFY(!form.TimerWatch().isActive());
    QCOMPARE(form.TimerWatch().interval(), 1000);
    QVERIFY(!form.WatchWordsForm().isVisible());
    QVERIFY(form.WatchWordsForm().Items().empty());
    QVERIFY(form.acceptDrops());
    QCOMPARE(QString::fromStdString(form.IniPath()), fixture.IniPath());
    QCOMPARE(form.Follower().State(), TFollowState::Idle);
    QCOMPARE(fixture.Boxes.size(), std::size_t{0});
    QCOMPARE(form.Boxes().Title(), QStringLiteral("quorv"));
  }

  // File > Open through the real dialog, with before.log followed: an existing file is
  // followed, and no poll runs while the dialog is open.
  void OpenAnExistingFile() {
    TFormFixture fixture;
    TFormFollow& form = fixture.Create();
    FollowBefore(fixture, form);
    fixture.Write(QStringLiteral("README"), "a\nb\nc\n");
    bool filterShown = false;
    bool timerStopped = false;
    fixture.OnDialog = [&](QFileDialog& dialog) {
      filterShown = dialog.nameFilters() == QStringList{QStringLiteral("text files (*.*)")};
      timerStopped = !form.TimerWatch().isActive();
      return ConfirmName(dialog, fixture.Path(QStringLiteral("README")));
    };
    form.MenuOpenClick();
    QVERIFY(filterShown);
    QVERIFY(timerStopped);
    QCOMPARE(form.windowTitle(), KCaption + fixture.Path(QStringLiteral("README")));
    QVERIFY(form.TimerWatch().isActive());
    QCOMPARE(form.Follower().State(), TFollowState::Following);
    QCOMPARE(form.MemoContents().ShownLineCount(), std::size_t{4});
    QCOMPARE(form.MemoContents().CaretPosition().Line, std::size_t{3});
    QCOMPARE(fixture.Boxes.size(), std::size_t{0});
  }

  // A name that does not exist yet is shown and waited for; the earlier text stays meanwhile.
  void OpenANameThatDoesNotExistYet() {
    TFormFixture fixture;
    TFormFollow& form = fixture.Create();
    FollowBefore(fixture, form);
    fixture.OnDialog = [&](QFileDialog& dialog) {
      return ConfirmName(dialog, fixture.Path(QStringLiteral("later.log")));
    };
    form.MenuOpenClick();
    QCOMPARE(form.windowTitle(), KCaption + fixture.Path(QStringLiteral("later.log")));
    QVERIFY(form.TimerWatch().isActive());
    QCOMPARE(form.Follower().State(), TFollowState::Pending);
    QCOMPARE(form.MemoContents().ShownLineCount(), std::size_t{3});
    fixture.Write(QStringLiteral("later.log"), "a\nb\nc\n");
    form.TimerWatchTimer();
    QCOMPARE(form.Follower().State(), TFollowState::Following);
    QCOMPARE(form.MemoContents().ShownLineCount(), std::size_t{4});
    QCOMPARE(fixture.Boxes.size(), std::size_t{0});
  }

  // A cancelled dialog stops following; the view keeps its text.
  void CancelledOpenStopsFollowing() {
    TFormFixture fixture;
    TFormFollow& form = fixture.Create();
    FollowBefore(fixture, form);
    form.MenuOpenClick();
    QCOMPARE(form.Follower().State(), TFollowState::Stopped);
    QCOMPARE(form.MemoContents().ShownLineCount(), std::size_t{3});
    fixture.Append(QStringLiteral("before.log"), "old 3\r\n");
    form.TimerWatchTimer();  // a stray tick after cancel does not start the timer again
    QVERIFY(!form.TimerWatch().isActive());
    QCOMPARE(form.windowTitle(), KCaption + fixture.Path(QStringLiteral("before.log")));
  }

  // The dialog lists every file, names without a dot included, under its one filter.
  void OpenDialogListsEveryFile() {
    TFormFixture fixture;
    fixture.Write(QStringLiteral("README"), "x");
    fixture.Write(QStringLiteral("app.log"), "x");
    QFileDialog dialog;
    SetUpOpenDialog(dialog);
    dialog.setDirectory(fixture.Folder());
    dialog.show();
    auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    QVERIFY(list != nullptr);
    const auto names = [list] {
      QStringList shown;
      for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
        shown << list->model()->index(row, 0, list->rootIndex()).data().toString();
      }
      shown.sort();
      return shown;
    };
    QTRY_COMPARE(names(), (QStringList{QStringLiteral("README"), QStringLiteral("app.log")}));
  }

  // One local file or folder is followed; the watch list stays.
  void DropOneEntry_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("a file") << QStringLiteral("new.log");
    QTest::newRow("a folder") << QStringLiteral("folder");
  }
  void DropOneEntry() {
    QFETCH(QString, name);
    TFormFixture fixture;
    TFormFollow& form = fixture.Create();
    FollowOldWithWatchWords(fixture, form);
    QVERIFY(DragAndDrop(form, {UrlOf(fixture.Path(name))}));
    QCOMPARE(form.windowTitle(), KCaption + fixture.Path(name));
    QCOMPARE(form.Follower().FilePath(), fixture.PathBytes(name));
    QVERIFY(form.TimerWatch().isActive());
    QCOMPARE(form.Follower().WatchList().size(), std::size_t{1});
    QCOMPARE(fixture.Boxes.size(), std::size_t{0});
  }

  // Two files dropped at once are refused with a message and change nothing.
  void DropTwoFilesIsRefused() {
    TFormFixture fixture;
    TFormFollow& form = fixture.Create();
    FollowOldWithWatchWords(fixture, form);
    QVERIFY(DragAndDrop(form, {UrlOf(fixture.Path(QStringLiteral("new.log"))),
                               UrlOf(fixture.Path(QStringLiteral("old.log")))}));
    QCOMPARE(fixture.Boxes.size(), std::size_t{1});
    QCOMPARE(fixture.Boxes.front().Text, QString::fromUtf8(KOnlyOneFileMessage));
    QCOMPARE(fixture.Boxes.front().Kind, TBoxKind::Message);
    QCOMPARE(fixture.Boxes.front().Title, QStringLiteral("quorv"));
    CheckStillFollowingOld(fixture, form);
  }

  // What is not a local file is not accepted at all.
  void DropOfAWebLinkIsNotAccepted_data() {
    QTest::addColumn<QList<QUrl>>("urls");
    const QUrl link(QStringLiteral("http://example.org/x.log"));
    QTest::newRow("web link") << QList<QUrl>{link};
    QTest::newRow("file and web link")
        << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/a")), link};
  }
  void DropOfAWebLinkIsNotAccepted() {
    QFETCH(QList<QUrl>, urls);
    TFormFixture fixture;
    TFormFollow& form = fixture.Create();
    FollowOldWithWatchWords(fixture, form);
    QVERIFY(!DragAndDrop(form, urls));
    QCOMPARE(fixture.Boxes.size(), std::size_t{0});
    CheckStillFollowingOld(fixture, form);
  }

  // The road of one appended line: the poll reads it, the alert comes up with the time in its
  // label, and the view shows the line with the caret at the end.
  void AppendedLineRaisesTheAlert() {
    TFormFixture fixture;
    TFormFollow& form = fixture.Create();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    fixture.Write(QStringLiteral("app.log"), "start\r\n");
    fixture.WriteIni("[watching words]\r\nERROR\r\n");
    form.MenuWatchStringsClick();
    TWatchWordsForm& alert = form.WatchWordsForm();
    alert.MenuLoadIniClick();
    alert.ButtonSetClick();
    QVERIFY(!alert.isVisible());
    alert.move(300, 200);
    form.DropFiles({fixture.PathBytes(QStringLiteral("app.log"))});

    fixture.Append(QStringLiteral("app.log"), "12:00 ERROR disk full\r\n");
    form.TimerWatchTimer();

    QVERIFY(alert.isVisible());
    QVERIFY(alert.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(alert.pos(), QPoint(300, 200));
    QCOMPARE(alert.Information(), AlertTimeText(fixture.Now, QLocale()));
    QTRY_VERIFY(alert.isActiveWindow());
    QCOMPARE(form.MemoContents().ShownLineCount(), std::size_t{3});
    QCOMPARE(form.MemoContents().CaretPosition(), (TTextPosition{2, 0}));
    QCOMPARE(fixture.Boxes.size(), std::size_t{0});
  }

  // The alert of a window never placed by the menu comes up at the design position.
  void FirstAlertAtTheDesignPosition() {
    TFormFixture fixture;
    TFormFollow& form = fixture.Create();
    form.RaiseAlert(TAlert{});
    QCOMPARE(form.WatchWordsForm().pos(), KWatchWordsDesignPosition);
    QVERIFY(form.WatchWordsForm().isVisible());
  }

  // An alert on a visible, minimized watch-words window brings it back where it stood.
  void AlertRestoresAMinimizedWindow() {
    TFormFixture fixture;
    TFormFollow& form = fixture.Create();
    TWatchWordsForm& alert = form.WatchWordsForm();
    form.MenuWatchStringsClick();
    QVERIFY(QTest::qWaitForWindowExposed(&alert));
    alert.move(400, 300);
    alert.showMinimized();
    QTRY_VERIFY(alert.isMinimized());
    form.RaiseAlert(TAlert{});
    QVERIFY(!alert.isMinimized());
    QVERIFY(alert.isVisible());
    QVERIFY(alert.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(alert.pos(), QPoint(400, 300));
    QCOMPARE(alert.Information(), AlertTimeText(fixture.Now, QLocale()));
  }

  // The stored geometry with its defaults and screen checks.
  void GeometryAtStart_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<TGeometry>("outer");
    QTest::newRow("empty settings file") << QByteArray() << TGeometry{0, 0, 173, 429};
    QTest::newRow("stored values")
        << QByteArray("[env]\nTop=40\nLeft=-300\nHeight=300\nWidth=500\n")
        << TGeometry{40, -300, 300, 500};
    QTest::newRow("left edge off the right of the screen")
        << QByteArray("[env]\nTop=900\nLeft=1271\nHeight=300\nWidth=500\n")
        << TGeometry{10, 10, 300, 500};
  }
  void GeometryAtStart() {
    QFETCH(QByteArray, ini);
    QFETCH(TGeometry, outer);
    TFormFixture fixture;
    fixture.WriteIni(ini);
    TFormFollow& form = fixture.Create();
    QCOMPARE(OuterOf(form), outer);
    QCOMPARE(form.windowTitle(), KCaption);
    QCOMPARE(fixture.Boxes.size(), std::size_t{0});
  }

  // A value that does not convert is reported; the values after it keep their design values,
  // and the caption and drops still work.
  void BadGeometryValueIsReported() {
    TFormFixture fixture;
    fixture.WriteIni("[env]\nTop=40\nLeft=abc\nHeight=300\nWidth=500\n");
    TFormFollow& form = fixture.Create();
    QCOMPARE(OuterOf(form), (TGeometry{40, 688, 174, 479}));
    QCOMPARE(form.windowTitle(), KCaption);
    QVERIFY(form.acceptDrops());
    QCOMPARE(fixture.Boxes.size(), std::size_t{1});
    QCOMPARE(fixture.Boxes.front().Kind, TBoxKind::Error);
    QCOMPARE(fixture.Boxes.front().Text, QStringLiteral("'abc' は整数ではありません."));
  }

  // Closing writes the outer rectangle, for a minimized window its last normal one (a maximized
  // window is checked under a window manager: the offscreen platform does not maximize).
  // File > Exit closes like the close box.
  void CloseWritesTheGeometry() {
    CloseAndCheckStored([](TFormFollow& form) { QVERIFY(form.close()); });
  }
  void CloseWhileMinimizedWritesTheNormalGeometry() {
    CloseAndCheckStored([](TFormFollow& form) {
      form.showMinimized();
      QTRY_VERIFY(form.isMinimized());
      QVERIFY(form.close());
    });
  }
  void ExitWritesTheGeometry() {
    CloseAndCheckStored(
        [](TFormFollow& form) { form.findChild<QAction*>(QStringLiteral("Exit1"))->trigger(); });
  }

  // A settings file that cannot be written is reported, and the window closes all the same.
  void FailedWriteStillCloses() {
    TFormFixture fixture;
    // Not beside the executable, where a folder holds the name, nor in the user's folder,
    // where a file stands in the way.
    QVERIFY(QDir(fixture.Folder()).mkdir(QStringLiteral("quorv.ini")));
    fixture.Write(QStringLiteral("config"), "not a folder");
    TFormFollow& form = fixture.Create();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.close());
    QVERIFY(!form.isVisible());
    QCOMPARE(fixture.Boxes.size(), std::size_t{1});
    QCOMPARE(fixture.Boxes.front().Kind, TBoxKind::Error);
    QCOMPARE(fixture.Boxes.front().Text,
             fixture.UserIniPath() + QStringLiteral(" に書き込めません."));
  }

  // A settings file beside the executable that the user may not write is read until the
  // user's own file exists: the geometry and the phrases come from it, and the first close
  // writes the user's file from its bytes with the new geometry.
  void SharedDefaultIsReadThenCopied() {
    TFormFixture fixture;
    const QByteArray shared =
        "; site default\n[env]\nTop=40\nLeft=50\nHeight=300\nWidth=500\n[watching words]\nERROR\n";
    fixture.WriteIni(shared);
    fixture.Locate = [&fixture](std::string_view) {
      return TSettingsLocation{fixture.PathBytes(QStringLiteral("config/quorv/quorv.ini")),
                               fixture.PathBytes(QStringLiteral("quorv.ini"))};
    };
    TFormFollow& form = fixture.Create();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(StoredGeometry(form), (TGeometry{40, 50, 300, 500}));
    form.MenuWatchStringsClick();
    form.WatchWordsForm().MenuLoadIniClick();
    QCOMPARE(form.WatchWordsForm().Items().size(), std::size_t{1});
    form.resize(form.width() + 100, form.height());
    QVERIFY(form.close());
    QCOMPARE(fixture.Boxes.size(), std::size_t{0});
    QCOMPARE(fixture.Read(QStringLiteral("config/quorv/quorv.ini")),
             QByteArray("; site default\n[env]\nTop=40\nLeft=50\nHeight=300\nWidth=600\n"
                        "[watching words]\nERROR\n"));
    QCOMPARE(fixture.ReadIni(), shared);
    struct stat folder {};
    QCOMPARE(::stat(QFile::encodeName(fixture.Path(QStringLiteral("config"))).constData(), &folder),
             0);
    QCOMPARE(folder.st_mode & 0777, 0700u);
  }

  // A poll that comes due while a box is open waits: a failing poll never opens a second box
  // inside the first, and the poll after the box runs normally.
  void PollWaitsWhileABoxIsOpen() {
    TFormFixture fixture;
    TFormFollow& form = fixture.Create();
    const std::string path = fixture.PathBytes(QStringLiteral("pipe"));
    form.DropFiles({path});
    QCOMPARE(form.Follower().State(), TFollowState::Pending);
    // A FIFO exists but cannot be read as a file: each load of it fails with the message.
    QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
    int nestedPolls = 0;
    fixture.OnBox = [&](const TBox&) {
      ++nestedPolls;
      form.TimerWatchTimer();  // what the timer does while the box waits for OK
    };
    form.TimerWatchTimer();
    QCOMPARE(nestedPolls, 1);
    QCOMPARE(fixture.Boxes.size(), std::size_t{1});
    QCOMPARE(fixture.Boxes.front().Text, QStringLiteral("I do not know file."));
    QCOMPARE(fixture.Boxes.front().Kind, TBoxKind::Message);
    QVERIFY(!form.Boxes().Open());
  }

  // The file system tells the window of a change at once, and the follower looks; a change told
  // while a box is open waits for it, like a poll.
  void ChangeToldLooksAtOnceButWaitsWhileABoxIsOpen() {
    TFormFixture fixture;
    TFormFollow& form = fixture.Create();
    fixture.Write(QStringLiteral("app.log"), "a\n");
    form.DropFiles({fixture.PathBytes(QStringLiteral("app.log"))});
    QVERIFY(form.Follower().Notified());
    std::size_t linesInBox = 0;
    fixture.OnBox = [&](const TBox&) {
      fixture.Append(QStringLiteral("app.log"), "b\n");
      // Time for the change to be told: a look now would show the line inside the box.
      QTest::qWait(200);
      linesInBox = form.Follower().Lines().Count();
    };
    const std::string other = fixture.PathBytes(QStringLiteral("other.log"));
    form.DropFiles({other, other});  // more than one file: a box
    QCOMPARE(linesInBox, std::size_t{1});
    QTRY_COMPARE(form.Follower().Lines().Count(), std::size_t{2});
  }
};

}  // namespace quorv

QTEST_MAIN(quorv::TFormFollowTest)
#include "form_follow_test.moc"
