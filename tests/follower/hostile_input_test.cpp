#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <random>

#include "follower_fixture.h"
#include "split_model.h"

namespace quorv {
namespace {

using HostileInputTest = FollowerTest;

// Nothing but regular files is read: these would block or never end.
TEST_F(HostileInputTest, SpecialFilesGetTheMessageAndNeverBlock) {
  const std::string fifo = (FDir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string socketPath = (FDir / "socket").string();
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

  for (const std::string& path :
       {fifo, socketPath, std::string("/dev/zero"), std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    FWindow.Messages.clear();
    FFollower.OpenFile(path);
    EXPECT_EQ(FWindow.Messages, std::vector<std::string>{std::string(KUnknownFileMessage)});
    FFollower.PollTick();
    EXPECT_EQ(FWindow.Messages.size(), 1u);
  }
  ::close(sock);
}

TEST_F(HostileInputTest, OverlongAndOddPathsAreHandled) {
  // A path longer than the system takes counts as missing: the follower waits for it.
  const std::string overlong = "/tmp/" + std::string(4096, 'x');
  FFollower.OpenFile(overlong);
  EXPECT_EQ(FFollower.State(), TFollowState::Pending);
  FFollower.PollTick();
  EXPECT_TRUE(FWindow.Messages.empty());

  // A path through a regular file is missing too, not an error.
  Write("x\n");
  FFollower.OpenFile(FPath + "/below");
  EXPECT_EQ(FFollower.State(), TFollowState::Pending);

  for (const std::string name : {"with spaces.log", "new\nline.log", "bad\xff\xfe utf8.log"}) {
    SCOPED_TRACE(name);
    const std::string path = (FDir / name).string();
    Write("line\n", path);
    FFollower.OpenFile(path);
    EXPECT_EQ(FFollower.FilePath(), path);
    EXPECT_EQ(FWindow.View(), TLines{"line"});
  }
}

// NULs are gaps between lines, never the end of the text.
TEST_F(HostileInputTest, RandomBytesWithNulsShowTheTextBetweenThem) {
  std::mt19937 random(3);
  std::string bytes(1 << 20, '\0');
  for (char& c : bytes) c = static_cast<char>(random() % 256);
  bytes[1000] = '\0';
  Write(bytes);
  FFollower.OpenFile(FPath);
  EXPECT_EQ(FWindow.View(), ModelLines(bytes));
  EXPECT_EQ(FFollower.LastSize(), bytes.size());
  AppendBytes("after\n");
  FFollower.PollTick();
  EXPECT_EQ(FWindow.View().back(), "after");
}

// A line of hundreds of megabytes with no line end keeps growing: each poll reads and matches
// only what was added, and the line stays one line.
TEST_F(HostileInputTest, HugeLineWithoutLineEndGrowsAsOneLine) {
  Watch({"needle"});
  const std::string piece(std::size_t{8} << 20, 'h');
  Write(piece);
  FFollower.OpenFile(FPath);
  for (int i = 0; i < 24; ++i) {
    AppendBytes(piece);
    FFollower.PollTick();
  }
  AppendBytes("needle");
  FFollower.PollTick();
  ASSERT_EQ(FFollower.Lines().Count(), 1u);
  EXPECT_EQ(FFollower.Lines().LineLength(0), piece.size() * 25 + 6);
  EXPECT_EQ(FWindow.Alerts, 1);
  EXPECT_TRUE(FWindow.Messages.empty());
}

// Running out of memory while loading is a failed load with the message, not a crash. The
// address-space limit is set in a child process; sanitizers need more address space than that.
TEST_F(HostileInputTest, LoadThatRunsOutOfMemoryGetsTheMessage) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "an address-space limit cannot be combined with a sanitizer";
#else
  // A hundred million empty lines: their index alone takes more than the limit below.
  {
    std::ofstream out(FPath, std::ios::binary);
    const std::string lines(1 << 20, '\n');
    for (int i = 0; i < 100; ++i) out << lines;
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{std::size_t{160} << 20, std::size_t{160} << 20};
    ::setrlimit(RLIMIT_AS, &limit);
    FFollower.OpenFile(FPath);
    const bool reported =
        FWindow.Messages == std::vector<std::string>{std::string(KUnknownFileMessage)};
    std::_Exit(reported && FFollower.Lines().Count() == 0 && !FWindow.Timer ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
#endif
}

}  // namespace
}  // namespace quorv
