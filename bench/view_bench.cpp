// Measures the log view on a small and a large generated log and prints the ratios that must
// stay flat as the file grows, with their targets:
//   show:   SetLines + ScrollToEnd + first paint, large / small       (target <= 1.5)
//   append: LinesChanged for 1 KiB of lines + ScrollToEnd + repaint   (target <= 1.5)
//   memory: what the view adds on top of the large buffer / file size (target <= 5%)
//   copy:   a selection of a million lines, against QString::fromUtf8 of the same text
// and, on a line of 50 MiB against one of 100 bytes in the middle of a small log, the longest
// the user interface is held by caret moves, a click, a drag, Shift+End, scrolling, a repaint
// and an idle second (target: ratio <= 2, and nothing over 50 ms). Show, append and the long
// lines are measured again with marks on (watch phrases and a find text that occur in the
// lines), printed beside the figures without them; marked shows are set against unmarked ones
// taken in turn with them, since the figures of one phase against another's differ by as much
// as the marks cost.
//
// usage: view_bench SMALL_LOG LARGE_LOG   (made by bench/make_log.py, e.g. 1M and 1G)

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "follower/file_lines.h"
#include "follower/rule_matcher.h"
#include "layout/find_needles.h"
#include "platform/file_access.h"
#include "temp_dir.h"
#include "text/line_buffer.h"
#include "text/line_index.h"
#include "windows/log_view.h"

namespace {

using quorv::TLineBuffer;
using TClock = std::chrono::steady_clock;

constexpr std::size_t KPiece = std::size_t{8} << 20;
constexpr std::size_t KAppendBytes = 1024;
constexpr int KShowRuns = 21;
constexpr int KAppendRuns = 101;
constexpr std::size_t KCopyLines = 1000000;

// Phrases and a find text for the views with marks: a few that occur in the generated logs and
// in the long lines, among many that do not.
void MarkIn(quorv::TLogView& view) {
  std::string list = "ERROR\nWARN\npayload\n\xe5\x86\x8d\xe8\xa9\xa6\n";
  for (int i = 0; i < 200; ++i) list += "absent phrase " + std::to_string(i) + "\n";
  TLineBuffer phrases;
  phrases.Split(list);
  view.SetWatch(std::make_shared<const quorv::TRuleMatcher>(quorv::PhraseList(phrases)), {});
  view.SetFoundText(quorv::FindNeedles(QStringLiteral("id")), true);
}

std::shared_ptr<TLineBuffer> Load(const char* path) {
  const quorv::TLocalFileSystem files;
  const std::unique_ptr<quorv::TOpenFile> file = files.Open(path);
  if (!file) return nullptr;
  auto buffer = std::make_shared<TLineBuffer>();
  std::uint64_t offset = 0;
  for (;;) {
    const std::span<char> room = buffer->Reserve(KPiece);
    const std::optional<std::size_t> got = file->ReadAt(offset, room);
    if (!got) return nullptr;
    buffer->Commit(*got);
    if (*got == 0) return buffer;
    offset += *got;
  }
}

std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  std::size_t resident = 0;
  statm >> pages >> resident;
  return resident * 4096;
}

