// Measures the follower on real files, one measurement a run, and prints `key value` lines
// that tools/bench.sh sets against standard tools run in the same script.
//
//   follower_bench load FILE            full load: seconds, peak resident bytes
//   follower_bench poll FILE            median seconds of a poll that finds 1 KiB appended to a
//                                       copy of FILE
//   follower_bench match FILE PHRASES   FILE's lines matched against the phrases (one a line)
//                                       as a poll matches new lines; and one whole poll that
//                                       finds FILE's bytes appended
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "follower/follower.h"
#include "null_follower_window.h"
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

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "load") return Load(args[1]);
  if (args.size() == 2 && args[0] == "poll") return Poll(args[1]);
  if (args.size() == 3 && args[0] == "match") return Match(args[1], args[2]);
  std::cerr << "usage: follower_bench load FILE | poll FILE | match FILE PHRASES\n";
  return 2;
}
