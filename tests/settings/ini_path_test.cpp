#include "settings/ini_path.h"

#include <gtest/gtest.h>

namespace quorv {
namespace {

TEST(IniPathTest, BesideAnExecutableNamedQuorvElseTheBareName) {
  struct TCase {
    const char* Executable;
    const char* Ini;
  };
#ifdef _WIN32
  // The executable is quorv.exe, named in any letter case; both separators count.
  const TCase cases[] = {
      {R"(C:\Program Files\Quorvwatch\quorv.exe)", R"(C:\Program Files\Quorvwatch\quorv.ini)"},
      {R"(D:\tools\QUORV.EXE)", R"(D:\tools\quorv.ini)"},
      {"C:/portable/Quorv.Exe", "C:/portable/quorv.ini"},
      {R"(\\server\share\quorv.exe)", R"(\\server\share\quorv.ini)"},
      {"C:quorv.exe", "C:quorv.ini"},
      {R"(C:\quorv\viewer.exe)", "quorv.ini"},
      {R"(C:\quorv.exe\tool.exe)", "quorv.ini"},
      {R"(C:\bin\quorv)", "quorv.ini"},
      {R"(C:\bin\quorv.exe.bak)", "quorv.ini"},
      {R"(C:\bin\quorv2.exe)", "quorv.ini"},
      {"", "quorv.ini"},
  };
#else
  const TCase cases[] = {
      {"/usr/local/bin/quorv", "/usr/local/bin/quorv.ini"},
      {"/opt/quorv/quorv", "/opt/quorv/quorv.ini"},
      {"/quorv", "/quorv.ini"},
      // A folder named after the program is no reason to put the file there.
      {"/home/u/quorv/bin/viewer", "quorv.ini"},
      {"/opt/quorv.exe/tool", "quorv.ini"},
      {"/usr/bin/Quorv", "quorv.ini"},
      {"/usr/bin/quorv2", "quorv.ini"},
      {"/usr/bin/quorv (deleted)", "quorv.ini"},
      {"", "quorv.ini"},
  };
#endif
  for (const TCase& c : cases) EXPECT_EQ(DeriveIniPath(c.Executable), c.Ini) << c.Executable;
}

}  // namespace
}  // namespace quorv
