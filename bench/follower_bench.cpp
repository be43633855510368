// Measures the follower on real files, one measurement a run, and prints `key value` lines
// that tools/bench.sh sets against standard tools run in the same script.
//
//   follower_bench load FILE            full load: seconds, peak resident bytes
//   follower_bench poll FILE            median seconds of a poll that finds 1 KiB appended to a
//                                       copy of FILE
//   follower_bench match FILE PHRASES   FILE's lines matched against the phrases (one a line)
//                                       as a poll matches new lines; and one whole poll that
//                                       finds FILE's bytes appended
//   follower_bench rules FILE PATTERNS regex|phrases
//                                       one whole poll that finds FILE's bytes appended, with
//                                       the patterns (one a line) as regex rules or as watch
//                                       phrases, and without a watch list: seconds of each, and
//                                       the lines alerted (to set against rg -c -f)
//   follower_bench latency FOLDER       milliseconds from write() to the alert over 200
//                                       appends (median, p99): woken by the file system, and
//                                       by the once-a-second look alone
//   follower_bench steady FOLDER SECONDS [LINES_A_WRITE]
//                                       CPU seconds of a follower while another process
//                                       appends 30,000 lines a second for SECONDS, a line a
//                                       write() unless told (LINES_A_WRITE): woken by
//                                       the file system, and by the looks alone; its lines
//                                       and alerts against those written
//   follower_bench rewrite FOLDER ROUNDS
//                                       a followed 100 MB log with 10,000 matching lines
//                                       rewritten through a renamed temporary file with one
//                                       line changed, against a new log of the same bytes
//                                       but its first line: the reload's CPU and wall seconds
//                                       and its alerts (medians of ROUNDS)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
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

TLineBuffer LinesOfFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  TLineBuffer lines;
  lines.Split(text.str());
  return lines;
}

// Seconds of the one poll of a follower with `list` that finds the bytes of `file` appended to
// an empty followed file; the alerts go to `window`.
double TimedPoll(const std::string& file, TWatchList list, TFollowerWindow& window) {
  const std::string followed = file + ".followed";
  std::ofstream(followed, std::ios::binary | std::ios::trunc).close();
  TLocalFileSystem files;
  TInlineWorker worker;
  TFollower follower(window, files, worker);
  follower.SetWatchList(std::move(list));
  follower.OpenFile(followed);
  std::filesystem::copy_file(file, followed, std::filesystem::copy_options::overwrite_existing);
  // Warm the page cache as the standard tool finds it.
  std::ifstream(followed, std::ios::binary).ignore(std::numeric_limits<std::streamsize>::max());
  const auto start = TClock::now();
  follower.PollTick();
  const double seconds = SecondsSince(start);
  std::filesystem::remove(followed);
  return seconds;
}

