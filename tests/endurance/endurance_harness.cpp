/*
 * Starts a log writer and logrotate as child processes, polls the real follower over the file they
 * change, and checks the view and the alerts against the bytes the follower read. File reads pass
 * through TRecordingFile, so TModelWindow can recall a shown line after the file has moved on.
 * TCheckedFollower::Poll snapshots the window, lets the follower act once and compares the alerts
 * raised with those due; mismatches are counted and come out through AlertsExact. TWriterProcess
 * sends one-byte commands down one pipe and takes one-line answers from another, so a command that
 * has an answer must be followed by reading it.
 */
#include "endurance_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace quorv::endurance {
namespace {

// Limit for one answer of the writer, not for the whole run.
constexpr auto KAnswerWait = std::chrono::seconds(60);
constexpr const char* KLogrotate = "/usr/sbin/logrotate";

// A line as it can be printed in a failure: at most 120 bytes, other bytes than printable
// ASCII as \xNN.
std::string Printable(std::string_view line) {
  std::string out;
  for (const char c : line.substr(0, 120)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      static constexpr char KHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += KHex[byte >> 4];
      out += KHex[byte & 15];
    }
  }
  // The size given is that of the whole line: 300 bytes print as the first 120 and "...(300
  // bytes)".
  if (line.size() > 120) out += "...(" + std::to_string(line.size()) + " bytes)";
  return out;
}

// Relies on SIGPIPE being ignored, which the TWriterProcess constructor sees to: writing to an
// ended writer then returns an error instead of killing the test.
void SendCommand(int fd, char command) {
  // The writer may have ended already; a lost command then shows in its answer.
  [[maybe_unused]] const ssize_t ignored = ::write(fd, &command, 1);
}

}  // namespace

// The environment is read at each call. Text that is no number gives 0, which Scaled turns into a
// count of 1.
double Scale() {
  if (const char* text = std::getenv("QUORV_ENDURANCE_SCALE")) return std::atof(text);
#if defined(__SANITIZE_ADDRESS__)
  return 0.25;
#else
  return 1.0;
#endif
}

