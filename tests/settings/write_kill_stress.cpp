// SIGKILL at any moment of WriteGeometry leaves the settings file whole: a process writes the
// geometry into a hand-edited file and is killed after a random delay, a thousand times; each
// time the file must hold the old bytes or the new bytes exactly, and the same phrases.
//
// The delay only spreads the kills over the write; no outcome depends on it. It runs from the
// moment the writer exists and is drawn from zero to what an unkilled write takes (the median
// of a few), as measured first on this machine.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "hand_edited_ini.h"
#include "lines_of.h"
#include "settings/geometry.h"
#include "settings/watch_phrases.h"
#include "settings_result_of.h"
#include "temp_dir.h"

namespace quorv {
namespace {

using TClock = std::chrono::steady_clock;

constexpr int KKills = 1000;
constexpr int KCalibrationRuns = 9;
const TGeometry KNewGeometry{-12, 300, 480, 640};

// The hand-edited file with enough phrases that writing it takes a while.
std::string HandEditedFile() {
  std::string text(KHandEditedIni);
  for (int i = 0; i < 400; ++i) text += "phrase number " + std::to_string(i) + " of the list\r\n";
  return text;
}

TLines PhrasesAt(const std::string& path) {
  const TSettingsResult<TLineBuffer> read = ReadWatchPhrases(path);
  EXPECT_EQ(ErrorText(read), std::nullopt);
  return read ? LinesOf(read.Value()) : TLines();
}

bool ReadAll(int fd, void* data, std::size_t size) {
  auto* at = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = ::read(fd, at, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  return ::write(fd, data, size) == static_cast<ssize_t>(size);  // pipe writes this small are whole
}

// Starts writer processes, each calling WriteGeometry(path, KNewGeometry) and exiting with 0
// when that succeeded. They are forked by a helper process forked when this object is made,
// while the test's heap is small: forking the test itself grows slow as its heap grows (much
// so under AddressSanitizer, which keeps freed memory in quarantine). The helper reaps a writer
// only when asked to, after the kill, so a writer's process id cannot be reused before that.
class TWriterStarter {
public:
  explicit TWriterStarter(const std::string& path) {
    int commands[2];
    int answers[2];
    if (::pipe2(commands, O_CLOEXEC) != 0 || ::pipe2(answers, O_CLOEXEC) != 0) return;
    FHelper = ::fork();
    if (FHelper == 0) {
      ::close(commands[1]);
      ::close(answers[0]);
      Serve(path, commands[0], answers[1]);
    }
    ::close(commands[0]);
    ::close(answers[1]);
    FCommands = commands[1];
    FAnswers = answers[0];
  }
  ~TWriterStarter() {
    ::close(FCommands);  // the helper ends when its commands end
    ::close(FAnswers);
    if (FHelper > 0) ::waitpid(FHelper, nullptr, 0);
  }
  TWriterStarter(const TWriterStarter&) = delete;
  TWriterStarter& operator=(const TWriterStarter&) = delete;

  // A writer that has just been forked: its process id, or -1.
  pid_t Start() {
    pid_t writer = -1;
    const char start = 's';
    if (FHelper <= 0 || !WriteAll(FCommands, &start, 1) ||
        !ReadAll(FAnswers, &writer, sizeof writer)) {
      return -1;
    }
    return writer;
  }

  // Waits for the writer last started to end: its wait status, or -1.
  int Reap() {
    int status = -1;
    const char reap = 'r';
    if (!WriteAll(FCommands, &reap, 1) || !ReadAll(FAnswers, &status, sizeof status)) return -1;
    return status;
  }

private:
  [[noreturn]] static void Serve(const std::string& path, int commands, int answers) {
    char command = 0;
    while (ReadAll(commands, &command, 1)) {
      const pid_t writer = ::fork();
      if (writer == 0) ::_exit(WriteGeometry(path, KNewGeometry) ? 0 : 1);
      int status = -1;
      if (!WriteAll(answers, &writer, sizeof writer) || !ReadAll(commands, &command, 1)) break;
      while (writer > 0 && ::waitpid(writer, &status, 0) < 0 && errno == EINTR) {
      }
      if (!WriteAll(answers, &status, sizeof status)) break;
    }
    ::_exit(0);
  }

  pid_t FHelper = -1;
  int FCommands = -1;
  int FAnswers = -1;
};

// Where the kills landed.
struct TKillTally {
  int BeforeTempFile = 0;  // killed, old file, no temporary file left
  int MidWrite = 0;        // killed, old file, a temporary file left behind
  int AfterRename = 0;     // killed, new file already in place
  int Finished = 0;        // the writer was done before the kill
};

bool ExitedWell(int status) { return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

TEST(WriteKillStress, FileIsAlwaysTheOldOrTheNewOne) {
  TTempDir dir;
  const std::string path = dir.File("quorv.ini");
  TWriterStarter writers(path);
  const std::string oldBytes = HandEditedFile();
  dir.Write("quorv.ini", oldBytes);
  const TLines phrases = PhrasesAt(path);
  ASSERT_EQ(phrases.size(), 406u);

  std::vector<TClock::duration> took;
  for (int i = 0; i < KCalibrationRuns; ++i) {
    dir.Write("quorv.ini", oldBytes);
    const TClock::time_point start = TClock::now();
    ASSERT_GT(writers.Start(), 0);
    const int status = writers.Reap();
    took.push_back(TClock::now() - start);
    ASSERT_TRUE(ExitedWell(status)) << status;
  }
  const std::string newBytes = dir.Read("quorv.ini");
  ASSERT_NE(newBytes, oldBytes);
  ASSERT_EQ(dir.Entries().size(), 1u);
  std::nth_element(took.begin(), took.begin() + KCalibrationRuns / 2, took.end());
  const auto window =
      std::chrono::duration_cast<std::chrono::microseconds>(took[KCalibrationRuns / 2]);

  std::mt19937_64 random{std::random_device{}()};
  std::uniform_int_distribution<std::int64_t> delay(0, window.count());
  TKillTally tally;
  for (int kill = 0; kill < KKills && !HasFailure(); ++kill) {
    dir.Write("quorv.ini", oldBytes);
    const std::size_t entriesBefore = dir.Entries().size();
    const pid_t writer = writers.Start();
    ASSERT_GT(writer, 0);  // never kill(-1)
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(writer, SIGKILL);
    const int status = writers.Reap();
    ASSERT_GE(status, 0);

    const std::string bytes = dir.Read("quorv.ini");
    EXPECT_TRUE(bytes == oldBytes || bytes == newBytes)
        << "kill " << kill << ": " << bytes.size() << " bytes, neither the old nor the new file";
    EXPECT_EQ(PhrasesAt(path), phrases) << "kill " << kill;
    if (WIFEXITED(status)) {
      EXPECT_TRUE(ExitedWell(status)) << "kill " << kill;
      ++tally.Finished;
    } else if (bytes == newBytes) {
      ++tally.AfterRename;
    } else if (dir.Entries().size() > entriesBefore) {
      ++tally.MidWrite;
    } else {
      ++tally.BeforeTempFile;
    }
  }
  std::cout << "window " << window.count() << " us; of " << KKills << " kills "
            << tally.BeforeTempFile << " landed before the temporary file, " << tally.MidWrite
            << " while writing it, " << tally.AfterRename << " after the rename; " << tally.Finished
            << " writers finished first\n";
  EXPECT_GT(tally.MidWrite, 0) << "no kill landed while the file was being written";

  // Killed writers' new files bear names of their own and never stand in the way of the next
  // write; they stay while recent, and the first write after they are an hour old removes them.
  const std::set<std::string> left = dir.Entries();
  EXPECT_EQ(left.size(), 1u + static_cast<std::size_t>(tally.MidWrite));
  const std::time_t longAgo = ::time(nullptr) - 2 * 60 * 60;
  const timespec times[2] = {{longAgo, 0}, {longAgo, 0}};
  for (const std::string& name : left) {
    if (name != "quorv.ini") {
      EXPECT_EQ(::utimensat(AT_FDCWD, dir.File(name).c_str(), times, 0), 0) << name;
    }
  }
  dir.Write("quorv.ini", oldBytes);
  EXPECT_EQ(ErrorText(WriteGeometry(path, KNewGeometry)), std::nullopt);
  EXPECT_EQ(dir.Read("quorv.ini"), newBytes);
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"quorv.ini"}));
}

}  // namespace
}  // namespace quorv