int Match(const std::string& file, const std::string& phrasesPath) {
  const TLineBuffer phrases = LinesOfFile(phrasesPath);
  TNullFollowerWindow window;
  const double pollSeconds = TimedPoll(file, PhraseList(phrases), window);
  ReportMessages(window);

  const TLineBuffer lines = LinesOfFile(file);
  const TRuleMatcher matcher(PhraseList(phrases));
  TRuleScanner scanner(matcher);
  std::vector<std::uint32_t> found;
  std::uint64_t pairs = 0;
  const auto matchStart = TClock::now();
  for (std::size_t i = 0; i < lines.Count(); ++i) {
    found.clear();
    scanner.BeginLine();
    scanner.Feed(lines.Line(i));
    scanner.Report(found);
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

// A window that shows nothing and prints the follower's messages; what it makes of the alerts
// is its subclass's.
class TAlertOnlyWindow : public TFollowerWindow {
public:
  void SetLines(std::shared_ptr<const TLineSource>) override {}
  void LinesChanged(std::size_t) override {}
  void ScrollToEnd() override {}
  void SetTimerEnabled(bool) override {}
  void UpdateCaption() override {}
  void ShowMessage(std::string_view text) override { std::cerr << "message: " << text << "\n"; }
  void StatusChanged() override {}
};

// Counts the alerts and the lines they name, which come in order, a line's alerts together.
class TAlertedLinesWindow final : public TAlertOnlyWindow {
public:
  void RaiseAlert(const TAlert& alert) override {
    if (alert.Line != FLast) ++Lines;
    FLast = alert.Line;
    ++Alerts;
  }

  std::uint64_t Alerts = 0;
  std::uint64_t Lines = 0;

private:
  std::size_t FLast = std::numeric_limits<std::size_t>::max();
};

// The patterns of `path` (one a line) as regex rules, or as watch phrases.
TWatchList RuleList(const std::string& path, bool regex) {
  const TLineBuffer patterns = LinesOfFile(path);
  if (!regex) return PhraseList(patterns);
  TWatchList list;
  for (std::size_t i = 0; i < patterns.Count(); ++i) {
    TWatchRule rule;
    rule.Name = "rule " + std::to_string(i + 1);
    rule.Match = patterns.Line(i);
    rule.Regex = true;
    list.push_back(std::move(rule));
  }
  return list;
}

int Rules(const std::string& file, const std::string& patternsPath, bool regex) {
  TWatchList list = RuleList(patternsPath, regex);
  const std::size_t count = list.size();
  TAlertedLinesWindow bare;
  const double bareSeconds = TimedPoll(file, {}, bare);
  TAlertedLinesWindow window;
  const double seconds = TimedPoll(file, std::move(list), window);
  std::cout << std::fixed << std::setprecision(4) << "poll_seconds " << seconds << "\n"
            << "bare_poll_seconds " << bareSeconds << "\n"
            << "rules " << count << "\n"
            << "alerted_lines " << window.Lines << "\n"
            << "alerts " << window.Alerts << "\n";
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
class TTimingWindow final : public TAlertOnlyWindow {
public:
  explicit TTimingWindow(std::size_t lines) : Alerted(lines) {}
  void RaiseAlert(const TAlert& alert) override {
    if (alert.Line < Alerted.size()) Alerted[alert.Line] = TClock::now();
    ++Alerts;
  }

  std::vector<TClock::time_point> Alerted;
  std::size_t Alerts = 0;
};

// A follower on threads as in the program: the caller of Run is the follower's thread, which
// runs what the worker and the change watch post and looks once a second; reads run on a thread
// worker. `wakes`: the system's change watch wakes it as well; otherwise only the looks find
// changes. The follower alerts for lines that hold `phrase`.
class TThreadedFollower {
public:
  TThreadedFollower(TFollowerWindow& window, bool wakes, std::string_view phrase)
      : FWorker(Poster()),
        FChanges(wakes ? std::make_unique<TSystemChangeWatch>(Poster()) : nullptr),
        FFollower(window, FFiles, FWorker, FChanges.get()) {
    TLineBuffer phrases;
    phrases.Add(phrase);
    FFollower.SetWatchList(PhraseList(phrases));
  }

  TFollower& Follower() noexcept { return FFollower; }
  // Runs the follower's thread on the calling one until `done` holds (checked after each call
  // and look).
  void Run(const std::function<bool()>& done) {
    FThread.Run([this] { FFollower.PollTick(); }, done);
  }
  // Runs the follower's thread until the running load has ended.
  void RunWhileLoading() {
    Run([this] { return FFollower.State() != TFollowState::Loading; });
  }

private:
  std::function<void(std::function<void()>)> Poster() {
    return [this](std::function<void()> call) { FThread.Post(std::move(call)); };
  }

  TFollowerThread FThread;
  TLocalFileSystem FFiles;
  TThreadWorker FWorker;
  std::unique_ptr<TChangeWatch> FChanges;
  TFollower FFollower;
};

// CPU seconds of all this process's threads: the follower's, its worker's and its watch's.
double ProcessCpuSeconds() {
  timespec time{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

// Appends `count` lines that alert, one every few milliseconds, to a fresh file followed by a
// follower on threads as in the program; the milliseconds from each write() to its alert.
std::vector<double> Latencies(const std::string& path, bool wakes, int count) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).close();
  TTimingWindow window(static_cast<std::size_t>(count));
  TThreadedFollower followed(window, wakes, "ALERT");
  followed.Follower().OpenFile(path);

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
  followed.Run(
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

constexpr int KSteadyLinesPerSecond = 30000;
constexpr int KSteadyMatchEvery = 50;  // every 50th line holds the phrase

// A child process that appends `seconds` × KSteadyLinesPerSecond short lines to `path` at an
// even pace once Start is called, `perWrite` lines a write() (1: a line a write, as an unbuffered
// logger does); every KSteadyMatchEvery-th line holds "ALERT". Being another process, its CPU time
// is not this one's. The destructor waits for it.
class TSteadyWriter {
public:
  TSteadyWriter(const std::string& path, int seconds, int perWrite)
      : FLines(KSteadyLinesPerSecond * seconds) {
    int go[2];
    if (::pipe(go) != 0) throw std::runtime_error("pipe");
    FChild = ::fork();
    if (FChild < 0) throw std::runtime_error("fork");
    if (FChild == 0) {
      ::close(go[1]);
      char byte = 0;
      const bool started = ::read(go[0], &byte, 1) == 1;
      ::_exit(started && Write(path, FLines, perWrite) ? 0 : 1);
    }
    ::close(go[0]);
    FGo = go[1];
  }
  ~TSteadyWriter() {
    ::close(FGo);
    ::waitpid(FChild, nullptr, 0);
  }
  TSteadyWriter(const TSteadyWriter&) = delete;
  TSteadyWriter& operator=(const TSteadyWriter&) = delete;

  void Start() const {
    const char byte = 1;
    if (::write(FGo, &byte, 1) != 1) throw std::runtime_error("write to the writer");
  }
  [[nodiscard]] std::size_t Lines() const noexcept { return static_cast<std::size_t>(FLines); }
  [[nodiscard]] std::size_t Matching() const noexcept {
    return static_cast<std::size_t>((FLines + KSteadyMatchEvery - 1) / KSteadyMatchEvery);
  }

private:
  // Each millisecond, the lines due by its end.
  static bool Write(const std::string& path, int lines, int perWrite) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return false;
    constexpr int KPerMillisecond = KSteadyLinesPerSecond / 1000;
    const auto start = TClock::now();
    std::string pending;
    char line[128];
    for (int i = 0; i < lines; ++i) {
      if (i % KPerMillisecond == 0)
        std::this_thread::sleep_until(start + std::chrono::milliseconds(i / KPerMillisecond));
      const int size =
          i % KSteadyMatchEvery == 0
              ? std::snprintf(line, sizeof line,
                              "2026-12-14 07:00:00.000 ERROR [worker-%02d] ALERT request "
                              "failed id=%07d\n",
                              i % 32, i)
              : std::snprintf(line, sizeof line,
                              "2026-12-14 07:00:00.000 INFO  [worker-%02d] request served "
                              "id=%07d\n",
                              i % 32, i);
      pending.append(line, static_cast<std::size_t>(size));
      if ((i + 1) % perWrite != 0 && i + 1 != lines) continue;
      if (::write(fd, pending.data(), pending.size()) != static_cast<ssize_t>(pending.size()))
        return false;
      pending.clear();
    }
    return ::close(fd) == 0;
  }

  int FLines;
  pid_t FChild = -1;
  int FGo = -1;
};

// The CPU seconds each of this process's threads has run so far, in the order the threads were
// made (Linux numbers them so): the main thread first.
std::vector<double> ThreadCpuSeconds() {
  std::vector<std::pair<long, double>> threads;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream stat(entry.path() / "schedstat");
    double nanoseconds = 0;
    if (stat >> nanoseconds)
      threads.emplace_back(std::stol(entry.path().filename().string()), nanoseconds * 1e-9);
  }
  std::sort(threads.begin(), threads.end());
  std::vector<double> seconds;
  for (const auto& thread : threads) seconds.push_back(thread.second);
  return seconds;
}

long ContextSwitches() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_nvcsw + usage.ru_nivcsw;
}

// A follower on a fresh file while a TSteadyWriter appends to it for `seconds`, until it holds
// every line written (or a minute past the writer's time); prints the CPU seconds this process
// spent meanwhile, the wall seconds, and the lines and alerts the follower has.
void FollowSteadyWriter(const std::string& path, bool wakes, int seconds, int perWrite,
                        const char* name) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).close();
  const TSteadyWriter writer(path, seconds, perWrite);
  TNullFollowerWindow window;
  TThreadedFollower followed(window, wakes, "ALERT");
  followed.Follower().OpenFile(path);
  followed.RunWhileLoading();
  const auto limit = TClock::now() + std::chrono::seconds(seconds + 60);
  const double cpuStart = ProcessCpuSeconds();
  const std::vector<double> threadsStart = ThreadCpuSeconds();
  const long switchesStart = ContextSwitches();
  const auto start = TClock::now();
  writer.Start();
  followed.Run([&] {
    return followed.Follower().Lines().Count() >= writer.Lines() || TClock::now() > limit;
  });
  const double cpu = ProcessCpuSeconds() - cpuStart;
  const double wall = SecondsSince(start);
  const long switches = ContextSwitches() - switchesStart;
  std::vector<double> threads = ThreadCpuSeconds();
  for (std::size_t i = 0; i < threads.size() && i < threadsStart.size(); ++i)
    threads[i] -= threadsStart[i];
  ReportMessages(window);
  std::cout << std::fixed << std::setprecision(3) << name << "_cpu_seconds " << cpu << "\n"
            << name << "_wall_seconds " << wall << "\n"
            << name << "_lines " << followed.Follower().Lines().Count() << "\n"
            << name << "_alerts " << window.Alerts << "\n"
            << name << "_notified " << followed.Follower().Notified() << "\n"
            << name << "_context_switches " << switches << "\n"
            << name << "_thread_cpu_seconds";
  // The follower's thread, the worker's, and the change watch's when it wakes.
  for (const double thread : threads) std::cout << " " << thread;
  std::cout << "\n";
  std::cout << "lines_written " << writer.Lines() << "\n"
            << "matching_written " << writer.Matching() << "\n";
}