// Rounds down but never to zero, so a scaled loop still runs: at 0.25, 1000 becomes 250, while 2
// becomes 0.5, is cut to 0 and raised to 1.
std::uint64_t Scaled(std::uint64_t count) {
  return std::max<std::uint64_t>(1,
                                 static_cast<std::uint64_t>(static_cast<double>(count) * Scale()));
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::uint64_t from) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  struct stat st {};
  // The size only saves reallocations. The file may grow or shrink meanwhile, so the loop below
  // decides where it ends.
  if (::fstat(fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) > from) {
    bytes.reserve(static_cast<std::size_t>(static_cast<std::uint64_t>(st.st_size) - from));
  }
  char piece[1 << 16];
  ssize_t n;
  // Each read starts after the bytes already held, so short reads are simply continued. A `from`
  // at or past the end gives an empty string, not nullopt.
  while ((n = ::pread(fd, piece, sizeof piece, static_cast<off_t>(from + bytes.size()))) > 0) {
    bytes.append(piece, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // An error halfway drops what was read, so a caller never takes a part for the whole.
  if (n < 0) return std::nullopt;
  return bytes;
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A missing file counts as 0, the same as an empty one.
std::uint64_t FileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// Compares bytes, whatever the line's encoding. "ERROR disk full ERROR" gives 2.
std::size_t PhrasesIn(std::string_view line) {
  std::size_t count = 0;
  for (const std::string& phrase : WatchPhrases()) {
    if (line.find(phrase) != std::string_view::npos) ++count;
  }
  return count;
}

pid_t Spawn(const std::vector<std::string>& argv, int output) {
  // Built before the fork, since allocating in the child of a threaded process could deadlock. The
  // pointers lead into `argv`, which must hold at least the program's path; execv does not search
  // PATH.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // dup2 clears close-on-exec on the copies, so `output` itself may carry that flag. If execv
    // fails, the child ends with 127 and the caller learns of it through waitpid.
    if (output >= 0) {
      ::dup2(output, STDOUT_FILENO);
      ::dup2(output, STDERR_FILENO);
    }
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

TWriterProcess::TWriterProcess(const std::string& path, const std::vector<std::string>& options) {
  ::signal(SIGPIPE, SIG_IGN);
  int control[2];
  int report[2];
  // Close-on-exec keeps these ends out of other children such as logrotate. A stray copy of the
  // report's write end would hide the writer's death, as no end of file would come.
  if (::pipe2(control, O_CLOEXEC) != 0 || ::pipe2(report, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  // Inheritable copies of the writer's ends, closed again right after the fork.
  const int childControl = ::fcntl(control[0], F_DUPFD, 3);
  // F_DUPFD takes the lowest free number from 3 up and leaves close-on-exec off, so the numbers
  // passed in the arguments are valid in the child.
  const int childReport = ::fcntl(report[1], F_DUPFD, 3);
  std::vector<std::string> argv = {QUORV_LOG_WRITER, "--path=" + path};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back("--control=" + std::to_string(childControl));
  argv.push_back("--report=" + std::to_string(childReport));
  FPid = Spawn(argv);
  // The parent must drop its copy of the report's write end, or Answer would never see end of file
  // after the writer dies.
  for (const int fd : {control[0], report[1], childControl, childReport}) ::close(fd);
  FControl = control[1];
  FReport = report[0];
  if (FPid < 0) {
    ADD_FAILURE() << "cannot start " << QUORV_LOG_WRITER;
    return;
  }
  Answer("ready");  // from here on the file exists and a SIGHUP is safe
}

TWriterProcess::~TWriterProcess() {
  // A set FExitStatus means the process has been reaped. Its pid may since belong to another
  // process, so it must not be signalled again.
  if (FPid > 0 && !FExitStatus) {
    ::kill(FPid, SIGKILL);
    Reap(0);
  }
  if (FControl >= 0) ::close(FControl);
  if (FReport >= 0) ::close(FReport);
}

// Returns only once the writer has confirmed, so the counts describe the file as it then stands
// until Resume.
std::optional<TWriterCount> TWriterProcess::Pause() {
  SendCommand(FControl, 'p');
  return Answer("paused");
}

void TWriterProcess::Resume() { SendCommand(FControl, 'r'); }

void TWriterProcess::HangUp() const { ::kill(FPid, SIGHUP); }

// Answer may already have reaped the process on end of file, hence the tests of FExitStatus before
// killing and before waiting.
std::optional<TWriterCount> TWriterProcess::Finish() {
  SendCommand(FControl, 'q');
  std::optional<TWriterCount> count = Answer("done");
  if (!count && !FExitStatus) ::kill(FPid, SIGKILL);  // hung: end it rather than wait for ever
  if (!FExitStatus) Reap(0);
  // An empty status also differs from 0, so a failed wait counts as a failure and is printed as
  // -1.
  if (FExitStatus != 0) {
    ADD_FAILURE() << "log_writer ended with status " << FExitStatus.value_or(-1);
    return std::nullopt;
  }
  return count;
}

// `options` goes to waitpid; 0 blocks until the process ends. Death by a signal is stored as 128
// plus its number, as shells do: SIGKILL gives 137.
bool TWriterProcess::Reap(int options) {
  int status = 0;
  if (::waitpid(FPid, &status, options) != FPid) return false;
  FExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

// Collects report bytes in FPending until they hold a full line, then takes that line and compares
// its first word with `word`.
std::optional<TWriterCount> TWriterProcess::Answer(std::string_view word) {
  const auto deadline = std::chrono::steady_clock::now() + KAnswerWait;
  std::size_t end;
  while ((end = FPending.find('\n')) == std::string::npos) {
    pollfd p{FReport, POLLIN, 0};
    // Short waits let the deadline be checked while the writer stays silent.
    const int ready = ::poll(&p, 1, 100);
    if (ready > 0) {
      char bytes[256];
      const ssize_t n = ::read(FReport, bytes, sizeof bytes);
      // End of file means the writer's report end is closed. The wait for its status comes first
      // so that the failure can name it.
      if (n <= 0) {
        Reap(0);
        ADD_FAILURE() << "log_writer ended (status " << FExitStatus.value_or(-1)
                      << ") without answering '" << word << "'";
        return std::nullopt;
      }
      FPending.append(bytes, static_cast<std::size_t>(n));
    } else if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "log_writer did not answer '" << word << "' in time";
      return std::nullopt;
    }
  }
  std::istringstream answer(FPending.substr(0, end));
  // Bytes after the newline stay for the next call, as one read may bring more than one answer.
  FPending.erase(0, end + 1);
  std::string said;
  TWriterCount count;
  // "paused 120 9000" gives 120 lines and 9000 bytes; a word alone leaves both at 0.
  answer >> said >> count.Lines >> count.Bytes;
  if (said != word) {
    ADD_FAILURE() << "log_writer answered '" << said << "', not '" << word << "'";
    return std::nullopt;
  }
  return count;
}

// The snapshot is taken now because the same poll may extend the lines after loading them.
// FChanged is cleared so that it tells only of growth since this load.
void TModelWindow::SetLines(std::shared_ptr<const TLineSource> lines) {
  FShown = std::move(lines);
  FLoaded = Snapshot();
  ++FLoads;
  FChanged.reset();
}

// Only the bytes actually returned are remembered; the rest of `into` may hold anything.
std::optional<std::size_t> TRecordingFile::ReadAt(std::uint64_t offset, std::span<char> into) {
  const std::optional<std::size_t> got = FReal->ReadAt(offset, into);
  if (got) Remember(offset, std::string_view(into.data(), *got));
  return got;
}

// Keeps the runs in FRead disjoint, with the newest read winning. With [0,10) stored, a read of
// [4,7) leaves [0,4), [4,7) and [7,10). A read of NULs still removes what it overlaps, so older
// bytes do not pass for current ones.
void TRecordingFile::Remember(std::uint64_t offset, std::string_view bytes) {
  const std::uint64_t end = offset + bytes.size();
  const std::lock_guard lock(FMutex);
  // Runs that overlap the new bytes keep only what lies outside them.
  auto it = FRead.upper_bound(offset);
  // The run that starts at or before `offset` may reach into the new bytes. Only one can, as runs
  // do not overlap.
  if (it != FRead.begin()) --it;
  while (it != FRead.end() && it->first < end) {
    const std::uint64_t runStart = it->first;
    const std::uint64_t runEnd = runStart + it->second.size();
    if (runEnd <= offset) {
      ++it;
      continue;
    }
    std::string run = std::move(it->second);
    it = FRead.erase(it);
    if (runStart < offset) FRead.emplace(runStart, run.substr(0, offset - runStart));
    if (runEnd > end) FRead.emplace(end, run.substr(end - runStart));
  }
  // A run of NULs holds no line: the sparse gigabytes of a growing file are not kept.
  if (bytes.find_first_not_of('\0') != std::string_view::npos) FRead.emplace(offset, bytes);
}

// Joins neighbouring runs and gives up at the first gap. With runs [0,4) and [4,7), a call for
// [2,6) takes two bytes from each. An empty range gives an empty string.
std::optional<std::string> TRecordingFile::Recall(std::uint64_t from, std::uint64_t to) const {
  std::string bytes;
  const std::lock_guard lock(FMutex);
  auto it = FRead.upper_bound(from);
  if (it != FRead.begin()) --it;
  for (std::uint64_t at = from; at < to; ++it) {
    if (it == FRead.end() || it->first > at || it->first + it->second.size() <= at) {
      return std::nullopt;
    }
    const std::uint64_t take = std::min<std::uint64_t>(to, it->first + it->second.size()) - at;
    bytes.append(it->second, at - it->first, take);
    at += take;
  }
  return bytes;
}

// Finds the line's byte range in the index and takes those bytes from the recording. A source of
// another type or an unrecorded range fails the test and gives an empty line.
std::string TModelWindow::RecalledFrom(const TLineSource* shown, std::size_t index) {
  const auto* lines = dynamic_cast<const TFileLines*>(shown);
  const auto* file = lines ? dynamic_cast<const TRecordingFile*>(lines->File().get()) : nullptr;
  if (!file) {
    ADD_FAILURE() << "the view was not given a recorded file's lines";
    return {};
  }
  const TLineIndex::TRange range = lines->Index().Range(index);
  std::optional<std::string> bytes = file->Recall(range.Start, range.End);
  if (!bytes) ADD_FAILURE() << "line " << index << " was shown but never read";
  return bytes.value_or(std::string());
}

// Copies the last line's bytes, so the snapshot stays true when that line grows. No lines, or none
// shown yet, gives a count of 0 and no open line, so an open snapshot has at least one line.
TModelWindow::TSnapshot TModelWindow::Snapshot() const {
  if (!FShown || FShown->Count() == 0) return {};
  const std::size_t count = FShown->Count();
  return {count, FShown->LastLineOpen(), Recalled(count - 1)};
}

// The watch only posts its calls; they wait in FWakes until Poll runs them. The queue is declared
// before the watch and the watch before the follower, so each exists before its user and outlives
// it.
TCheckedFollower::TCheckedFollower()
    : FChanges([this](std::function<void()> call) { FWakes.Post(std::move(call)); }),
      FFollower(FWindow, FFiles, FWorker, &FChanges) {
  TLineBuffer phrases;
  // The follower watches for the same phrases that PhrasesIn counts, which makes the two totals
  // comparable.
  for (const std::string& phrase : WatchPhrases()) phrases.Add(phrase);
  FFollower.SetWatchList(PhraseList(phrases));
}

void TCheckedFollower::Open(const std::string& path) { FFollower.OpenFile(path); }

void TCheckedFollower::Poll() {
  const TModelWindow::TSnapshot before = FWindow.Snapshot();
  // Keeps the old lines and their recorded file alive through a reload, since HeldByARewrite reads
  // them afterwards.
  const std::shared_ptr<const TLineSource> shownBefore = FWindow.FShown;
  const std::size_t loadsBefore = FWindow.FLoads;
  const std::uint64_t alertsBefore = FWindow.FAlerts;
  FWindow.FChanged.reset();
  if (FWakes.RunPosted() == 0) {
    FFollower.PollTick();
  } else {
    ++FFigures.Woken;
  }
  ++FFigures.Polls;

  std::string fault;
  // The text from which growth is measured: what was shown before the poll or, after a reload,
  // what was loaded.
  TModelWindow::TSnapshot base = before;
  if (FWindow.FLoads != loadsBefore) {
    base = FWindow.FLoaded;
    ++FFigures.Reloads;
    for (std::size_t i = 0; i < base.Count; ++i) {
      if (PhrasesIn(FWindow.Recalled(i)) != 0) ++FFigures.PhraseLinesReloaded;
    }
  }
  std::uint64_t expected = 0;
  if (FWindow.FLoads != loadsBefore) {
    // A poll's full load brings text never matched: each of its lines counts as new, unless
    // the text is the one shown before rewritten, whose lines count only beyond those it held.
    // (The last line as loaded: the same poll may have extended it since.)
    const std::multiset<std::string> held = HeldByARewrite(before, shownBefore.get(), base);
    // A copy used up line by line: a line held twice before and loaded three times is due alerts
    // once.
    std::multiset<std::string> left = held;
    for (std::size_t i = 0; i < base.Count; ++i) {
      const std::string line = i + 1 == base.Count ? base.Last : FWindow.Recalled(i);
      const std::size_t phrases = PhrasesIn(line);
      if (phrases == 0) continue;
      if (const auto kept = left.find(line); kept != left.end()) {
        // Erasing by iterator removes one copy; erasing by value would drop its repeats too.
        left.erase(kept);
      } else {
        expected += phrases;
      }
    }
  }
  if (FWindow.FChanged) {
    const std::size_t count = FWindow.Shown()->Count();
    const std::size_t changed = *FWindow.FChanged;
    // An unfinished last line is itself the first to change: 5 lines give 4 if the last is open, 5
    // if it is finished.
    const std::size_t first = base.Open ? base.Count - 1 : base.Count;
    if (changed != first) {
      fault = "appended from line " + std::to_string(changed) + ", not " + std::to_string(first);
    } else if (base.Open && !FWindow.Recalled(first).starts_with(base.Last)) {
      fault = "the unfinished line '" + Printable(base.Last) + "' became '" +
              Printable(FWindow.Recalled(first)) + "'";
    }
    for (std::size_t i = changed; i < count; ++i) expected += PhrasesIn(FWindow.Recalled(i));
    // Phrases in the open part were counted earlier. "x ERROR" growing to "x ERROR disk full" adds
    // 2 and takes back 1, leaving one alert due.
    if (base.Open && changed == first) expected -= PhrasesIn(base.Last);
    FFigures.LinesByGrowth += count - changed;
  }
  const std::uint64_t raised = FWindow.FAlerts - alertsBefore;
  FFigures.Alerts += raised;
  // Compared only without an earlier fault, as `expected` rests on the change having started at
  // the right line.
  if (fault.empty() && raised != expected) {
    fault = std::to_string(raised) + " alerts raised, " + std::to_string(expected) + " due";
  }
  if (fault.empty()) return;
  // Later faults often follow from the first, so only that one is described.
  if (FAlertFaults++ == 0)
    FFirstAlertFault = "poll " + std::to_string(FFigures.Polls) + ": " + fault;
}

std::multiset<std::string> TCheckedFollower::HeldByARewrite(
    const TModelWindow::TSnapshot& before, const TLineSource* shownBefore,
    const TModelWindow::TSnapshot& loaded) const {
  // An unfinished first line could still change, so it cannot identify a text; a second line or a
  // closed single one proves it finished.
  const auto finishedFirst = [](const TModelWindow::TSnapshot& snapshot) {
    return snapshot.Count > 1 || (snapshot.Count == 1 && !snapshot.Open);
  };
  if (!shownBefore || !finishedFirst(before) || !finishedFirst(loaded) ||
      TModelWindow::RecalledFrom(shownBefore, 0) != FWindow.Recalled(0)) {
    return {};
  }
  std::multiset<std::string> held;
  for (std::size_t i = 0; i < before.Count; ++i) {
    // The last line comes from the snapshot, which holds it as it was before the poll.
    std::string line =
        i + 1 == before.Count ? before.Last : TModelWindow::RecalledFrom(shownBefore, i);
    if (PhrasesIn(line) != 0) held.insert(std::move(line));
  }
  return held;
}

// `busy` is asked after each poll, so at least one poll takes place even with a limit of 0.
bool TCheckedFollower::PollWhile(const std::function<bool()>& busy,
                                 std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    Poll();
    if (!busy()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    FWakes.AwaitPost(std::chrono::milliseconds(1));
  }
}

testing::AssertionResult TCheckedFollower::ViewIs(
    const std::vector<std::string_view>& expected) const {
  const TLineSource* shown = FWindow.Shown();
  const std::size_t count = shown ? shown->Count() : 0;
  // A view without lines counts as empty. Differing bytes are reported before a differing count: 5
  // lines against 7 with equal starts give "the first 5 agree".
  const std::size_t common = std::min(count, expected.size());
  std::size_t i = 0;
  while (i < common && shown->LineBytes(i) == expected[i]) ++i;
  if (i == common && count == expected.size()) return testing::AssertionSuccess();
  auto failure = testing::AssertionFailure();
  failure << "the view shows " << count << " lines, the file holds " << expected.size();
  if (i < common) {
    failure << "; line " << i << " differs:\n  file: '" << Printable(expected[i]) << "'\n  view: '"
            << Printable(shown->LineBytes(i)) << "'";
  } else {
    failure << "; the first " << common << " agree";
  }
  return failure;
}

// Reads the file anew, so the writer should be paused or finished: lines added since the last poll
// would show as a difference.
testing::AssertionResult TCheckedFollower::ViewIsFile(const std::string& path) const {
  const std::optional<std::string> bytes = ReadWholeFile(path);
  if (!bytes) return testing::AssertionFailure() << "cannot read " << path;
  return ViewIs(ModelLineViews(*bytes));
}

testing::AssertionResult TCheckedFollower::AlertsExact() const {
  if (FAlertFaults == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << FAlertFaults << " polls went wrong; the first, " << FFirstAlertFault;
}

TLogrotate::TLogrotate(const TTempDir& folder, const std::string& log,
                       const std::string& directives)
    : FConfig(folder.File("logrotate.conf")),
      FState(folder.File("logrotate.state")),
      FOutput(folder.File("logrotate.out")) {
  // The quotes allow spaces in the log's path. The mode is set explicitly because logrotate
  // refuses a configuration that group or others can write, which a loose umask would allow.
  WriteWholeFile(FConfig, "\"" + log + "\" {\n" + directives +
                              "\n    rotate 3\n    nocompress\n    missingok\n}\n");
  ::chmod(FConfig.c_str(), 0644);
}

testing::AssertionResult TLogrotate::Rotate(const std::function<void()>& meanwhile) {
  const int output = ::open(FOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // Output goes to a file because nobody drains a pipe while `meanwhile` runs. The private state
  // file keeps the system's own untouched, and -f rotates whether or not it is due.
  const pid_t pid = Spawn({KLogrotate, "-f", "-s", FState, FConfig}, output);
  ::close(output);
  if (pid < 0) return testing::AssertionFailure() << "cannot start " << KLogrotate;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  // WNOHANG returns 0 while logrotate runs, so the follower can be polled in the midst of a
  // rotation. On timeout the process is killed and reaped, leaving no zombie.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return testing::AssertionFailure() << "logrotate did not end within a minute";
    }
    meanwhile();
  }
  // The failure prints the raw wait status, in which exit code 1 appears as 256.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "logrotate failed (status " << status << "):\n"
                                     << ReadWholeFile(FOutput).value_or("");
}

void PrintFigures(std::string_view test, const TCheckedFollower& follower,
                  std::uint64_t linesWritten, std::string_view extra) {
  const TFollowFigures& figures = follower.Figures();
  const TLineSource* shown = follower.Window().Shown();
  std::cout << "[ figures  ] " << test << ": lines written " << linesWritten << ", lines shown "
            << (shown ? shown->Count() : 0) << ", polls " << figures.Polls << " (woken "
            << figures.Woken << ")"
            << ", lines appended or extended by polls " << figures.LinesByGrowth << ", alerts "
            << figures.Alerts << ", reloads " << figures.Reloads
            << ", phrase lines that came with a reload " << figures.PhraseLinesReloaded;
  if (!extra.empty()) std::cout << ", " << extra;
  // Flushes, so the figures are out even if a later test crashes.
  std::cout << std::endl;
}

}  // namespace quorv::endurance