double Seconds(TClock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Whole lines from the start of `buffer`, each with its LF: at most `lines` of them, and no more
// once `bytes` are reached.
std::string FirstLines(const TLineBuffer& buffer, std::size_t lines, std::size_t bytes) {
  std::string text;
  for (std::size_t i = 0; i < std::min(lines, buffer.Count()) && text.size() < bytes; ++i) {
    text.append(buffer.Line(i));
    text.push_back('\n');
  }
  return text;
}

// One log in a view of its own. Runs alternate between the two logs, so that a change in the
// machine's load meets both alike.
struct TSubject {
  std::shared_ptr<TLineBuffer> Buffer;
  std::unique_ptr<quorv::TLogView> View;
  std::string Poll;  // what one poll appends
  std::vector<double> Show;
  std::vector<double> Append;
};

TSubject MakeSubject(std::shared_ptr<TLineBuffer> buffer, const TLineBuffer& warmUp,
                     bool marked = false) {
  TSubject subject;
  subject.Poll = FirstLines(*buffer, KAppendBytes, KAppendBytes);
  subject.Buffer = std::move(buffer);
  subject.View = std::make_unique<quorv::TLogView>();
  quorv::TLogView& view = *subject.View;
  if (marked) MarkIn(view);
  view.resize(800, 600);
  view.show();
  while (!view.windowHandle()->isExposed()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  // Fonts and caches warm, on lines of the same kind.
  view.SetLines(std::shared_ptr<const TLineBuffer>(std::shared_ptr<void>(), &warmUp));
  view.ScrollToEnd();
  view.viewport()->repaint();
  view.Clear();
  return subject;
}

void TimeShow(TSubject& subject) {
  quorv::TLogView& view = *subject.View;
  view.Clear();
  const TClock::time_point start = TClock::now();
  view.SetLines(subject.Buffer);
  view.ScrollToEnd();
  view.viewport()->repaint();
  subject.Show.push_back(Seconds(TClock::now() - start));
}

void TimeAppend(TSubject& subject) {
  quorv::TLogView& view = *subject.View;
  const TLineBuffer::TContinued changed = subject.Buffer->Continue(subject.Poll);
  const TClock::time_point start = TClock::now();
  view.LinesChanged(changed.FirstChanged);
  view.ScrollToEnd();
  view.viewport()->repaint();
  subject.Append.push_back(Seconds(TClock::now() - start));
}

// How long the user interface is held by each step on a long line shown among short lines:
// the step's events and the repaint they ask for. Each subject has a view of its own, and the
// rounds take them in turn, so that a hold caused by the machine's load falls on one round of
// one subject and not on the median.
constexpr int KLongLineRounds = 7;
constexpr int KShortLines = 20;

const char* const KSteps[] = {"Right",        "Ctrl+Right", "End",           "Left",
                              "Down",         "Up",         "Home",          "click",
                              "drag: press",  "drag: move", "drag: release", "Shift+End",
                              "scroll right", "Shift+Home", "repaint",       "idle second"};
constexpr std::size_t KStepCount = std::size(KSteps);

struct TLongLine {
  std::unique_ptr<quorv::TLogView> View;
  double FirstShow = 0;  // SetLines, Ctrl+Home and the first paint: the line is measured
  std::vector<std::vector<double>> Holds = std::vector<std::vector<double>>(KStepCount);
  double Worst = 0;
};

// Short lines around one line of `lineBytes` bytes, mostly ASCII with some UTF-8 Japanese.
std::string LogAroundLine(std::size_t lineBytes) {
  std::string text;
  for (int i = 0; i < KShortLines; ++i) text += "short line " + std::to_string(i) + "\n";
  std::string line;
  while (line.size() < lineBytes) {
    line +=
        "{\"id\": 12345, \"payload\": \"QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo=\", "
        "\"note\": \"\xe5\x86\x8d\xe8\xa9\xa6\xe8\xa1\x8c\"}, ";
  }
  line.resize(lineBytes);
  text += line + "\n";
  for (int i = 0; i < KShortLines; ++i) text += "after " + std::to_string(i) + "\n";
  return text;
}

std::shared_ptr<const quorv::TLineSource> InMemory(const std::string& text) {
  auto buffer = std::make_shared<TLineBuffer>();
  buffer->Continue(text);
  return buffer;
}

// The lines as the follower shows them: indexed, their bytes read from the file when asked for.
std::shared_ptr<const quorv::TLineSource> InFile(const std::string& text, const char* path) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  const quorv::TLocalFileSystem files;
  auto lines =
      std::make_shared<quorv::TFileLines>(std::shared_ptr<quorv::TOpenFile>(files.Open(path)));
  quorv::TLineIndex index;
  index.Continue(text);
  lines->Splice(std::move(index));
  return lines;
}

TLongLine ShowLongLine(std::shared_ptr<const quorv::TLineSource> lines, bool marked = false) {
  TLongLine subject;
  subject.View = std::make_unique<quorv::TLogView>();
  quorv::TLogView& view = *subject.View;
  if (marked) MarkIn(view);
  view.resize(800, 600);
  view.show();
  view.activateWindow();
  view.setFocus();
  while (!view.windowHandle()->isExposed()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  const TClock::time_point start = TClock::now();
  view.SetLines(std::move(lines));
  QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
  view.viewport()->repaint();
  subject.FirstShow = Seconds(TClock::now() - start);
  for (int i = 0; i < KShortLines; ++i) QTest::keyClick(&view, Qt::Key_Down);
  view.viewport()->repaint();
  return subject;
}

void RunStep(quorv::TLogView& view, std::size_t step) {
  QWidget* port = view.viewport();
  const int y = static_cast<int>(static_cast<std::size_t>(KShortLines) - view.FirstVisibleLine()) *
                    QFontMetrics(view.font()).lineSpacing() +
                4;
  switch (step) {
    case 0:
      QTest::keyClick(&view, Qt::Key_Right);
      break;
    case 1:
      QTest::keyClick(&view, Qt::Key_Right, Qt::ControlModifier);
      break;
    case 2:
      QTest::keyClick(&view, Qt::Key_End);
      break;
    case 3:
      QTest::keyClick(&view, Qt::Key_Left);
      break;
    case 4:
      QTest::keyClick(&view, Qt::Key_Down);
      break;
    case 5:
      QTest::keyClick(&view, Qt::Key_Up);
      break;
    case 6:
      QTest::keyClick(&view, Qt::Key_Home);
      break;
    case 7:
      QTest::mouseClick(port, Qt::LeftButton, {}, QPoint(300, y));
      break;
    case 8:
      QTest::mousePress(port, Qt::LeftButton, {}, QPoint(40, y));
      break;
    case 9:
      QTest::mouseMove(port, QPoint(500, y));
      break;
    case 10:
      QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(500, y));
      break;
    case 11:
      QTest::keyClick(&view, Qt::Key_End, Qt::ShiftModifier);
      break;
    case 12:
      view.horizontalScrollBar()->setValue(1000000);
      break;
    case 13:
      QTest::keyClick(&view, Qt::Key_Home, Qt::ShiftModifier);
      break;
    default:
      break;
  }
  port->repaint();
}

// An idle second: the longest any event of the second takes, the caret blink included.
double IdleSecond() {
  double longest = 0;
  const TClock::time_point end = TClock::now() + std::chrono::seconds(1);
  while (TClock::now() < end) {
    const TClock::time_point start = TClock::now();
    QCoreApplication::processEvents();
    longest = std::max(longest, Seconds(TClock::now() - start));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return longest;
}

void TimeLongLines(std::vector<TLongLine>& subjects) {
  for (int round = 0; round < KLongLineRounds; ++round) {
    for (std::size_t step = 0; step < KStepCount; ++step) {
      for (TLongLine& subject : subjects) {
        // The subject's window is active, as when the user works in it, and its events so far
        // are done before the step is timed.
        subject.View->activateWindow();
        subject.View->setFocus();
        QCoreApplication::processEvents();
        double hold = 0;
        if (step + 1 == KStepCount) {
          hold = IdleSecond();
        } else {
          const TClock::time_point start = TClock::now();
          RunStep(*subject.View, step);
          hold = Seconds(TClock::now() - start);
        }
        subject.Holds[step].push_back(hold);
        subject.Worst = std::max(subject.Worst, hold);
      }
    }
  }
}

// The longest of the steps' medians.
double LongestStep(const TLongLine& subject) {
  double longest = 0;
  for (const std::vector<double>& holds : subject.Holds) longest = std::max(longest, Median(holds));
  return longest;
}

void PrintRatio(const char* what, double ratio, double target) {
  std::printf("%-46s %8.2f   (target <= %.2f) %s\n", what, ratio, target,
              ratio <= target ? "ok" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SMALL_LOG LARGE_LOG\n", argv[0]);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  const std::shared_ptr<TLineBuffer> small = Load(argv[1]);
  const std::shared_ptr<TLineBuffer> large = Load(argv[2]);
  if (!small || !large) {
    std::fprintf(stderr, "cannot read %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  TSubject atSmall = MakeSubject(small, *small);
  const std::size_t residentBefore = ResidentBytes();
  const std::size_t buffersBefore = small->AllocatedBytes() + large->AllocatedBytes();
  TSubject atLarge = MakeSubject(large, *small);
  for (int run = 0; run < KShowRuns; ++run) {
    TimeShow(atSmall);
    TimeShow(atLarge);
  }
  for (int run = 0; run < KAppendRuns; ++run) {
    TimeAppend(atSmall);
    TimeAppend(atLarge);
  }
  const std::size_t grown = small->AllocatedBytes() + large->AllocatedBytes() - buffersBefore;
  const std::size_t resident = ResidentBytes() - residentBefore;
  const std::size_t added = resident > grown ? resident - grown : 0;
  // The same with marks, after the memory is taken.
  TSubject markedSmall = MakeSubject(small, *small, true);
  TSubject markedLarge = MakeSubject(large, *small, true);
  // The unmarked large log is shown again between the marked runs, so that the cost of marks is
  // measured against runs under the same load.
  std::vector<double> unmarkedLarge;
  for (int run = 0; run < KShowRuns; ++run) {
    TimeShow(markedSmall);
    TimeShow(markedLarge);
    TimeShow(atLarge);
    unmarkedLarge.push_back(atLarge.Show.back());
    atLarge.Show.pop_back();
  }
  for (int run = 0; run < KAppendRuns; ++run) {
    TimeAppend(markedSmall);
    TimeAppend(markedLarge);
  }
  markedSmall.View.reset();
  markedLarge.View.reset();
  const auto largeBytes = static_cast<double>(std::filesystem::file_size(argv[2]));

  // Copying a million lines, against decoding the same text in one piece.
  const std::string millionText = FirstLines(*large, KCopyLines, SIZE_MAX);
  auto million = std::make_shared<TLineBuffer>();
  million->Continue(millionText);
  quorv::TLogView& view = *atLarge.View;
  view.SetLines(million);
  view.SelectAll();
  TClock::time_point start = TClock::now();
  const qsizetype copied = view.SelectedText().size();
  const double copy = Seconds(TClock::now() - start);
  start = TClock::now();
  const qsizetype decoded = QString::fromUtf8(millionText.data(), std::ssize(millionText)).size();
  const double baseline = Seconds(TClock::now() - start);

  std::printf("log view, %zu lines against %zu lines (%.0f MiB)\n", small->Count(), large->Count(),
              largeBytes / (1 << 20));
  const double showSmall = Median(atSmall.Show);
  const double showLarge = Median(atLarge.Show);
  const double appendSmall = Median(atSmall.Append);
  const double appendLarge = Median(atLarge.Append);
  std::printf("  show + ScrollToEnd + paint, median: %.3f ms / %.3f ms\n", showSmall * 1e3,
              showLarge * 1e3);
  std::printf("  append 1 KiB + ScrollToEnd + paint, median: %.3f ms / %.3f ms\n",
              appendSmall * 1e3, appendLarge * 1e3);
  std::printf("  memory added by the views: %.1f MiB\n", static_cast<double>(added) / (1 << 20));
  PrintRatio("show, large / small", showLarge / showSmall, 1.5);
  PrintRatio("append, large / small", appendLarge / appendSmall, 1.5);
  std::printf(
      "  with marks: show %.3f ms / %.3f ms (large unmarked between them %.3f ms), append %.3f ms "
      "/ %.3f ms\n",
      Median(markedSmall.Show) * 1e3, Median(markedLarge.Show) * 1e3, Median(unmarkedLarge) * 1e3,
      Median(markedSmall.Append) * 1e3, Median(markedLarge.Append) * 1e3);
  PrintRatio("show with marks, large / small", Median(markedLarge.Show) / Median(markedSmall.Show),
             1.5);
  PrintRatio("append with marks, large / small",
             Median(markedLarge.Append) / Median(markedSmall.Append), 1.5);
  PrintRatio("show, large with marks / without", Median(markedLarge.Show) / Median(unmarkedLarge),
             2.0);
  PrintRatio("memory added by the view, % of the large file",
             100.0 * static_cast<double>(added) / largeBytes, 5.0);
  std::printf(
      "  copy of %zu lines (%lld code units): %.0f ms, QString::fromUtf8 of the same text "
      "(%lld): %.0f ms\n",
      million->Count(), static_cast<long long>(copied), copy * 1e3, static_cast<long long>(decoded),
      baseline * 1e3);
  std::printf("%-46s %8.2f\n", "copy, view / QString::fromUtf8", copy / baseline);

  // The same selection put on the clipboard in steps between events: how long until it is
  // there, and the longest the user interface is held meanwhile.
  start = TClock::now();
  TClock::time_point last = start;
  double held = 0;
  view.CopySelection();
  held = Seconds(TClock::now() - last);
  while (view.Copying()) {
    last = TClock::now();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    held = std::max(held, Seconds(TClock::now() - last));
  }
  std::printf(
      "  Ctrl+C of the same lines in steps: on the clipboard after %.0f ms, %lld code "
      "units; longest hold of the window %.1f ms\n",
      Seconds(TClock::now() - start) * 1e3,
      static_cast<long long>(QGuiApplication::clipboard()->text().size()), held * 1e3);
  atSmall.View.reset();
  atLarge.View.reset();

  // Long lines: 50 MiB, 1 KiB (which scrolls sideways too) and 100 bytes; and 50 MiB read from
  // a file, as the follower shows it.
  std::vector<TLongLine> subjects;
  for (const std::size_t bytes : {std::size_t{50} << 20, std::size_t{1024}, std::size_t{100}}) {
    subjects.push_back(ShowLongLine(InMemory(LogAroundLine(bytes))));
  }
  const quorv::TTempDir folder;
  const std::string fileName = folder.File("long-line.log");
  subjects.push_back(ShowLongLine(InFile(LogAroundLine(std::size_t{50} << 20), fileName.c_str())));
  // With marks: 50 MiB and 100 bytes.
  subjects.push_back(ShowLongLine(InMemory(LogAroundLine(std::size_t{50} << 20)), true));
  subjects.push_back(ShowLongLine(InMemory(LogAroundLine(100)), true));
  TimeLongLines(subjects);
  const TLongLine& huge = subjects[0];
  std::printf(
      "long line: how long the window is held per step, median of %d rounds, on a line "
      "of 50 MiB / 1 KiB / 100 bytes / 50 MiB read from a file / with marks: 50 MiB / 100 "
      "bytes\n",
      KLongLineRounds);
  for (std::size_t step = 0; step < KStepCount; ++step) {
    std::printf("  %-14s", KSteps[step]);
    for (const TLongLine& subject : subjects) {
      std::printf(" %8.3f ms", Median(subject.Holds[step]) * 1e3);
    }
    std::printf("\n");
  }
  std::printf(
      "  first showing (a line is measured once): %.1f ms / %.3f ms / %.3f ms / %.1f ms / "
      "%.1f ms / %.3f ms\n",
      huge.FirstShow * 1e3, subjects[1].FirstShow * 1e3, subjects[2].FirstShow * 1e3,
      subjects[3].FirstShow * 1e3, subjects[4].FirstShow * 1e3, subjects[5].FirstShow * 1e3);
  PrintRatio("longest step, 50 MiB line / 100-byte line",
             LongestStep(huge) / LongestStep(subjects[2]), 2.0);
  PrintRatio("longest step, 50 MiB line / 1 KiB line", LongestStep(huge) / LongestStep(subjects[1]),
             2.0);
  PrintRatio("longest step, 50 MiB line from a file / 100-byte line",
             LongestStep(subjects[3]) / LongestStep(subjects[2]), 2.0);
  PrintRatio("longest single hold on the 50 MiB line, ms", huge.Worst * 1e3, 50.0);
  PrintRatio("longest single hold on it from a file, ms", subjects[3].Worst * 1e3, 50.0);
  PrintRatio("with marks: longest step, 50 MiB / 100-byte line",
             LongestStep(subjects[4]) / LongestStep(subjects[5]), 2.0);
  std::printf("%-46s %8.2f\n", "with marks: longest step, 50 MiB marked / not",
              LongestStep(subjects[4]) / LongestStep(huge));
  PrintRatio("with marks: longest single hold on the 50 MiB line, ms", subjects[4].Worst * 1e3,
             50.0);
  return 0;
}
