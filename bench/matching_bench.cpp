// Measures the fill of the matching lines' list on a real file and prints `key value` lines:
// each fill beside rg doing the same search from this process, as a ratio.
//
//   matching_bench FILE WORD RULES   FILE's lines that hold WORD (the find text), then those
//                                    that match RULES (regular expressions, one a line) as
//                                    regex rules: the seconds each fill takes to its end, the
//                                    lines listed and the bytes the list holds per listed line;
//                                    rg -n -F WORD FILE and rg -n -f RULES FILE, their output
//                                    to /dev/null, and the lines rg counts (alternating, median
//                                    of 3)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "follower/matching_lines.h"
#include "posted_queue.h"

namespace {

using namespace quorv;
using TClock = std::chrono::steady_clock;

constexpr int KRounds = 3;

double SecondsSince(TClock::time_point start) {
  return std::chrono::duration<double>(TClock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Seconds `command` takes through the shell; negative when it fails (rg's status 1, nothing
// found, is no failure).
double SecondsOf(const std::string& command) {
  const auto start = TClock::now();
  const int status = std::system(command.c_str());
  const double seconds = SecondsSince(start);
  return status == 0 || status == 256 ? seconds : -1.0;
}

// The first line `command` prints.
std::string FirstLineOf(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char piece[256];
    while (std::fgets(piece, sizeof piece, pipe) != nullptr &&
           out.find('\n') == std::string::npos) {
      out += piece;
    }
    pclose(pipe);
  }
  if (const std::size_t end = out.find('\n'); end != std::string::npos) out.resize(end);
  return out.empty() ? "0" : out;
}

struct TFill {
  double Seconds = 0;
  std::size_t Listed = 0;
  std::size_t Bytes = 0;
  bool Failed = false;
};

// A rebuild over the whole file, its scan on a worker's thread that hands over the lines found
// as it goes, as the window's list takes them: the time until it is no longer filling.
TFill Fill(const std::string& path, std::uint64_t size, const TLineQuery& query) {
  TPostedQueue owner;
  TThreadWorker worker([&owner](std::function<void()> woken) { owner.Post(std::move(woken)); });
  TMatchingLines lines(worker, {});
  const auto start = TClock::now();
  lines.Rebuild(TLocalFileSystem().Open(path), size, query);
  owner.DrainUntil([&lines] { return !lines.Filling(); });
  TFill fill;
  fill.Seconds = SecondsSince(start);
  fill.Listed = lines.Count();
  fill.Bytes = lines.AllocatedBytes();
  fill.Failed = lines.Failed() || lines.Filling() || lines.Done() != size;
  return fill;
}

// Prints the medians of a fill and of rg, their ratio and what each listed.
bool Report(const std::string& key, const std::vector<TFill>& fills, const std::vector<double>& rgs,
            const std::string& rgCount) {
  std::vector<double> seconds;
  for (const TFill& fill : fills) {
    if (fill.Failed) {
      std::cerr << key << ": the fill did not reach the file's end\n";
      return false;
    }
    seconds.push_back(fill.Seconds);
  }
  if (std::any_of(rgs.begin(), rgs.end(), [](double s) { return s < 0; })) {
    std::cerr << key << ": rg failed\n";
    return false;
  }
  const double fill = Median(seconds);
  const double rg = Median(rgs);
  const TFill& last = fills.back();
  std::cout << key << "_fill_seconds " << fill << "\n"
            << key << "_rg_seconds " << rg << "\n"
            << key << "_ratio " << fill / rg << "\n"
            << key << "_listed_lines " << last.Listed << "\n"
            << key << "_rg_lines " << FirstLineOf(rgCount) << "\n"
            << key << "_bytes_per_listed_line "
            << (last.Listed == 0
                    ? 0.0
                    : static_cast<double>(last.Bytes) / static_cast<double>(last.Listed))
            << "\n";
  return true;
}

int Run(const std::string& path, const std::string& word, const std::string& rulesPath) {
  std::error_code error;
  const std::uint64_t size = std::filesystem::file_size(path, error);
  if (error) {
    std::cerr << "cannot read " << path << "\n";
    return 1;
  }
  TLineQuery find;
  find.Needles = {{word, TNeedleForm::Any}};
  TWatchList list;
  std::ifstream patterns(rulesPath);
  for (std::string pattern; std::getline(patterns, pattern);) {
    if (pattern.empty()) continue;
    TWatchRule rule;
    rule.Name = "rule " + std::to_string(list.size() + 1);
    rule.Match = pattern;
    rule.Regex = true;
    list.push_back(std::move(rule));
  }
  if (list.empty()) {
    std::cerr << "no rules in " << rulesPath << "\n";
    return 1;
  }
  TLineQuery rules;
  rules.Rules = std::make_shared<const TRuleMatcher>(list);

  const std::string file = Quoted(path);
  const std::string rgFind = "rg -n -F " + Quoted(word) + " " + file;
  const std::string rgRules = "rg -n -f " + Quoted(rulesPath) + " " + file;
  std::system(("cat " + file + " > /dev/null").c_str());  // the file in the page cache
  std::vector<TFill> findFills, rulesFills;
  std::vector<double> findRgs, rulesRgs;
  for (int round = 0; round < KRounds; ++round) {
    findRgs.push_back(SecondsOf(rgFind + " > /dev/null"));
    findFills.push_back(Fill(path, size, find));
    rulesRgs.push_back(SecondsOf(rgRules + " > /dev/null"));
    rulesFills.push_back(Fill(path, size, rules));
  }
  std::cout << std::fixed;
  std::cout << "file_bytes " << size << "\n"
            << "rules " << list.size() << "\n";
  const bool ok =
      Report("find", findFills, findRgs, "rg -c -F " + Quoted(word) + " " + file) &&
      Report("rules", rulesFills, rulesRgs, "rg -c -f " + Quoted(rulesPath) + " " + file);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3) return Run(args[0], args[1], args[2]);
  std::cerr << "usage: matching_bench FILE WORD RULES\n";
  return 2;
}
