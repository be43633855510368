// Measures the follower on real files, one measurement a run, and prints `key value` lines
// that tools/bench.sh sets against standard tools run in the same script.
//
//   follower_bench load FILE            full load: seconds, peak resident bytes
//   follower_bench poll FILE            median seconds of a poll that finds 1 KiB appended to a
//                                       copy of FILE
//   follower_bench match FILE PHRASES   FILE's lines matched against the phrases (one a line)
//                                       as a poll matches new lines; and one whole poll that
//                                       finds FILE's bytes appended
//   follower_bench latency FOLDER       milliseconds from write() to the alert over 200
//                                       appends (median, p99): woken by the file system, and
//                                       by the once-a-second look alone
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "follower/follower.h"
#include "null_follower_window.h"
#include "platform/change_watch.h"
#include "workers.h"

namespace {

using namespace quorv;
using TClock = std::chrono::steady_clock;

// The follower's messages (a file it could not read), which make a measurement worthless.
void ReportMessages(const TNullFollowerWindow& window) {
  for (const std::string& message : window.Messages) std::cerr << "message: " << message << "\n";
}

double SecondsSince(TClock::time_point start) {
  return std::chrono::duration<double>(TClock::now() - start).count();
}

long PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss * 1024L;
}

void AppendTo(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

int Load(const std::string& file) {
  TNullFollowerWindow window;
  TLocalFileSystem files;
  TInlineWorker worker;
  TFollower follower(window, files, worker);
  const auto start = TClock::now();
  follower.OpenFile(file);
  const double seconds = SecondsSince(start);
  ReportMessages(window);
  std::cout << std::fixed << "load_seconds " << seconds << "\n"
            << "lines " << follower.Lines().Count() << "\n"
            << "peak_rss_bytes " << PeakResidentBytes() << "\n";
  return 0;
}

int Poll(const std::string& file) {
  const std::string copy = file + ".followed";
  std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
  TNullFollowerWindow window;
  TLocalFileSystem files;
  TInlineWorker worker;
  TFollower follower(window, files, worker);
  follower.OpenFile(copy);
  std::string kib;
  while (kib.size() < 1024)
    kib += "2026-12-14 07:00:00.000 INFO  [worker-01] appended by the poll benchmark\n";
  kib.resize(1023);
  kib += '\n';
  std::vector<double> times;
  for (int i = 0; i < 200; ++i) {
    AppendTo(copy, kib);
    const auto start = TClock::now();
    follower.PollTick();
    times.push_back(SecondsSince(start));
  }
  std::filesystem::remove(copy);
  ReportMessages(window);
  std::sort(times.begin(), times.end());
  std::cout << std::fixed << std::setprecision(9) << "poll_seconds " << times[times.size() / 2]
            << "\n";
  return 0;
}

int Match(const std::string& file, const std::string& phrasesPath) {
  std::ifstream phraseFile(phrasesPath, std::ios::binary);
  std::stringstream phraseText;
  phraseText << phraseFile.rdbuf();
  TLineBuffer phrases;
  phrases.Split(phraseText.str());

  const std::string followed = file + ".followed";
  std::ofstream(followed, std::ios::binary | std::ios::trunc).close();
  TNullFollowerWindow window;
  TLocalFileSystem files;
  TInlineWorker worker;
  TFollower follower(window, files, worker);
  follower.SetWatchWords(phrases);
  follower.OpenFile(followed);
  std::filesystem::copy_file(file, followed, std::filesystem::copy_options::overwrite_existing);
  // Warm the page cache as the standard tool finds it.
  std::ifstream(followed, std::ios::binary).ignore(std::numeric_limits<std::streamsize>::max());
  const auto pollStart = TClock::now();
  follower.PollTick();
  const double pollSeconds = SecondsSince(pollStart);
  std::filesystem::remove(followed);
  ReportMessages(window);

  std::ifstream logFile(file, std::ios::binary);
  std::stringstream logText;
  logText << logFile.rdbuf();
  TLineBuffer lines;
  lines.Split(logText.str());
  const TPhraseMatcher matcher(phrases);
  TLineScanner scanner(matcher);
  std::vector<std::uint32_t> found;
  std::uint64_t pairs = 0;
  const auto matchStart = TClock::now();
  for (std::size_t i = 0; i < lines.Count(); ++i) {
    found.clear();
    scanner.BeginLine();
    scanner.Feed(lines.Line(i), found);
    pairs += found.size();
  }
  const double matchSeconds = SecondsSince(matchStart);
  std::cout << std::fixed << "match_seconds " << matchSeconds << "\n"
            << "poll_seconds " << pollSeconds << "\n"
            << "phrases " << phrases.Count() << "\n"
            << "alerts " << window.Alerts << " " << pairs << "\n"
            << "lines " << lines.Count() << "\n";
  return 0;
}

// The follower's thread: runs what other threads post, and a look once a second.
class TFollowerThread {
public:
  void Post(std::function<void()> call) {
    const std::lock_guard lock(FMutex);
    FCalls.push_back(std::move(call));
    FReady.notify_one();
  }
  // Runs posted calls and `look` once a second until `done` holds.
  void Run(const std::function<void()>& look, const std::function<bool()>& done) {
    auto nextLook = TClock::now() + std::chrono::seconds(1);
    while (!done()) {
      std::function<void()> call;
      {
        std::unique_lock lock(FMutex);
        FReady.wait_until(lock, nextLook, [this] { return !FCalls.empty(); });
        if (!FCalls.empty()) {
          call = std::move(FCalls.front());
          FCalls.pop_front();
        }
      }
      if (call) {
        call();
      } else if (TClock::now() >= nextLook) {
        look();
        nextLook += std::chrono::seconds(1);
      }
    }
  }

private:
  std::mutex FMutex;
  std::condition_variable FReady;
  std::deque<std::function<void()>> FCalls;
};

// Records when each line's alert came.
class TTimingWindow final : public TFollowerWindow {
public:
  explicit TTimingWindow(std::size_t lines) : Alerted(lines) {}
  void SetLines(std::shared_ptr<const TLineSource>) override {}
  void LinesChanged(std::size_t) override {}
  void ScrollToEnd() override {}
  void SetTimerEnabled(bool) override {}
  void UpdateCaption() override {}
  void ShowMessage(std::string_view text) override { std::cerr << "message: " << text << "\n"; }
  void RaiseAlert(const TAlert& alert) override {
    if (alert.Line < Alerted.size()) Alerted[alert.Line] = TClock::now();
    ++Alerts;
  }
  void StatusChanged() override {}

  std::vector<TClock::time_point> Alerted;
  std::size_t Alerts = 0;
};

// Appends `count` lines that alert, one every few milliseconds, to a fresh file followed by a
// follower on threads as in the program; the milliseconds from each write() to its alert.
std::vector<double> Latencies(const std::string& path, bool wakes, int count) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).close();
  TFollowerThread thread;
  const auto post = [&thread](std::function<void()> call) { thread.Post(std::move(call)); };
  TTimingWindow window(static_cast<std::size_t>(count));
  TLocalFileSystem files;
  TThreadWorker worker(post);
  std::unique_ptr<TChangeWatch> changes;
  if (wakes) changes = std::make_unique<TSystemChangeWatch>(post);
  TFollower follower(window, files, worker, changes.get());
  TLineBuffer phrases;
  phrases.Add("ALERT");
  follower.SetWatchWords(phrases);
  follower.OpenFile(path);

  std::vector<TClock::time_point> written(static_cast<std::size_t>(count));
  std::jthread writer([&] {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    std::mt19937 random(7);
    for (int i = 0; i < count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 30));
      const std::string line = "2026-12-14 07:00:00.000 ALERT line " + std::to_string(i) + "\n";
      written[static_cast<std::size_t>(i)] = TClock::now();
      if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
    }
    ::close(fd);
  });
  const auto limit = TClock::now() + std::chrono::seconds(60);
  thread.Run(
      [&] { follower.PollTick(); },
      [&] { return window.Alerts >= static_cast<std::size_t>(count) || TClock::now() > limit; });
  writer.join();
  std::vector<double> ms;
  for (std::size_t i = 0; i < written.size(); ++i) {
    ms.push_back(std::chrono::duration<double, std::milli>(window.Alerted[i] - written[i]).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms;
}

int Latency(const std::string& folder) {
  constexpr int KAppends = 200;
  const std::string path = folder + "/latency.log";
  const auto print = [](const char* name, const std::vector<double>& ms) {
    std::cout << std::fixed << std::setprecision(2) << name << "_median_ms " << ms[ms.size() / 2]
              << "\n"
              << name << "_p99_ms " << ms[ms.size() * 99 / 100] << "\n";
  };
  print("woken", Latencies(path, true, KAppends));
  print("looked", Latencies(path, false, KAppends));
  std::filesystem::remove(path);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "load") return Load(args[1]);
  if (args.size() == 2 && args[0] == "poll") return Poll(args[1]);
  if (args.size() == 3 && args[0] == "match") return Match(args[1], args[2]);
  if (args.size() == 2 && args[0] == "latency") return Latency(args[1]);
  std::cerr << "usage: follower_bench load FILE | poll FILE | match FILE PHRASES | latency "
               "FOLDER\n";
  return 2;
}
