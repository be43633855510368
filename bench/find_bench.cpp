// Measures find on a real file and prints `key value` lines that tools/bench.sh sets against
// `rg -F -c` run in the same script.
//
//   find_bench FILE NEEDLE [-i]   the whole of FILE searched from its start for NEEDLE (ASCII
//                                 letters in either case with -i), as Find next searches it
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "follower/file_search.h"

namespace {

using namespace quorv;
using TClock = std::chrono::steady_clock;

int Find(const std::string& file, const std::string& needle, bool ignoreCase) {
  TFindRequest request;
  request.File = TLocalFileSystem().Open(file);
  if (!request.File) {
    std::cerr << "cannot open " << file << "\n";
    return 1;
  }
  request.End = std::filesystem::file_size(file);
  request.Needles = {{needle, TNeedleForm::Any}};
  request.IgnoreAsciiCase = ignoreCase;
  TFindJob job(std::move(request));
  const auto start = TClock::now();
  job.Run([] {});
  const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
  const TFindResult result = job.TakeResult().value();
  std::cout << std::fixed << "find_seconds " << seconds << "\n"
            << "found " << (result.Outcome == TFindResult::TOutcome::Found ? "yes" : "no") << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2) return Find(args[0], args[1], false);
  if (args.size() == 3 && args[2] == "-i") return Find(args[0], args[1], true);
  std::cerr << "usage: find_bench FILE NEEDLE [-i]\n";
  return 2;
}
