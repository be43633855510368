// Measures the main window with a big log, offscreen, one measurement a run, and prints
// `key value` lines that tools/bench.sh sets against standard tools run in the same script.
//
//   window_bench open FILE      File > Open of FILE until its last line is painted: seconds;
//                               the largest gap of a 10 ms timer on the window's thread
//                               meanwhile; peak resident bytes
//   window_bench poll FILE MORE follows FILE, appends the file MORE to it and polls until the
//                               new lines are shown: seconds and the largest timer gap
//   window_bench pane FILE PATTERNS KIND
//                               follows FILE, then opens the matching-lines pane until it is
//                               full: seconds, the largest timer gap meanwhile, the lines listed,
//                               peak resident bytes.
//                               KIND: phrases (PATTERNS holds watch phrases, one a line), regex
//                               (each line a regex rule) or find (its first line is the find text)
//   window_bench panepoll FILE MORE PATTERNS KIND
//                               as poll, with the pane open: until the pane has judged the new
//                               lines
//   window_bench evict FILE     drops FILE from the page cache (so the next read is cold)
//   window_bench huge FILE      opens FILE, goes to lines all over it, follows an append:
//                               peak resident bytes
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>

#include "temp_dir.h"
#include "windows/find_bar.h"
#include "windows/form_follow.h"
#include "windows/log_view.h"
#include "windows/matching_controller.h"
#include "windows/watch_words_form.h"

namespace {

using namespace quorv;

long PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss * 1024L;
}

// The largest gap between the ticks of a 10 ms timer on this thread while it runs.
class TGapMeter {
public:
  TGapMeter() {
    QObject::connect(&FTimer, &QTimer::timeout,
                     [this] { FLargest = std::max(FLargest, FSince.restart()); });
  }
  void Start() {
    FLargest = 0;
    FSince.start();
    FTimer.start(10);
  }
  qint64 StopMs() {
    FTimer.stop();
    return std::max(FLargest, FSince.elapsed());
  }

private:
  QTimer FTimer;
  QElapsedTimer FSince;
  qint64 FLargest = 0;
};

// Runs the event loop until `done` holds, looking every millisecond.
void RunUntil(const std::function<bool()>& done) {
  if (done()) return;
  QEventLoop loop;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (done()) loop.quit();
  });
  look.start(1);
  loop.exec();
}

// The main window as the program makes it, its settings in a folder of its own.
struct TWindow {
  TTempDir Folder;
  std::unique_ptr<TFormFollow> Form;
  TWindow() {
    TFormFollowSeams seams;
    seams.ExecutablePath = Folder.File("quorv");
    seams.ShowBox = [](QWidget*, const TBox& box) {
      std::cerr << "box: " << box.Text.toStdString() << "\n";
    };
    Form = std::make_unique<TFormFollow>(std::move(seams));
    Form->show();
    QCoreApplication::processEvents();
  }
  // Paints the view as it stands and tells whether the file's last line was in sight.
  bool PaintedToTheEnd() {
    TLogView& view = Form->MemoContents();
    view.viewport()->repaint();
    return view.FirstVisibleLine() + view.VisibleLineCount() >= view.ShownLineCount();
  }
};

int Open(const std::string& file) {
  TWindow window;
  TGapMeter gaps;
  QElapsedTimer clock;
  gaps.Start();
  clock.start();
  window.Form->Follower().OpenFile(file);
  RunUntil([&] { return window.Form->Follower().State() == TFollowState::Following; });
  const bool atEnd = window.PaintedToTheEnd();
  const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  std::cout << std::fixed << "open_seconds " << seconds << "\n"
            << "max_gap_ms " << gaps.StopMs() << "\n"
            << "lines " << window.Form->Follower().Lines().Count() << "\n"
            << "painted_end " << atEnd << "\n"
            << "peak_rss_bytes " << PeakResidentBytes() << "\n";
  return atEnd ? 0 : 1;
}

// Follows a copy of FILE in `window`, calls `prepare`, appends MORE to the copy and polls until
// the follower has read it and `caughtUp` holds; prints the seconds and the largest timer gap
// meanwhile.
void MeasurePoll(TWindow& window, const std::string& file, const std::string& more,
                 const std::function<void()>& prepare, const std::function<bool()>& caughtUp) {
  const std::string copy = file + ".followed";
  std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
  TFollower& follower = window.Form->Follower();
  follower.OpenFile(copy);
  RunUntil([&] { return follower.State() == TFollowState::Following; });
  prepare();
  {
    std::ofstream out(copy, std::ios::binary | std::ios::app);
    out << std::ifstream(more, std::ios::binary).rdbuf();
  }
  const std::uintmax_t size = std::filesystem::file_size(copy);
  TGapMeter gaps;
  QElapsedTimer clock;
  gaps.Start();
  clock.start();
  window.Form->TimerWatchTimer();
  RunUntil([&] { return follower.LastSize() == size && caughtUp(); });
  window.PaintedToTheEnd();
  const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  std::filesystem::remove(copy);
  std::cout << std::fixed << "poll_seconds " << seconds << "\n"
            << "max_gap_ms " << gaps.StopMs() << "\n";
}

int Poll(const std::string& file, const std::string& more) {
  TWindow window;
  MeasurePoll(
      window, file, more, [] {}, [] { return true; });
  return 0;
}