int Steady(const std::string& folder, int seconds, int perWrite) {
  const std::string path = folder + "/steady.log";
  FollowSteadyWriter(path, true, seconds, perWrite, "woken");
  FollowSteadyWriter(path, false, seconds, perWrite, "looked");
  std::filesystem::remove(path);
  return 0;
}

constexpr std::size_t KReloadLines = 1'000'000;  // about 100 bytes each
constexpr std::size_t KReloadMatchEvery = 100;   // 10,000 lines hold the phrase
constexpr std::size_t KReloadEdited = 500'001;   // an ordinary line an edit changes

// The lines of a reloaded log after its first line: about 100 MB, every KReloadMatchEvery-th
// line holding "ALERT". `edited`: where a byte of line KReloadEdited lies in them.
std::string ReloadBody(std::size_t& edited) {
  std::string body;
  body.reserve(KReloadLines * 100);
  char line[160];
  for (std::size_t i = 1; i <= KReloadLines; ++i) {
    const bool match = i % KReloadMatchEvery == 0;
    const int size = std::snprintf(
        line, sizeof line,
        "2026-12-14 07:%02zu:%02zu.%03zu %s [worker-%02zu] request %s after retry id=%07zu "
        "queue flushed ok=1\n",
        i / 60000 % 60, i / 1000 % 60, i % 1000, match ? "ERROR" : "INFO ", i % 32,
        match ? "ALERT" : "served", i);
    if (i == KReloadEdited) edited = body.size() + 30;
    body.append(line, static_cast<std::size_t>(size));
  }
  return body;
}

