// Measures the log view on a small and a large generated log and prints the ratios that must
// stay flat as the file grows, with their targets:
//   show:   SetLines + ScrollToEnd + first paint, large / small       (target <= 1.5)
//   append: LinesChanged for 1 KiB of lines + ScrollToEnd + repaint   (target <= 1.5)
//   memory: what the view adds on top of the large buffer / file size (target <= 5%)
//   copy:   a selection of a million lines, against QString::fromUtf8 of the same text
//
// usage: view_bench SMALL_LOG LARGE_LOG   (made by bench/make_log.py, e.g. 1M and 1G)

#include <QApplication>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_access.h"
#include "text/line_buffer.h"
#include "windows/log_view.h"

namespace {

using quorv::TLineBuffer;
using TClock = std::chrono::steady_clock;

constexpr std::size_t KPiece = std::size_t{8} << 20;
constexpr std::size_t KAppendBytes = 1024;
constexpr int KShowRuns = 21;
constexpr int KAppendRuns = 101;
constexpr std::size_t KCopyLines = 1000000;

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

TSubject MakeSubject(std::shared_ptr<TLineBuffer> buffer, const TLineBuffer& warmUp) {
  TSubject subject;
  subject.Poll = FirstLines(*buffer, KAppendBytes, KAppendBytes);
  subject.Buffer = std::move(buffer);
  subject.View = std::make_unique<quorv::TLogView>();
  quorv::TLogView& view = *subject.View;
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
  PrintRatio("memory added by the view, % of the large file",
             100.0 * static_cast<double>(added) / largeBytes, 5.0);
  std::printf(
      "  copy of %zu lines (%lld code units): %.0f ms, QString::fromUtf8 of the same text "
      "(%lld): %.0f ms\n",
      million->Count(), static_cast<long long>(copied), copy * 1e3, static_cast<long long>(decoded),
      baseline * 1e3);
  std::printf("%-46s %8.2f\n", "copy, view / QString::fromUtf8", copy / baseline);
  return 0;
}
