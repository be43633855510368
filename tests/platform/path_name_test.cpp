/*
 * Checks that a path splits into a folder and a file name, and that a file name is recognised as
 * the program's own. Each platform compiles its own tables: backslashes and drive prefixes divide
 * a path only on Windows, where the program file also needs .exe and may use any letter case.
 */
#include "platform/path_name.h"

#include <gtest/gtest.h>

namespace quorv {
namespace {

struct TSplitCase {
  const char* Path;
  const char* Folder;
  const char* Name;
};

TEST(PathNameTest, SplitsAtTheLastSeparator) {
#ifdef _WIN32
  // The folder keeps its final separator, so folder plus name gives the input again. C:app.log
  // splits after the colon, because C:\app.log would be a different file.
  const TSplitCase cases[] = {
      {R"(C:\logs\app.log)", R"(C:\logs\)", "app.log"},
      {"C:/logs/app.log", "C:/logs/", "app.log"},
      {R"(C:\logs/sub\app.log)", R"(C:\logs/sub\)", "app.log"},
      {R"(\\server\share\app.log)", R"(\\server\share\)", "app.log"},
      {"C:app.log", "C:", "app.log"},
      {R"(C:\)", R"(C:\)", ""},
      {"app.log", "", "app.log"},
      {"", "", ""},
  };
#else
  const TSplitCase cases[] = {
      {"/var/log/app.log", "/var/log/", "app.log"},
      {"/app.log", "/", "app.log"},
      {R"(logs\app.log)", "", R"(logs\app.log)"},  // a backslash is part of a POSIX name
      {"C:app.log", "", "C:app.log"},
      {"app.log", "", "app.log"},
      {"", "", ""},
  };
#endif
  for (const TSplitCase& c : cases) {
    EXPECT_EQ(FolderOf(c.Path), c.Folder) << c.Path;
    EXPECT_EQ(FileNameOf(c.Path), c.Name) << c.Path;
  }
}

TEST(PathNameTest, TellsTheProgramFile) {
#ifdef _WIN32
  for (const char* name : {"quorv.exe", "QUORV.EXE", "Quorv.Exe"}) {
    EXPECT_TRUE(IsProgramFileName(name, "quorv")) << name;
  }
  for (const char* name : {"quorv", "quorv.ex", "quorv.exe.lnk", "quorw.exe", "xquorv.exe", ""}) {
    EXPECT_FALSE(IsProgramFileName(name, "quorv")) << name;
  }
#else
  EXPECT_TRUE(IsProgramFileName("quorv", "quorv"));
  for (const char* name : {"Quorv", "quorv.exe", "quorv ", ""}) {
    EXPECT_FALSE(IsProgramFileName(name, "quorv")) << name;
  }
#endif
}

}  // namespace
}  // namespace quorv
