#include "settings/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "settings/profile_writer.h"
#include "temp_dir.h"

namespace quorv {
namespace {

enum class TStep { Create, Write, Sync, Rename };

// The real file calls, except that one step fails.
class TFailingOps final : public TReplaceOps {
public:
  explicit TFailingOps(TStep step) : FStep(step) {}
  int Create(const std::string& path, unsigned mode) const override {
    if (FStep != TStep::Create) return TReplaceOps::Create(path, mode);
    errno = EIO;
    return -1;
  }
  bool Write(int fd, std::string_view bytes) const override {
    // A failing write has already put part of the bytes into the new file.
    if (FStep != TStep::Write) return TReplaceOps::Write(fd, bytes);
    EXPECT_TRUE(TReplaceOps::Write(fd, bytes.substr(0, bytes.size() / 2)));
    return false;
  }
  bool Sync(int fd) const override { return FStep != TStep::Sync && TReplaceOps::Sync(fd); }
  bool Rename(const std::string& from, const std::string& to) const override {
    return FStep != TStep::Rename && TReplaceOps::Rename(from, to);
  }

private:
  TStep FStep;
};

struct TStepName {
  const char* Name;
  TStep Step;
};

constexpr TStepName KSteps[] = {{"Create", TStep::Create},
                                {"Write", TStep::Write},
                                {"Sync", TStep::Sync},
                                {"Rename", TStep::Rename}};

// Permission bits, inodes, symbolic links and file times set through POSIX calls; the
// Windows side of these is in atomic_file_win32_test.cpp.
#ifndef _WIN32
TEST(AtomicFileTest, AFailedStepLeavesTheOldFileExactlyAsItWas) {
  const std::vector<TProfileValue> values{{"Top", "1"}};
  for (const TStepName& step : KSteps) {
    SCOPED_TRACE(step.Name);
    TTempDir dir;
    const std::string old = "[env]\r\nTop=0\r\n[watching words]\r\n  warn\r\n";
    const std::string path = dir.Write("quorv.ini", old);
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    EXPECT_FALSE(WriteProfileValues(path, "env", values, TFailingOps(step.Step)));
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(dir.Read("quorv.ini"), old);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(dir.Entries(), (std::set<std::string>{"quorv.ini"}));
  }
}

#endif

TEST(AtomicFileTest, AFailedStepCreatesNoFile) {
  for (const TStepName& step : KSteps) {
    SCOPED_TRACE(step.Name);
    TTempDir dir;
    EXPECT_FALSE(
        ReplaceFileAtomically(dir.File("new.ini"), "x\n", std::nullopt, TFailingOps(step.Step)));
    EXPECT_EQ(dir.Entries(), (std::set<std::string>{}));
  }
}

#ifndef _WIN32
// The real file calls, for a user who may write no existing file.
class TReadOnlyOps final : public TReplaceOps {
public:
  bool MayWrite(const std::string&) const override { return false; }
};

// The rename in a writable folder would go around the file's own mode: a file the user may not
// write is not replaced. A missing file is still created.
TEST(AtomicFileTest, AFileTheUserMayNotWriteIsLeftAsItWas) {
  TTempDir dir;
  const std::string old = "[env]\r\nTop=0\r\n";
  const std::string path = dir.Write("quorv.ini", old);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  EXPECT_FALSE(
      WriteProfileValues(path, "env", std::vector<TProfileValue>{{"Top", "1"}}, TReadOnlyOps()));
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(dir.Read("quorv.ini"), old);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"quorv.ini"}));

  EXPECT_TRUE(ReplaceFileAtomically(dir.File("new.ini"), "x\n", std::nullopt, TReadOnlyOps()));
  EXPECT_EQ(dir.Read("new.ini"), "x\n");
}

// A new file takes the umask but is never writable by group or others, even under the umask
// 002 of private user groups.
TEST(AtomicFileTest, ANewFileTakesTheUmaskButNoOthersWrite) {
  for (const auto& [mask, mode] : {std::pair<mode_t, unsigned>{027, 0640u}, {002, 0644u}}) {
    TTempDir dir;
    const mode_t old = ::umask(mask);
    const bool written = ReplaceFileAtomically(dir.File("new.ini"), "x\n", std::nullopt);
    ::umask(old);
    ASSERT_TRUE(written);
    struct stat st {};
    ASSERT_EQ(::stat(dir.File("new.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode) << "umask " << std::oct << mask;
    EXPECT_EQ(dir.Read("new.ini"), "x\n");
  }
}

enum class TKind { File, Folder, Link };

struct TLeftEntry {
  const char* Name;
  TKind Kind;
  std::time_t Age;  // seconds since its last change
  bool Stale;       // a dead writer's new file, to be removed
};

// A killed writer leaves its new file behind; the next replace removes it once it is old.
TEST(AtomicFileTest, RemovesOnlyStaleTemporaryFilesOfTheSameFile) {
  constexpr std::time_t KHours2 = 2 * 60 * 60;
  const TLeftEntry entries[] = {
      {".quorv.ini.0123456789ab", TKind::File, 61 * 60, true},
      {".quorv.ini.000000000000", TKind::File, KHours2, true},
      {".quorv.ini.fedcba987654", TKind::File, 0, false},  // a live writer's
      {".quorv.ini.0123456789a", TKind::File, KHours2, false},
      {".quorv.ini.0123456789AB", TKind::File, KHours2, false},
      {".quorv.ini.0123456789abc", TKind::File, KHours2, false},
      {"quorv.ini.0123456789ab", TKind::File, KHours2, false},
      {".other.ini.0123456789ab", TKind::File, KHours2, false},
      {".quorv.ini.aaaaaaaaaaaa", TKind::Folder, KHours2, false},
      {".quorv.ini.bbbbbbbbbbbb", TKind::Link, KHours2, false},
  };
  TTempDir dir;
  const std::string path = dir.Write("quorv.ini", "[env]\n");
  std::set<std::string> kept{"quorv.ini"};
  for (const TLeftEntry& entry : entries) {
    if (entry.Kind == TKind::Folder) {
      std::filesystem::create_directory(dir.File(entry.Name));
    } else if (entry.Kind == TKind::Link) {
      std::filesystem::create_symlink("quorv.ini", dir.File(entry.Name));
    } else {
      dir.Write(entry.Name, "[en");
    }
    const std::time_t changed = ::time(nullptr) - entry.Age;
    const timespec times[2] = {{changed, 0}, {changed, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.File(entry.Name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    if (!entry.Stale) kept.insert(entry.Name);
  }
  ASSERT_TRUE(ReplaceFileAtomically(path, "[env]\nTop=1\n", 0644u));
  EXPECT_EQ(dir.Entries(), kept);
  EXPECT_EQ(dir.Read("quorv.ini"), "[env]\nTop=1\n");
}

TEST(AtomicFileTest, FollowLinksResolvesTheLastComponent) {
  TTempDir dir;
  std::filesystem::create_directory(dir.File("sub"));
  std::filesystem::create_symlink("sub/b", dir.File("a"));
  std::filesystem::create_symlink("c", dir.File("sub/b"));
  EXPECT_EQ(FollowLinks(dir.File("a")), dir.File("sub/c"));
  EXPECT_EQ(FollowLinks(dir.File("plain")), dir.File("plain"));
  EXPECT_EQ(FollowLinks("bare"), "bare");
  std::filesystem::create_symlink("y", dir.File("x"));
  std::filesystem::create_symlink("x", dir.File("y"));
  EXPECT_EQ(FollowLinks(dir.File("x")), std::nullopt);
}
#endif

}  // namespace
}  // namespace quorv
