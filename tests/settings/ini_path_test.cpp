/*
 * Checks where the settings file is looked for and how its place is prepared before the first
 * write. DeriveIniPath and UserSettingsPath are checked on path strings; LocateSettings then
 * chooses between the portable and the user's file by asking a TSettingsAccess. The
 * TSettingsLocation it returns tells through ReadPath which file to read. PrepareSettingsWrite
 * comes before WriteGeometry: it makes the user's folders and copies the shared default, so that
 * the write changes a full copy.
 */
#include "settings/ini_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "settings/geometry.h"
#include "settings_result_of.h"
#include "temp_dir.h"

namespace quorv {
namespace {

#ifdef _WIN32
// The name DeriveIniPath takes for the program's own on this platform. For another name it gives
// the bare quorv.ini, without the executable's folder.
constexpr char KProgramFile[] = "quorv.exe";
#else
constexpr char KProgramFile[] = "quorv";
#endif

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
  // Only the last component counts, and it must match exactly: /opt/quorv/quorv gives
  // /opt/quorv/quorv.ini, but Quorv and quorv2 do not match. Linux adds " (deleted)" to the path
  // of a running executable whose file was removed, and that name does not match either.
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

TEST(IniPathTest, UserFileFollowsTheXdgRules) {
  struct TCase {
    const char* ConfigHome;
    const char* Home;
    const char* Path;
  };
  // A slash at the end is not doubled: /srv/cfg and /srv/cfg/ give the same path. The result is
  // empty when neither value is an absolute path, which means that there is no user's file.
  const TCase cases[] = {
      {"/srv/cfg", "/home/u", "/srv/cfg/quorv/quorv.ini"},
      {"/srv/cfg/", "/home/u", "/srv/cfg/quorv/quorv.ini"},
      {"", "/home/u", "/home/u/.config/quorv/quorv.ini"},
      {"/", "/home/u", "/quorv/quorv.ini"},
      {"", "/", "/.config/quorv/quorv.ini"},
      // A relative XDG_CONFIG_HOME is invalid and ignored; so is a relative home.
      {"cfg", "/home/u", "/home/u/.config/quorv/quorv.ini"},
      {"cfg", "home/u", ""},
      {"", "", ""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(UserSettingsPath(c.ConfigHome, c.Home), c.Path) << c.ConfigHome << " " << c.Home;
  }
}

// Decides by the paths it was given, as permission bits would for an ordinary user.
class TFakeAccess final : public TSettingsAccess {
public:
  // Files and folders share this set, and the lookup compares whole strings: a folder entered as
  // /d is not found as /d/.
  std::set<std::string> Writable;
  bool MayWrite(const std::string& path) const override { return Writable.contains(path); }
  bool MayCreateIn(const std::string& folder) const override { return Writable.contains(folder); }
};

TEST(IniPathTest, PortableFileWhenTheUserMayWriteItElseTheUsersOwn) {
  enum class TBeside { Nothing, WritableFile, ReadOnlyFile, Folder };
  struct TCase {
    const char* Name;
    TBeside Beside;
    bool FolderWritable;
    bool HasHome;
    bool Portable;       // else the user's file
    bool SharedDefault;  // the portable file is read until the user's exists
  };
  // An existing file beside the program decides before its folder does: a read-only file sends the
  // user to their own file even though the folder is writable. Without a home folder there is
  // nowhere else to go, so the read-only file becomes Path itself and SharedDefault stays empty.
  const TCase cases[] = {
      {"nothing, folder writable", TBeside::Nothing, true, true, true, false},
      {"nothing, folder read-only", TBeside::Nothing, false, true, false, false},
      {"writable file", TBeside::WritableFile, false, true, true, false},
      {"read-only file: a shipped default", TBeside::ReadOnlyFile, true, true, false, true},
      {"a folder named quorv.ini", TBeside::Folder, true, true, false, false},
      {"read-only file, no home folder", TBeside::ReadOnlyFile, false, false, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    const std::string beside = dir.File("quorv.ini");
    const std::string user = dir.File("home/.config/quorv/quorv.ini");
    TFakeAccess access;
    if (c.FolderWritable) {
      // parent_path leaves no separator at the end, and this is the spelling LocateSettings has to
      // ask for.
      access.Writable.insert(std::filesystem::path(beside).parent_path().string());
    }
    // The file really exists on disk, while the right to write it comes from the fake alone. A
    // read-only file is simply one missing from Writable, so the result is the same when the tests
    // run as root.
    if (c.Beside == TBeside::WritableFile || c.Beside == TBeside::ReadOnlyFile) {
      dir.Write("quorv.ini", "[env]\n");
    }
    if (c.Beside == TBeside::WritableFile) access.Writable.insert(beside);
    if (c.Beside == TBeside::Folder) std::filesystem::create_directory(beside);

    const TSettingsLocation location =
        LocateSettings(dir.File(KProgramFile), c.HasHome ? user : std::string(), access);
    EXPECT_EQ(location.Path, c.Portable ? beside : user);
    EXPECT_EQ(location.SharedDefault, c.SharedDefault ? beside : std::string());
  }
}

TEST(IniPathTest, SharedDefaultIsReadUntilTheUsersFileExists) {
  TTempDir dir;
  const TSettingsLocation location{dir.File("user.ini"), dir.Write("shared.ini", "[env]\n")};
  EXPECT_EQ(location.ReadPath(), location.SharedDefault);
  // An empty file is enough: ReadPath goes by whether the user's file exists, not by what is in
  // it.
  dir.Write("user.ini", "");
  EXPECT_EQ(location.ReadPath(), location.Path);
  EXPECT_EQ((TSettingsLocation{dir.File("none.ini"), {}}).ReadPath(), dir.File("none.ini"));
}

// Permission bits, the umask and FIFOs are POSIX; on Windows there is no user's file to
// prepare (UserSettingsPath is empty there).
#ifndef _WIN32
class TUmask {
public:
  // umask returns the mask it replaces, which the destructor puts back. The mask belongs to the
  // whole process, so it must be restored even when a failed ASSERT leaves the test early.
  explicit TUmask(mode_t mask) : FOld(::umask(mask)) {}
  ~TUmask() { ::umask(FOld); }

private:
  mode_t FOld;
};

// Gives 0 when stat fails, so a missing path cannot pass for one of the modes expected below.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(IniPathTest, FirstWriteCopiesTheSharedDefaultIntoPrivateFolders) {
  // Under 022 a folder made with the usual 0777 would come out as 0755, so the 0700 checked below
  // shows that the folders are made private on purpose.
  const TUmask mask(022);
  TTempDir dir;
  // The byte order mark, the CRLF line ends and the comments show whether the copy is made byte
  // for byte.
  const std::string shared =
      "\xEF\xBB\xBF; shipped by the package\r\n[env]\r\nTop=5\r\n"
      "[watching words]\r\nERROR\r\n; keep me\r\nFATAL\r\n";
  const TSettingsLocation location{dir.File("home/.config/quorv/quorv.ini"),
                                   dir.Write("quorv.ini", shared)};
  ::chmod(location.SharedDefault.c_str(), 0444);

  ASSERT_TRUE(PrepareSettingsWrite(location));
  EXPECT_EQ(ModeOf(dir.File("home")), 0700u);
  EXPECT_EQ(ModeOf(dir.File("home/.config")), 0700u);
  EXPECT_EQ(ModeOf(dir.File("home/.config/quorv")), 0700u);
  EXPECT_EQ(ModeOf(location.Path), 0644u) << "the copy is the user's to write";
  EXPECT_EQ(dir.Read("home/.config/quorv/quorv.ini"), shared);
  EXPECT_EQ(location.ReadPath(), location.Path);

  // The write changes the copy: Top=5 becomes Top=1 in its place, and the three keys not there yet
  // go to the end of [env], before the next section, with CRLF like the rest.
  ASSERT_EQ(ErrorText(WriteGeometry(location.Path, {1, 2, 3, 4})), std::nullopt);
  EXPECT_EQ(dir.Read("home/.config/quorv/quorv.ini"),
            "\xEF\xBB\xBF; shipped by the package\r\n[env]\r\nTop=1\r\nLeft=2\r\nHeight=3\r\n"
            "Width=4\r\n[watching words]\r\nERROR\r\n; keep me\r\nFATAL\r\n");
  EXPECT_EQ(dir.Read("quorv.ini"), shared);

  // Later writes leave the user's own file to the writer: nothing is copied again.
  dir.Write("home/.config/quorv/quorv.ini", "[env]\nTop=9\n");
  ASSERT_TRUE(PrepareSettingsWrite(location));
  EXPECT_EQ(dir.Read("home/.config/quorv/quorv.ini"), "[env]\nTop=9\n");
}

TEST(IniPathTest, PreparingFailsWithoutMakingAFileWhenFolderOrDefaultFails) {
  TTempDir dir;
  dir.Write("plain", "not a folder");
  // A FIFO is unreadable here whatever the user's rights, while permission bits would not stop
  // root. A plain blocking open of it would wait for a writer and hang the test.
  ASSERT_EQ(::mkfifo(dir.File("fifo.ini").c_str(), 0644), 0);
  struct TCase {
    const char* Name;
    TSettingsLocation Location;
    bool Prepared;
  };
  const TCase cases[] = {
      {"folder through a regular file", {dir.File("plain/quorv/quorv.ini"), {}}, false},
      {"unreadable default: nothing copied",
       {dir.File("a/quorv.ini"), dir.File("fifo.ini")},
       false},
      {"default gone meanwhile: a fresh file",
       {dir.File("b/quorv.ini"), dir.File("gone.ini")},
       true},
      {"no default", {dir.File("c/quorv.ini"), {}}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(PrepareSettingsWrite(c.Location).HasValue(), c.Prepared);
    // This holds for the rows that succeed too: without a default to copy, preparing leaves the
    // file itself to the later write.
    EXPECT_FALSE(std::filesystem::exists(c.Location.Path));
  }
}
#endif

}  // namespace
}  // namespace quorv