// Writes `first` and `body` to a temporary file beside `path` and renames it over `path`, as
// `sed -i` and an editor's save do; the bytes reach the disk first, so that writing them back
// costs nothing during the reload.
void ReplaceFile(const std::string& path, const std::string& first, const std::string& body) {
  const std::string temporary = path + ".new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const bool written =
      fd >= 0 && ::write(fd, first.data(), first.size()) == static_cast<ssize_t>(first.size()) &&
      ::write(fd, body.data(), body.size()) == static_cast<ssize_t>(body.size()) &&
      ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!written) throw std::runtime_error("cannot write " + temporary);
  std::filesystem::rename(temporary, path);
}

struct TReloadFigure {
  double CpuSeconds = 0;
  double WallSeconds = 0;
  std::uint64_t Alerts = 0;
};

// Replaces the followed file by `first` and `body`, then times the reload from the look that
// finds it to the read's end (CPU seconds of this process, and wall seconds) and counts its
// alerts.
TReloadFigure Reload(TThreadedFollower& followed, TNullFollowerWindow& window,
                     const std::string& first, const std::string& body) {
  ReplaceFile(followed.Follower().FilePath(), first, body);
  const std::uint64_t alertsBefore = window.Alerts;
  const double cpuStart = ProcessCpuSeconds();
  const auto start = TClock::now();
  followed.Follower().PollTick();
  followed.RunWhileLoading();
  return {ProcessCpuSeconds() - cpuStart, SecondsSince(start), window.Alerts - alertsBefore};
}

