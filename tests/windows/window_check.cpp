// Both windows and the follower together, driven as a user would drive them, without Qt Test
// (the Windows build of Qt has none), so that the same check runs on Linux and under Wine:
//   window_check -platform offscreen
// A log with a Japanese name is chosen in the open dialog and another one dropped; the phrases
// of quorv.ini are loaded and set; an appended line shows and raises the alert; closing the main
// window writes its geometry into quorv.ini beside the executable. Exits with 1 and names each
// wrong result on the error output, else prints PASS.

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QUrl>

#include <cstdio>
#include <string>
#include <vector>

#include "layout/alert_time.h"
#include "quorv/version.h"
#include "temp_dir.h"
#include "windows/form_follow.h"
#include "windows/local_path.h"
#include "windows/log_view.h"
#include "windows/watch_words_form.h"
#include "windows/window_messages.h"

namespace quorv {
namespace {

#ifdef _WIN32
constexpr char KProgramFile[] = "quorv.exe";
#else
constexpr char KProgramFile[] = "quorv";
#endif

int Failures = 0;

void Expect(bool good, const char* what) {
  if (good) return;
  std::fprintf(stderr, "FAIL: %s\n", what);
  ++Failures;
}

void ExpectText(const QString& actual, const QString& expected, const char* what) {
  if (actual == expected) return;
  std::fprintf(stderr, "FAIL: %s\n  actual:   %s\n  expected: %s\n", what,
               actual.toUtf8().constData(), expected.toUtf8().constData());
  ++Failures;
}

bool Write(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode) {
  QFile file(path);
  return file.open(mode) && file.write(bytes) == bytes.size();
}

QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString ShownText(TLogView& view) {
  view.SelectAll();
  return view.SelectedText();
}

// Runs the event loop until `done` holds (loads and reads run on a worker whose news arrives
// through the loop), for ten seconds at most; gives whether it came to hold.
template <class TDone>
bool Await(TDone done) {
  QDeadlineTimer deadline(10000);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}

// Confirms `name` in the open dialog as a user typing it would.
bool ConfirmName(QFileDialog& dialog, const QString& name) {
  auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (edit == nullptr) return false;
  edit->setText(name);
  QMetaObject::invokeMethod(&dialog, "accept");
  return dialog.result() == QDialog::Accepted;
}

// Drags `path` over `window` and drops it there; gives whether the drop was taken.
bool Drop(QWidget& window, const QString& path) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  const QPoint at = window.rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);
  return enter.isAccepted() && drop.isAccepted();
}

void Run() {
  // First, so that it is removed after the windows have let go of their files.
  const TTempDir folder;
  const QDir dir(QString::fromStdString(folder.Path()));
  const QString ini = dir.filePath(QStringLiteral("quorv.ini"));
  const QString chosen = dir.filePath(QStringLiteral("ログ 1.log"));
  const QString dropped = dir.filePath(QStringLiteral("dropped.log"));
  Expect(Write(ini,
               "[env]\r\nTop=100\r\nLeft=120\r\nHeight=300\r\nWidth=600\r\n"
               "[watching words]\r\nERROR\r\n",
               QIODevice::WriteOnly),
         "quorv.ini written");
  Expect(Write(chosen, "first\r\n", QIODevice::WriteOnly), "the chosen log written");
  Expect(Write(dropped, "dropped\n", QIODevice::WriteOnly), "the dropped log written");

  std::vector<TBox> boxes;
  const QDateTime now(QDate(2026, 12, 14), QTime(13, 2, 3));
  TFormFollowSeams seams;
  seams.ExecutablePath = CorePath(dir.filePath(QString::fromLatin1(KProgramFile)));
  seams.RunOpenDialog = [&](QFileDialog& dialog) { return ConfirmName(dialog, chosen); };
  seams.ShowBox = [&](QWidget*, const TBox& box) { boxes.push_back(box); };
  seams.Screens = [] { return TScreens{QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 800)}; };
  seams.Now = [&] { return now; };
  TFormFollow form(std::move(seams));
  form.show();
  Expect(form.IniPath() == CorePath(ini), "the settings file beside the executable");
  Expect(form.pos() == QPoint(120, 100), "the stored position applied");

  form.MenuOpenClick();
  Await([&] { return form.Follower().State() == TFollowState::Following; });
  const QString prefix = QString::fromUtf8(KCaptionMessage).arg(QLatin1String(KVersion));
  ExpectText(form.windowTitle(), prefix + QDir::toNativeSeparators(chosen),
             "the caption names the chosen file");
  Expect(form.Follower().State() == TFollowState::Following, "the chosen file followed");
  ExpectText(ShownText(form.MemoContents()), QStringLiteral("first\n"), "the chosen file shown");

  form.MenuWatchStringsClick();
  TWatchWordsForm& words = form.WatchWordsForm();
  words.MenuLoadIniClick();
  Expect(words.Items().size() == 1 && words.Items()[0].Match == "ERROR", "the phrase loaded");
  words.ButtonSetClick();
  Expect(!words.isVisible(), "Set! hides the watch-words window");

  Expect(Write(chosen, "12:00 ERROR disk full\r\n", QIODevice::Append), "a line appended");
  form.TimerWatchTimer();
  Await([&] { return words.isVisible(); });
  ExpectText(ShownText(form.MemoContents()), QStringLiteral("first\n12:00 ERROR disk full\n"),
             "the appended line shown");
  Expect(words.isVisible(), "the alert shown");
  Expect(words.windowFlags().testFlag(Qt::WindowStaysOnTopHint), "the alert stays on top");
  ExpectText(words.Information(), AlertTimeText(now, QLocale()), "the alert's time");

  Expect(Drop(form, dropped), "the drop taken");
  Await([&] { return ShownText(form.MemoContents()) == QStringLiteral("dropped\n"); });
  ExpectText(form.windowTitle(), prefix + QDir::toNativeSeparators(dropped),
             "the caption names the dropped file");
  ExpectText(ShownText(form.MemoContents()), QStringLiteral("dropped\n"), "the dropped file shown");

  form.move(50, 60);
  form.close();
  Expect(boxes.empty(), "no message box");
  ExpectText(QString::fromUtf8(Read(ini)),
             QStringLiteral("[env]\r\nTop=60\r\nLeft=50\r\nHeight=300\r\nWidth=600\r\n"
                            "[watching words]\r\nERROR\r\n"),
             "the geometry written into quorv.ini, the rest kept");
  Expect(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() == 3,
         "no file left beside quorv.ini and the logs");
}

}  // namespace
}  // namespace quorv

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  quorv::Run();
  if (quorv::Failures > 0) return 1;
  std::puts("PASS");
  return 0;
}
