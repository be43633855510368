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
#include "windows/alert_time.h"
#include "windows/log_view.h"
#include "windows/watch_words_form.h"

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

const QString KPrefix = QString::fromLatin1(KCaptionPrefix);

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

private slots:
  void StartUpState() {
    TFormFixture fixture;
    TFormFollow& form = fixture.Create();
    QCOMPARE(form.windowTitle(), KPrefix);
    QCOMPARE(form.MemoContents().ShownLineCount(), std::size_t{1});
    QVERIFY(!form.TimerWatch().isActive());
    QCOMPARE(form.TimerWatch().interval(), 1000);
    QVERIFY(!form.WatchWordsForm().isVisible());
    QVERIFY(form.WatchWordsForm().Items().Empty());
    QVERIFY(form.acceptDrops());
    QCOMPARE(QString::fromStdString(form.IniPath()), fixture.IniPath());
    QCOMPARE(form.Follower().State(), TFollowState::Idle);
    QCOMPARE(fixture.Boxes.size(), std::size_t{0});
    QCOMPARE(form.Boxes().Title(), QStringLiteral("quorv"));
  }

  // File > Open through the real dialog: an existing file is followed, a name that does not
  // exist is waited for, a cancelled dialog stops following while the view keeps its text.
  void OpenThroughTheDialog_data() {
    QTest::addColumn<QString>("choice");  // the name typed, or empty to cancel
    QTest::addColumn<bool>("exists");
    QTest::newRow("existing file without a dot") << QStringLiteral("README") << true;
    QTest::newRow("name that does not exist yet") << QStringLiteral("later.log") << false;
    QTest::newRow("cancelled") << QString() << false;
  }
  void OpenThroughTheDialog() {
    QFETCH(QString, choice);
    QFETCH(bool, exists);
    TFormFixture fixture;
    TFormFollow& form = fixture.Create();
    const QString before = fixture.Path(QStringLiteral("before.log"));
    QVERIFY(fixture.Write(before, "old 1\r\nold 2\r\n"));
    form.DropFiles({QFile::encodeName(before).toStdString()});
    QCOMPARE(form.MemoContents().ShownLineCount(), std::size_t{3});
    if (exists) QVERIFY(fixture.Write(fixture.Path(choice), "a\nb\nc\n"));

    bool filterShown = false;
    bool timerStopped = false;
    fixture.OnDialog = [&](QFileDialog& dialog) {
      filterShown = dialog.nameFilters() == QStringList{QStringLiteral("text files (*.*)")};
      timerStopped = !form.TimerWatch().isActive();
      return !choice.isEmpty() && ConfirmName(dialog, fixture.Path(choice));
    };
    form.MenuOpenClick();
    QVERIFY(filterShown);
    QVERIFY(timerStopped);  // no poll while the dialog is open

    if (choice.isEmpty()) {
      QCOMPARE(form.Follower().State(), TFollowState::Stopped);
      QCOMPARE(form.MemoContents().ShownLineCount(), std::size_t{3});
      QVERIFY(fixture.Append(before, "old 3\r\n"));
      form.TimerWatchTimer();  // a stray tick after cancel changes nothing
      QVERIFY(!form.TimerWatch().isActive());
      return;
    }
    QCOMPARE(form.windowTitle(), KPrefix + fixture.Path(choice));
    QVERIFY(form.TimerWatch().isActive());
    if (!exists) {
      QCOMPARE(form.Follower().State(), TFollowState::Pending);
      QCOMPARE(form.MemoContents().ShownLineCount(), std::size_t{3});  // earlier text stays
      QVERIFY(fixture.Write(fixture.Path(choice), "a\nb\nc\n"));
      form.TimerWatchTimer();
    }
    QCOMPARE(form.Follower().State(), TFollowState::Following);
    QCOMPARE(form.MemoContents().ShownLineCount(), std::size_t{4});
    QCOMPARE(form.MemoContents().CaretPosition().Line, std::size_t{3});
    QCOMPARE(fixture.Boxes.size(), std::size_t{0});
  }

  // The dialog lists every file, names without a dot included, under its one filter.
  void OpenDialogListsEveryFile() {
    TFormFixture fixture;
    QVERIFY(fixture.Write(fixture.Path(QStringLiteral("README")), "x"));
    QVERIFY(fixture.Write(fixture.Path(QStringLiteral("app.log")), "x"));
    QFileDialog dialog;
    SetUpOpenDialog(dialog);
    dialog.setDirectory(fixture.Path(QString()));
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

  // One local file or folder is followed; two or more are refused with a message and change
  // nothing; what is not a local file is not accepted at all.
  void Drops_data() {
    QTest::addColumn<QStringList>("names");  // in the fixture folder; "http:" marks a web link
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("caption");  // file name shown after the prefix; "-": unchanged
    QTest::addColumn<int>("boxes");
    QTest::newRow("one file") << QStringList{QStringLiteral("new.log")} << true
                              << QStringLiteral("new.log") << 0;
    QTest::newRow("a folder") << QStringList{QStringLiteral("folder")} << true
                              << QStringLiteral("folder") << 0;
    QTest::newRow("two files") << QStringList{QStringLiteral("new.log"), QStringLiteral("old.log")}
                               << true << QStringLiteral("-") << 1;
    QTest::newRow("web link") << QStringList{QStringLiteral("http:")} << false
                              << QStringLiteral("-") << 0;
    QTest::newRow("file and web link")
        << QStringList{QStringLiteral("new.log"), QStringLiteral("http:")} << false
        << QStringLiteral("-") << 0;
  }
  void Drops() {
    QFETCH(QStringList, names);
    QFETCH(bool, accepted);
    QFETCH(QString, caption);
    QFETCH(int, boxes);
    TFormFixture fixture;
    TFormFollow& form = fixture.Create();
    QVERIFY(fixture.Write(fixture.Path(QStringLiteral("old.log")), "old\n"));
    QVERIFY(fixture.Write(fixture.Path(QStringLiteral("new.log")), "new 1\nnew 2\n"));
    QVERIFY(QDir(fixture.Path(QString())).mkdir(QStringLiteral("folder")));
    form.DropFiles({fixture.PathBytes(QStringLiteral("old.log"))});
    TLineBuffer words;
    words.Add("ERROR");
    form.Follower().SetWatchWords(words);
    const QString oldCaption = form.windowTitle();

    QList<QUrl> urls;
    for (const QString& name : names) {
      urls << (name == QStringLiteral("http:") ? QUrl(QStringLiteral("http://example.org/x.log"))
                                               : UrlOf(fixture.Path(name)));
    }
    QCOMPARE(DragAndDrop(form, urls), accepted);

    QCOMPARE(static_cast<int>(fixture.Boxes.size()), boxes);
    if (boxes > 0) {
      QCOMPARE(fixture.Boxes.front().Text, QStringLiteral("I permit only one file dropped."));
      QCOMPARE(fixture.Boxes.front().Kind, TBoxKind::Message);
      QCOMPARE(fixture.Boxes.front().Title, QStringLiteral("quorv"));
    }
    if (caption == QStringLiteral("-")) {
      QCOMPARE(form.windowTitle(), oldCaption);
      QCOMPARE(form.Follower().FilePath(), fixture.PathBytes(QStringLiteral("old.log")));
      QCOMPARE(form.MemoContents().ShownLineCount(), std::size_t{2});
    } else {
      QCOMPARE(form.windowTitle(), KPrefix + fixture.Path(caption));
      QVERIFY(form.TimerWatch().isActive());
    }
    QCOMPARE(form.Follower().WatchWords().Count(), std::size_t{1});  // drops keep the watch list
  }

  // The road of one appended line: the poll reads it, the alert comes up with the time in its
  // label, and the view shows the line with the caret at the end.
  void AppendedLineRaisesTheAlert() {
    TFormFixture fixture;
    TFormFollow& form = fixture.Create();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QString log = fixture.Path(QStringLiteral("app.log"));
    QVERIFY(fixture.Write(log, "start\r\n"));
    QVERIFY(fixture.Write(fixture.IniPath(), "[watching words]\r\nERROR\r\n"));
    form.MenuWatchStringsClick();
    TWatchWordsForm& alert = form.WatchWordsForm();
    alert.MenuLoadIniClick();
    alert.ButtonSetClick();
    QVERIFY(!alert.isVisible());
    alert.move(300, 200);
    form.DropFiles({QFile::encodeName(log).toStdString()});

    QVERIFY(fixture.Append(log, "12:00 ERROR disk full\r\n"));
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

  // The stored geometry with its defaults and screen checks; a value that does not convert is
  // reported, and the caption and drops still work.
  void GeometryAtStart_data() {
    QTest::addColumn<QByteArray>("ini");  // empty: no settings file
    QTest::addColumn<TGeometry>("outer");
    QTest::addColumn<QString>("error");
    QTest::newRow("no settings file") << QByteArray() << TGeometry{0, 0, 173, 429} << QString();
    QTest::newRow("stored values")
        << QByteArray("[env]\nTop=40\nLeft=-300\nHeight=300\nWidth=500\n")
        << TGeometry{40, -300, 300, 500} << QString();
    QTest::newRow("left edge off the right of the screen")
        << QByteArray("[env]\nTop=900\nLeft=1271\nHeight=300\nWidth=500\n")
        << TGeometry{10, 10, 300, 500} << QString();
    QTest::newRow("bad value") << QByteArray("[env]\nTop=40\nLeft=abc\nHeight=300\nWidth=500\n")
                               << TGeometry{40, 688, 174, 479}
                               << QStringLiteral("'abc' は整数ではありません.");
  }
  void GeometryAtStart() {
    QFETCH(QByteArray, ini);
    QFETCH(TGeometry, outer);
    QFETCH(QString, error);
    TFormFixture fixture;
    if (!ini.isEmpty()) QVERIFY(fixture.Write(fixture.IniPath(), ini));
    TFormFollow& form = fixture.Create();
    QCOMPARE(OuterOf(form), outer);
    QCOMPARE(form.windowTitle(), KPrefix);
    QVERIFY(form.acceptDrops());
    if (error.isEmpty()) {
      QCOMPARE(fixture.Boxes.size(), std::size_t{0});
    } else {
      QCOMPARE(fixture.Boxes.size(), std::size_t{1});
      QCOMPARE(fixture.Boxes.front().Kind, TBoxKind::Error);
      QCOMPARE(fixture.Boxes.front().Text, error);
    }
  }

  // Closing writes the outer rectangle, for a minimized window its last normal one (a maximized
  // window is checked under a window manager: the offscreen platform does not maximize).
  // File > Exit closes like the close box.
  void CloseWritesTheGeometry_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("normal") << QStringLiteral("normal");
    QTest::newRow("minimized") << QStringLiteral("minimized");
    QTest::newRow("File > Exit") << QStringLiteral("exit");
  }
  void CloseWritesTheGeometry() {
    QFETCH(QString, how);
    TFormFixture fixture;
    QVERIFY(fixture.Write(fixture.IniPath(),
                          "; mine\n[env]\nTop=40\nLeft=50\nHeight=300\nWidth=500\n"));
    TFormFollow& form = fixture.Create();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const TGeometry expected{40, 50, 300, 500};
    if (how == QStringLiteral("minimized")) {
      form.showMinimized();
      QTRY_VERIFY(form.isMinimized());
    }
    if (how == QStringLiteral("exit")) {
      form.findChild<QAction*>(QStringLiteral("Exit1"))->trigger();
    } else {
      QVERIFY(form.close());
    }
    QVERIFY(!form.isVisible());
    QCOMPARE(fixture.Read(fixture.IniPath()),
             QByteArray("; mine\n[env]\nTop=") + QByteArray::number(expected.Top) +
                 "\nLeft=" + QByteArray::number(expected.Left) +
                 "\nHeight=" + QByteArray::number(expected.Height) +
                 "\nWidth=" + QByteArray::number(expected.Width) + "\n");
    QCOMPARE(fixture.Boxes.size(), std::size_t{0});
  }

  // A settings file that cannot be written is reported, and the window closes all the same.
  void FailedWriteStillCloses() {
    TFormFixture fixture;
    // Not beside the executable, where a folder holds the name, nor in the user's folder,
    // where a file stands in the way.
    QVERIFY(QDir(fixture.Path(QString())).mkdir(QStringLiteral("quorv.ini")));
    QVERIFY(fixture.Write(fixture.Path(QStringLiteral("config")), "not a folder"));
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
    QVERIFY(fixture.Write(fixture.IniPath(), shared));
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
    QCOMPARE(form.WatchWordsForm().Items().Count(), std::size_t{1});
    form.resize(form.width() + 100, form.height());
    QVERIFY(form.close());
    QCOMPARE(fixture.Boxes.size(), std::size_t{0});
    QCOMPARE(fixture.Read(fixture.UserIniPath()),
             QByteArray("; site default\n[env]\nTop=40\nLeft=50\nHeight=300\nWidth=600\n"
                        "[watching words]\nERROR\n"));
    QCOMPARE(fixture.Read(fixture.IniPath()), shared);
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
    const QString path = fixture.Path(QStringLiteral("pipe"));
    form.DropFiles({QFile::encodeName(path).toStdString()});
    QCOMPARE(form.Follower().State(), TFollowState::Pending);
    // A FIFO exists but cannot be read as a file: each load of it fails with the message.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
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
};

}  // namespace quorv

QTEST_MAIN(quorv::TFormFollowTest)
#include "form_follow_test.moc"