// A followed log of about 100 MB with 10,000 matching lines, rewritten in place with one
// ordinary line changed (its first line kept), against one replaced by a new log (the same
// bytes after another first line), in turn for `rounds` rounds: the medians of each.
int Rewrite(const std::string& folder, int rounds) {
  const std::string path = folder + "/rewrite.log";
  std::size_t edited = 0;
  std::string body = ReloadBody(edited);
  const std::array<std::string, 2> starts = {
      "2026-12-14 07:00:00.000 INFO  [main] service started pid=4242\n",
      "2026-12-14 08:00:00.000 INFO  [main] service started pid=4343\n"};
  std::size_t start = 0;
  ReplaceFile(path, starts[start], body);
  TNullFollowerWindow window;
  TThreadedFollower followed(window, false, "ALERT");
  followed.Follower().OpenFile(path);
  followed.RunWhileLoading();
  const std::uint64_t openAlerts = window.Alerts;

  std::vector<TReloadFigure> rewrites, fresh;
  for (int round = 0; round < rounds; ++round) {
    body[edited] = body[edited] == 'x' ? 'y' : 'x';
    rewrites.push_back(Reload(followed, window, starts[start], body));
    start = 1 - start;
    fresh.push_back(Reload(followed, window, starts[start], body));
  }
  std::filesystem::remove(path);
  ReportMessages(window);

  const auto print = [](const char* name, std::vector<TReloadFigure> figures) {
    const auto median = [&figures](double TReloadFigure::*field) {
      std::vector<double> values;
      for (const TReloadFigure& figure : figures) values.push_back(figure.*field);
      std::sort(values.begin(), values.end());
      return values[values.size() / 2];
    };
    std::uint64_t alerts = 0;
    for (const TReloadFigure& figure : figures) alerts = std::max(alerts, figure.Alerts);
    std::cout << std::fixed << std::setprecision(4) << name << "_cpu_seconds "
              << median(&TReloadFigure::CpuSeconds) << "\n"
              << name << "_wall_seconds " << median(&TReloadFigure::WallSeconds) << "\n"
              << name << "_alerts_max " << alerts << "\n";
  };
  print("rewrite", rewrites);
  print("new", fresh);
  std::cout << "open_alerts " << openAlerts << "\n"
            << "bytes " << starts[0].size() + body.size() << "\n"
            << "matching_lines " << KReloadLines / KReloadMatchEvery << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "load") return Load(args[1]);
  if (args.size() == 2 && args[0] == "poll") return Poll(args[1]);
  if (args.size() == 3 && args[0] == "match") return Match(args[1], args[2]);
  if (args.size() == 4 && args[0] == "rules" && (args[3] == "regex" || args[3] == "phrases"))
    return Rules(args[1], args[2], args[3] == "regex");
  if (args.size() == 2 && args[0] == "latency") return Latency(args[1]);
  if ((args.size() == 3 || args.size() == 4) && args[0] == "steady")
    return Steady(args[1], std::stoi(args[2]),
                  args.size() == 4 ? std::max(1, std::stoi(args[3])) : 1);
  if (args.size() == 3 && args[0] == "rewrite") return Rewrite(args[1], std::stoi(args[2]));
  std::cerr << "usage: follower_bench load FILE | poll FILE | match FILE PHRASES | rules FILE "
               "PATTERNS regex|phrases | latency FOLDER | steady FOLDER SECONDS "
               "[LINES_A_WRITE] | rewrite FOLDER ROUNDS\n";
  return 2;
}