// The settings file that makes PATTERNS the watch list (KIND phrases or regex).
std::string WatchSettings(const std::string& patterns, const std::string& kind) {
  std::ifstream in(patterns, std::ios::binary);
  std::string text = kind == "phrases" ? "[watching words]\n" : "";
  int rule = 0;
  for (std::string line; std::getline(in, line);) {
    if (kind == "phrases") {
      text += line + "\n";
    } else if (kind == "regex") {
      text += "[rule r" + std::to_string(++rule) + "]\nMatch=" + line + "\nRegex=1\n";
    }
  }
  return text;
}

// Makes PATTERNS what the pane looks for (KIND as for the pane mode).
void LookFor(TWindow& window, const std::string& patterns, const std::string& kind) {
  if (kind == "find") {
    std::ifstream in(patterns, std::ios::binary);
    std::string text;
    std::getline(in, text);
    window.Form->MenuFindClick();
    window.Form->FindBar()
        .findChild<QLineEdit*>(QStringLiteral("FindText"))
        ->setText(QString::fromStdString(text));
    return;
  }
  std::ofstream(window.Folder.File("quorv.ini"), std::ios::binary) << WatchSettings(patterns, kind);
  window.Form->MenuWatchStringsClick();
  window.Form->WatchWordsForm().MenuLoadIniClick();
  window.Form->WatchWordsForm().ButtonSetClick();
  window.Form->WatchWordsForm().hide();
}

// True once the pane has judged every byte the follower has read.
bool PaneCaughtUp(TWindow& window) {
  const TMatchingLines& lines = window.Form->Matching().Lines();
  return !lines.Filling() && lines.Done() >= window.Form->Follower().Lines().Index().End();
}

int Pane(const std::string& file, const std::string& patterns, const std::string& kind) {
  TWindow window;
  TFollower& follower = window.Form->Follower();
  follower.OpenFile(file);
  RunUntil([&] { return follower.State() == TFollowState::Following; });
  LookFor(window, patterns, kind);
  TGapMeter gaps;
  QElapsedTimer clock;
  gaps.Start();
  clock.start();
  window.Form->ShowMatchingLines(true);
  RunUntil([&] { return PaneCaughtUp(window); });
  const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  std::cout << std::fixed << "pane_seconds " << seconds << "\n"
            << "max_gap_ms " << gaps.StopMs() << "\n"
            << "listed_lines " << window.Form->Matching().Lines().Count() << "\n"
            << "peak_rss_bytes " << PeakResidentBytes() << "\n";
  return 0;
}

int PanePoll(const std::string& file, const std::string& more, const std::string& patterns,
             const std::string& kind) {
  TWindow window;
  MeasurePoll(
      window, file, more,
      [&] {
        LookFor(window, patterns, kind);
        window.Form->ShowMatchingLines(true);
        RunUntil([&] { return PaneCaughtUp(window); });
      },
      [&] { return PaneCaughtUp(window); });
  std::cout << "listed_lines " << window.Form->Matching().Lines().Count() << "\n";
  return 0;
}

int Evict(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  ::fdatasync(fd);
  const int failed = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
  return failed;
}

int Huge(const std::string& file) {
  TWindow window;
  TFollower& follower = window.Form->Follower();
  follower.OpenFile(file);
  RunUntil([&] { return follower.State() == TFollowState::Following; });
  TLogView& view = window.Form->MemoContents();
  QScrollBar* bar = view.verticalScrollBar();
  for (const int percent : {10, 50, 90, 0, 100}) {
    bar->setValue(static_cast<int>(static_cast<long long>(bar->maximum()) * percent / 100));
    view.viewport()->repaint();
  }
  // The file may end inside a line: the appended text then finishes that line.
  const std::string_view appended = "appended by the huge-log benchmark";
  std::ofstream(file, std::ios::binary | std::ios::app) << appended << '\n';
  const std::uintmax_t size = std::filesystem::file_size(file);
  window.Form->TimerWatchTimer();
  RunUntil([&] { return follower.LastSize() == size; });
  const TLineSource& shown = follower.Lines();
  const std::string_view last = shown.LineBytes(shown.Count() - 1);
  const bool followed = last.ends_with(appended);
  const bool atEnd = window.PaintedToTheEnd();
  std::cout << "lines " << follower.Lines().Count() << "\n"
            << "followed_append " << followed << "\n"
            << "painted_end " << atEnd << "\n"
            << "peak_rss_bytes " << PeakResidentBytes() << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "evict") return Evict(args[1]);
  QApplication application(argc, argv);
  if (args.size() == 2 && args[0] == "open") return Open(args[1]);
  if (args.size() == 3 && args[0] == "poll") return Poll(args[1], args[2]);
  if (args.size() == 2 && args[0] == "huge") return Huge(args[1]);
  if (args.size() == 4 && args[0] == "pane") return Pane(args[1], args[2], args[3]);
  if (args.size() == 5 && args[0] == "panepoll")
    return PanePoll(args[1], args[2], args[3], args[4]);
  std::cerr << "usage: window_bench open FILE | poll FILE MORE | evict FILE | huge FILE |\n"
               "  pane FILE PATTERNS phrases|regex|find | panepoll FILE MORE PATTERNS KIND\n";
  return 2;
}
