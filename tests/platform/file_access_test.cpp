#include "platform/file_access.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/path_name.h"
#include "temp_dir.h"

namespace quorv {
namespace {

namespace fs = std::filesystem;

class FileAccessTest : public ::testing::Test {
protected:
  std::string Path(std::string_view name) const { return FFolder.File(name); }
  void Write(const std::string& path, const std::string& bytes, bool append = false) {
    std::ofstream(FsPathOf(path), std::ios::binary | (append ? std::ios::app : std::ios::trunc))
        << bytes;
  }
  static std::string ReadAt(TOpenFile& file, std::uint64_t offset, std::size_t length) {
    std::string bytes(length, '\0');
    const std::optional<std::size_t> got = file.ReadAt(offset, bytes);
    if (!got) return "<failed>";
    bytes.resize(*got);
    return bytes;
  }

  TTempDir FFolder;
  TLocalFileSystem FFiles;
};

TEST_F(FileAccessTest, MeasuresAndReadsARegularFile) {
  const std::string path = Path("app.log");
  Write(path, "0123456789");
  EXPECT_TRUE(FFiles.Exists(path));
  const std::optional<TFileProbe> probe = FFiles.Probe(path);
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->Size, 10u);
  const std::unique_ptr<TOpenFile> file = FFiles.Open(path);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->Probe());
  EXPECT_EQ(file->Probe()->Size, 10u);
  EXPECT_EQ(file->Probe()->Identity, probe->Identity);
  EXPECT_EQ(ReadAt(*file, 3, 4), "3456");
  EXPECT_EQ(ReadAt(*file, 8, 4), "89");  // fewer where the file ends
  EXPECT_EQ(ReadAt(*file, 10, 4), "");
  EXPECT_EQ(ReadAt(*file, std::uint64_t{5} << 30, 4), "");  // far past the end
}

TEST_F(FileAccessTest, FoldersAndMissingFilesAreNotOpened) {
  fs::create_directory(FsPathOf(Path("folder")));
  for (const std::string& path :
       {Path("folder"), Path("missing"), Path("missing/below"), std::string()}) {
    EXPECT_FALSE(FFiles.Exists(path)) << path;
    EXPECT_FALSE(FFiles.Probe(path)) << path;
    EXPECT_FALSE(FFiles.Open(path)) << path;
  }
}

// A rotation puts another file at the path: its identity differs from the old file's.
TEST_F(FileAccessTest, AnotherFileAtThePathHasAnotherIdentity) {
  const std::string path = Path("app.log");
  Write(path, "old\n");
  const std::optional<TFileProbe> before = FFiles.Probe(path);
  fs::rename(FsPathOf(path), FsPathOf(path + ".1"));
  Write(path, "new\n");
  const std::optional<TFileProbe> after = FFiles.Probe(path);
  const std::optional<TFileProbe> moved = FFiles.Probe(path + ".1");
  ASSERT_TRUE(before && after && moved);
  EXPECT_NE(after->Identity, before->Identity);
  EXPECT_EQ(moved->Identity, before->Identity);
}

// The log's writer keeps its freedom while the file is open here: it appends, renames the file
// away (rotation) and deletes it, and what is open here still reads on. (On Windows this holds
// only because the file is opened sharing read, write and delete access.)
TEST_F(FileAccessTest, TheWriterMayAppendRenameAndDeleteAnOpenFile) {
  const std::string path = Path("app.log");
  Write(path, "one\n");
  std::unique_ptr<TOpenFile> file = FFiles.Open(path);
  ASSERT_TRUE(file);
  Write(path, "two\n", true);
  EXPECT_EQ(ReadAt(*file, 0, 16), "one\ntwo\n");

  std::error_code error;
  fs::rename(FsPathOf(path), FsPathOf(path + ".1"), error);
  EXPECT_FALSE(error) << "rename: " << error.message();
  Write(path, "fresh\n");
  EXPECT_EQ(ReadAt(*file, 4, 16), "two\n");
  EXPECT_NE(file->Probe()->Identity, FFiles.Probe(path)->Identity);

  fs::remove(FsPathOf(path + ".1"), error);
  EXPECT_FALSE(error) << "delete: " << error.message();
  EXPECT_EQ(ReadAt(*file, 0, 4), "one\n");
  // Windows may keep a deleted name until the last handle is closed.
  file.reset();
  EXPECT_FALSE(FFiles.Exists(path + ".1"));
}

TEST_F(FileAccessTest, TellsTheRunningExecutable) {
  const std::string executable = ExecutablePath();
#ifdef _WIN32
  EXPECT_EQ(FileNameOf(executable), "file_access_test.exe");
#else
  EXPECT_EQ(FileNameOf(executable), "file_access_test");
#endif
  EXPECT_TRUE(FFiles.Exists(executable)) << executable;
}

#ifdef _WIN32
// Paths are UTF-8 here and UTF-16 at the system's calls.
TEST_F(FileAccessTest, NamesBeyondTheCodePageAreUtf8) {
  const std::string path = Path("\xe3\x83\xad\xe3\x82\xb0 \xce\xbb.log");  // "ログ λ.log"
  Write(path, "x\n");
  ASSERT_TRUE(fs::exists(FsPathOf(path)));
  EXPECT_TRUE(FFiles.Exists(path));
  ASSERT_TRUE(FFiles.Probe(path));
  EXPECT_EQ(FFiles.Probe(path)->Size, 2u);
  const std::unique_ptr<TOpenFile> file = FFiles.Open(path);
  ASSERT_TRUE(file);
  EXPECT_EQ(ReadAt(*file, 0, 8), "x\n");
  // Bytes that are not UTF-8 name no file.
  const std::string broken = Path("\x83\x8d\x83O.log");
  EXPECT_FALSE(FFiles.Exists(broken));
  EXPECT_FALSE(FFiles.Probe(broken));
  EXPECT_FALSE(FFiles.Open(broken));
}

// A pipe or a device would block or never end: neither is opened, and nothing waits.
TEST_F(FileAccessTest, PipesAndDevicesAreNotOpened) {
  const std::wstring pipeName =
      L"\\\\.\\pipe\\quorv-file-access-test-" + std::to_wstring(::GetCurrentProcessId());
  HANDLE pipe = ::CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 4096,
                                   4096, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  const std::string pipePath(pipeName.begin(), pipeName.end());
  for (const std::string& path : {pipePath, std::string("NUL"), std::string("CON")}) {
    EXPECT_FALSE(FFiles.Probe(path)) << path;
    EXPECT_FALSE(FFiles.Open(path)) << path;
  }
  ::CloseHandle(pipe);
}
#endif

}  // namespace
}  // namespace quorv
