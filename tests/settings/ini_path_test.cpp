#include "settings/ini_path.h"

#include <gtest/gtest.h>

namespace quorv {
namespace {

TEST(IniPathTest, BesideAnExecutableNamedQuorvElseTheBareName) {
  struct TCase {
    const char* Executable;
    const char* Ini;
  };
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
  for (const TCase& c : cases) EXPECT_EQ(DeriveIniPath(c.Executable), c.Ini) << c.Executable;
}

}  // namespace
}  // namespace quorv
