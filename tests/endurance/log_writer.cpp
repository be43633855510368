// A log writer for the endurance tests: appends the lines of a TLineRecipe to a file from a
// process of its own, the way real programs do.
//
//   log_writer --path=FILE --seed=N [--script=ascii|japanese|mixed] [--phrase-every=K]
//              [--style=whole|pieces|crlf-split|blocks]
//              [--pause-us=N] [--rate=BYTES_PER_SECOND] [--control=FD --report=FD]
//              [--offset=append|keep]
//
// Styles: whole writes each line with one write(); pieces cuts each line (its line end too) at
// up to three random places and pauses between the pieces; crlf-split ends every line with
// CR LF and writes the CR and the LF separately with a pause between; blocks buffers like
// stdio and writes 64 KiB blocks that cut lines anywhere.
//
// The file is opened with O_APPEND and reopened at the next line boundary after SIGHUP (as a
// daemon does after log rotation); with --offset=keep it is opened without O_APPEND, at its
// end, and written at the writer's own offset, like the output of `program > FILE`: a file cut
// short meanwhile gets a hole of NULs up to that offset; "ready 0 0" on the report pipe tells that
// the file is open and SIGHUP is handled. Commands, one byte each on the control pipe: 'p' pauses
// at the next write boundary (which may be inside a line) and answers "paused LINES BYTES"; 'r'
// resumes; 'q' ends after the current line and answers "done LINES BYTES". End of file on the
// control pipe ends the writer.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "log_lines.h"

namespace quorv::endurance {
namespace {

volatile sig_atomic_t GReopen = 0;

void OnHangUp(int) { GReopen = 1; }

enum class TStyle { Whole, Pieces, CrLfSplit, Blocks };

struct TOptions {
  std::string Path;
  TLineRecipe Recipe;
  TStyle Style = TStyle::Whole;
  std::chrono::microseconds Pause{200};
  std::uint64_t Rate = 0;  // bytes per second; 0: as fast as possible
  int Control = -1;
  int Report = -1;
  bool KeepOffset = false;  // write at the writer's own offset, not at the file's end
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "log_writer: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(2);
}

std::optional<TOptions> ParseOptions(int argc, char** argv) {
  TOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const std::size_t eq = arg.find('=');
    if (arg.substr(0, 2) != "--" || eq == std::string_view::npos) return std::nullopt;
    const std::string_view key = arg.substr(2, eq - 2);
    const std::string value(arg.substr(eq + 1));
    const auto number = [&] { return std::strtoull(value.c_str(), nullptr, 10); };
    if (key == "path") {
      options.Path = value;
    } else if (key == "seed") {
      options.Recipe.Seed = number();
    } else if (key == "script") {
      options.Recipe.Script = value == "ascii"      ? TScript::Ascii
                              : value == "japanese" ? TScript::Japanese
                                                    : TScript::Mixed;
    } else if (key == "phrase-every") {
      options.Recipe.PhraseEvery = number();
    } else if (key == "style") {
      options.Style = value == "pieces"       ? TStyle::Pieces
                      : value == "crlf-split" ? TStyle::CrLfSplit
                      : value == "blocks"     ? TStyle::Blocks
                                              : TStyle::Whole;
    } else if (key == "pause-us") {
      options.Pause = std::chrono::microseconds(number());
    } else if (key == "rate") {
      options.Rate = number();
    } else if (key == "control") {
      options.Control = static_cast<int>(number());
    } else if (key == "report") {
      options.Report = static_cast<int>(number());
    } else if (key == "offset") {
      options.KeepOffset = value == "keep";
    } else {
      return std::nullopt;
    }
  }
  if (options.Path.empty()) return std::nullopt;
  return options;
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("write");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

class TWriter {
public:
  explicit TWriter(TOptions options) : FOptions(std::move(options)), FRandom(FOptions.Recipe.Seed) {
    Open();
  }

