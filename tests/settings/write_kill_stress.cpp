// SIGKILL at any moment of WriteGeometry leaves the settings file whole: a child process writes
// the geometry into a hand-edited file and is killed after a random delay, a thousand times;
// each time the file must hold the old bytes or the new bytes exactly, and the same phrases.
//
// The delay only spreads the kills over the write; no outcome depends on it. It is drawn from
// zero to what an unkilled writer takes (the median of a few), as measured first on this machine.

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

#include "settings/geometry.h"
#include "settings/watch_phrases.h"
#include "temp_dir.h"

namespace quorv {
namespace {

using TClock = std::chrono::steady_clock;

constexpr int KKills = 1000;
constexpr int KCalibrationRuns = 9;
const TGeometry KNewGeometry{-12, 300, 480, 640};

// A file as a user leaves it, with enough phrases that writing it takes a while.
std::string HandEditedFile() {
  std::string text =
      "; Quorvwatch\r\n"
      "[Env]\r\n"
      "top = 5\r\n"
      "Left=\"688\"\r\n"
      "\r\n"
      "[watching words]\r\n"
      "ERROR\r\n"
      "  warn\r\n"
      "a = b\r\n"
      "; not watched\r\n"
      "# watched\r\n"
      "\x82\xa0\x83X\x83g\r\n";
  for (int i = 0; i < 400; ++i) text += "phrase number " + std::to_string(i) + " of the list\r\n";
  return text;
}

std::vector<std::string> PhrasesAt(const std::string& path) {
  const TWatchPhrases read = ReadWatchPhrases(path);
  EXPECT_EQ(read.Error, std::nullopt);
  std::vector<std::string> phrases;
  for (std::size_t i = 0; i < read.Phrases.Count(); ++i) phrases.emplace_back(read.Phrases.Line(i));
  return phrases;
}

// A child process that writes KNewGeometry to `path` and exits with 0 when that succeeded.
pid_t StartWriter(const std::string& path) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(WriteGeometry(path, KNewGeometry) ? 1 : 0);
  return pid;
}

// The writer's wait status.
int Reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Where the kills landed.
struct TKillTally {
  int BeforeTempFile = 0;  // killed, old file, no temporary file left
  int MidWrite = 0;        // killed, old file, a temporary file left behind
  int AfterRename = 0;     // killed, new file already in place
  int Finished = 0;        // the writer was done before the kill
};

TEST(WriteKillStress, FileIsAlwaysTheOldOrTheNewOne) {
  test::TTempDir dir;
  const std::string oldBytes = HandEditedFile();
  const std::string path = dir.Write("quorv.ini", oldBytes);
  const std::vector<std::string> phrases = PhrasesAt(path);
  ASSERT_EQ(phrases.size(), 405u);

  std::vector<TClock::duration> took;
  for (int i = 0; i < KCalibrationRuns; ++i) {
    dir.Write("quorv.ini", oldBytes);
    const TClock::time_point start = TClock::now();
    const int status = Reap(StartWriter(path));
    took.push_back(TClock::now() - start);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  const std::string newBytes = dir.Read("quorv.ini");
  ASSERT_NE(newBytes, oldBytes);
  ASSERT_EQ(dir.Entries().size(), 1u);
  std::nth_element(took.begin(), took.begin() + KCalibrationRuns / 2, took.end());
  const auto window = std::chrono::duration_cast<std::chrono::microseconds>(took[KCalibrationRuns / 2]);

  std::mt19937_64 random{std::random_device{}()};
  std::uniform_int_distribution<std::int64_t> delay(0, window.count());
  TKillTally tally;
  for (int kill = 0; kill < KKills && !HasFailure(); ++kill) {
    dir.Write("quorv.ini", oldBytes);
    const std::size_t entriesBefore = dir.Entries().size();
    const pid_t writer = StartWriter(path);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(writer, SIGKILL);
    const int status = Reap(writer);

    const std::string bytes = dir.Read("quorv.ini");
    EXPECT_TRUE(bytes == oldBytes || bytes == newBytes)
        << "kill " << kill << ": " << bytes.size() << " bytes, neither the old nor the new file";
    EXPECT_EQ(PhrasesAt(path), phrases) << "kill " << kill;
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0) << "kill " << kill;
      ++tally.Finished;
    } else if (bytes == newBytes) {
      ++tally.AfterRename;
    } else if (dir.Entries().size() > entriesBefore) {
      ++tally.MidWrite;
    } else {
      ++tally.BeforeTempFile;
    }
  }
  std::cout << "window " << window.count() << " us; of " << KKills << " kills " << tally.BeforeTempFile
            << " landed before the temporary file, " << tally.MidWrite << " while writing it, "
            << tally.AfterRename << " after the rename; " << tally.Finished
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
      EXPECT_EQ(::utimensat(AT_FDCWD, dir.Path(name).c_str(), times, 0), 0) << name;
    }
  }
  dir.Write("quorv.ini", oldBytes);
  EXPECT_EQ(WriteGeometry(path, KNewGeometry), std::nullopt);
  EXPECT_EQ(dir.Read("quorv.ini"), newBytes);
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"quorv.ini"}));
}

}  // namespace
}  // namespace quorv