  void Run() {
    Answer("ready");
    FStart = std::chrono::steady_clock::now();
    for (std::uint64_t i = 0;; ++i) {
      WriteLine(i);
      ++FLines;
      if (GReopen) Reopen();
      if (FQuit) break;
    }
    Flush();
    Answer("done");
  }

private:
  void WriteLine(std::uint64_t i) {
    std::string line = LineText(FOptions.Recipe, i);
    const std::string_view end =
        FOptions.Style == TStyle::CrLfSplit ? "\r\n" : LineEnd(FOptions.Recipe, i);
    line += end;
    switch (FOptions.Style) {
      case TStyle::Whole:
        Put(line);
        break;
      case TStyle::Blocks:
        FBlock += line;
        if (FBlock.size() >= KBlockSize) {
          const std::string block = FBlock.substr(0, KBlockSize);
          FBlock.erase(0, KBlockSize);
          Put(block);  // last: a pause flushes what is left in FBlock
        }
        break;
      case TStyle::CrLfSplit:
        Put(std::string_view(line).substr(0, line.size() - 1));
        Rest();
        Put("\n");
        break;
      case TStyle::Pieces: {
        std::vector<std::size_t> cuts;
        for (std::uint64_t n = FRandom.Below(4); n > 0; --n)
          cuts.push_back(FRandom.Below(line.size()));
        cuts.push_back(line.size());
        std::sort(cuts.begin(), cuts.end());
        std::size_t from = 0;
        for (const std::size_t cut : cuts) {
          if (cut == from) continue;
          if (from != 0) Rest();
          Put(std::string_view(line).substr(from, cut - from));
          from = cut;
        }
        break;
      }
    }
  }

  void Put(std::string_view bytes) {
    WriteAll(FFd, bytes);
    FBytes += bytes.size();
    Pace();
    Obey();
  }

  void Rest() const { std::this_thread::sleep_for(FOptions.Pause); }

  // Keeps to the rate by sleeping when ahead of it.
  void Pace() const {
    if (FOptions.Rate == 0) return;
    const auto due = std::chrono::duration<double>(static_cast<double>(FBytes) /
                                                   static_cast<double>(FOptions.Rate));
    const auto ahead = due - (std::chrono::steady_clock::now() - FStart);
    if (ahead > std::chrono::microseconds(100)) std::this_thread::sleep_for(ahead);
  }

  // Handles the commands waiting on the control pipe, blocking while paused.
  void Obey() {
    if (FOptions.Control < 0) return;
    bool paused = false;
    std::chrono::steady_clock::time_point pausedAt;
    for (;;) {
      pollfd p{FOptions.Control, POLLIN, 0};
      const int ready = ::poll(&p, 1, paused ? -1 : 0);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return;
      char command = 0;
      const ssize_t n = ::read(FOptions.Control, &command, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) std::_Exit(3);  // the test is gone
      if (command == 'p') {
        Flush();
        Answer("paused");
        pausedAt = std::chrono::steady_clock::now();
        paused = true;
      } else if (command == 'r') {
        if (paused) FStart += std::chrono::steady_clock::now() - pausedAt;  // pauses do not count
        return;
      } else if (command == 'q') {
        FQuit = true;
        return;
      }
    }
  }

  void Flush() {
    if (FBlock.empty()) return;
    WriteAll(FFd, FBlock);
    FBytes += FBlock.size();
    FBlock.clear();
  }

  void Answer(std::string_view word) const {
    if (FOptions.Report < 0) return;
    WriteAll(FOptions.Report, std::string(word) + " " + std::to_string(FLines) + " " +
                                  std::to_string(FBytes) + "\n");
  }

  // The file open for writing at its end; -1 when it cannot be opened.
  int OpenAtEnd() const {
    const int append = FOptions.KeepOffset ? 0 : O_APPEND;
    const int fd = ::open(FOptions.Path.c_str(), O_WRONLY | append | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0 && FOptions.KeepOffset) ::lseek(fd, 0, SEEK_END);
    return fd;
  }

  void Open() {
    FFd = OpenAtEnd();
    if (FFd < 0) Fail("open " + FOptions.Path);
  }

  // A path that cannot be opened now (a folder stands there) is tried again after the next line.
  void Reopen() {
    const int fd = OpenAtEnd();
    if (fd < 0) return;
    Flush();
    ::close(FFd);
    FFd = fd;
    GReopen = 0;
  }

  static constexpr std::size_t KBlockSize = 64 * 1024;

  TOptions FOptions;
  TRandom FRandom;
  int FFd = -1;
  std::uint64_t FLines = 0;
  std::uint64_t FBytes = 0;
  std::string FBlock;
  bool FQuit = false;
  std::chrono::steady_clock::time_point FStart;
};

}  // namespace
}  // namespace quorv::endurance

int main(int argc, char** argv) {
  using namespace quorv::endurance;
  const std::optional<TOptions> options = ParseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr, "log_writer: bad arguments (see log_writer.cpp)\n");
    return 1;
  }
  struct sigaction action {};
  action.sa_handler = OnHangUp;
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGHUP, &action, nullptr);
  TWriter(*options).Run();
  return 0;
}
