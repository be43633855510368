/*
 * Checks setting keys of one section while the rest of the file stays as it is. The table and the
 * hand-edited example run SetProfileValues on text in memory and compare exact bytes, then read
 * the values back with ProfileString, so writer and reader must agree on the rules. The remaining
 * tests call WriteProfileValues on real files and look at what surrounds the text: permission
 * bits, links, leftover files, and targets that must be refused without a change.
 */
#include "settings/profile_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "hand_edited_ini.h"
#include "platform/file_access.h"
#include "settings/profile_reader.h"
#include "temp_dir.h"

namespace quorv {
namespace {

using namespace std::string_literals;

// The order counts: keys that the section lacks are added in this order, Top before Left, and the
// expected texts rely on it.
const std::vector<TProfileValue> KTopLeft{{"Top", "1"}, {"Left", "2"}};

struct TSetCase {
  const char* Name;
  std::string Before;
  std::string After;
};

void PrintTo(const TSetCase& c, std::ostream* out) { *out << c.Name; }

class SetProfileValuesTest : public ::testing::TestWithParam<TSetCase> {};

// The exact text is compared first, then each value is read back; "missing" equals neither stored
// value, so a lost key cannot pass unnoticed.
TEST_P(SetProfileValuesTest, ChangesOnlyTheValues) {
  const TSetCase& c = GetParam();
  const std::string after = SetProfileValues(c.Before, "env", KTopLeft);
  EXPECT_EQ(after, c.After);
  for (const TProfileValue& value : KTopLeft) {
    EXPECT_EQ(ProfileString(after, "env", value.Key, "missing"), value.Value) << value.Key;
  }
}

// New lines take the line end used around them: CR LF, a lone CR, or LF when the text has none.
// Missing keys go after the last filled line of the section, before its trailing blank lines. A
// changed line is rebuilt from the name as spelled plus the new value, so "\tTOP = 9 ; x" becomes
// "TOP=1": text after ';' is part of the value and goes with it. A line whose value already reads
// as wanted stays as it is, so Left='2' keeps its quotes when 2 is set.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetProfileValuesTest,
    ::testing::Values(
        TSetCase{"NewFile", "", "[env]\nTop=1\nLeft=2\n"},
        TSetCase{"SectionAddedAtTheEnd", "[other]\r\nx=1\r\n",
                 "[other]\r\nx=1\r\n[env]\r\nTop=1\r\nLeft=2\r\n"},
        TSetCase{"SectionAddedAfterALineEnd", "[other]\r\nx=1",
                 "[other]\r\nx=1\r\n[env]\r\nTop=1\r\nLeft=2\r\n"},
        TSetCase{"NoLineEndAtAll", "x=1", "x=1\n[env]\nTop=1\nLeft=2\n"},
        TSetCase{"CrOnly", "[env]\rTop=0\r\r[w]\ra\r", "[env]\rTop=1\rLeft=2\r\r[w]\ra\r"},
        TSetCase{"CrLineEndsKeepAnEmptyLfLine", "[env]\rx=1\r\n\n[w]\r",
                 "[env]\rx=1\r\nTop=1\r\nLeft=2\r\n\n[w]\r"},
        TSetCase{"CrEndsTheText", "[w]\ra\r[env]\rWidth=4\r",
                 "[w]\ra\r[env]\rWidth=4\rTop=1\rLeft=2\r"},
        TSetCase{"HeaderWithoutLineEnd", "[env]", "[env]\nTop=1\nLeft=2\n"},
        TSetCase{"KeysAddedAfterTheLastFilledLine", "[env]\n  \nx=9\n \t\n\n[w]\nTop=0\n",
                 "[env]\n  \nx=9\nTop=1\nLeft=2\n \t\n\n[w]\nTop=0\n"},
        TSetCase{"KeyLineKeepsNameSpellingAndLineEnd", "[Env]\r\n\tTOP = 9 ; x\r\nleft=0\n",
                 "[Env]\r\nTOP=1\r\nleft=2\n"},
        TSetCase{"StoredValuesKeepTheirLines", "[env]\n Top = 1 \nLeft='2'\n",
                 "[env]\n Top = 1 \nLeft='2'\n"},
        TSetCase{"OnlyTheFirstSection", "[env]\n[env]\nTop=1\n",
                 "[env]\nTop=1\nLeft=2\n[env]\nTop=1\n"},
        TSetCase{"CommentedKeyIsNoKey", "[env]\n;Top=1\n", "[env]\n;Top=1\nTop=1\nLeft=2\n"},
        TSetCase{"TextAfterNulReplaced", "[env]\nTop=9\0x=1\nLeft=2\n"s, "[env]\nTop=1\nLeft=2\n"},
        TSetCase{"LinesBeforeTheFirstHeader", "Top=7\n[env]\nLeft=2\n",
                 "Top=7\n[env]\nLeft=2\nTop=1\n"},
        TSetCase{"Utf8ByteOrderMarkKept", "\xef\xbb\xbf[env]\r\nTop=0\r\n",
                 "\xef\xbb\xbf[env]\r\nTop=1\r\nLeft=2\r\n"},
        TSetCase{"Utf8ByteOrderMarkAlone", "\xef\xbb\xbf", "\xef\xbb\xbf[env]\nTop=1\nLeft=2\n"},
        TSetCase{"Utf8ByteOrderMarkBeforeAnotherSection", "\xef\xbb\xbf[w]\na\n",
                 "\xef\xbb\xbf[w]\na\n[env]\nTop=1\nLeft=2\n"}),
    [](const auto& row) { return row.param.Name; });

// Only the first section of that name is changed; the later "[env]" keeps Height=1. The second
// call feeds the result back in and must change nothing, which also shows that Left="688" counts
// as the stored value 688 in spite of its quotes.
TEST(SetProfileValuesTest, HandEditedFileKeepsEveryOtherByte) {
  const std::string after =
      "; Quorvwatch\r\n"
      "[Env]\r\n"
      "top=7\r\n"
      "Left=\"688\"\r\n"
      "Height=300\r\n"
      "Width=-20\r\n"
      "\r\n"
      "[env]\r\n"
      "Height=1\r\n"
      "[watching words]\r\n"
      "ERROR\r\n"
      "  warn\r\n"
      "a = b\r\n"
      "\r\n"
      "; not watched\r\n"
      "# watched\r\n"
      "\x82\xa0\x83\x65\x83X\x83g\xe3\x81\x82\r\n"
      "\t[tab]\r\n";
  const std::vector<TProfileValue> geometry{
      {"Top", "7"}, {"Left", "688"}, {"Height", "300"}, {"Width", "-20"}};
  EXPECT_EQ(SetProfileValues(KHandEditedIni, "env", geometry), after);
  EXPECT_EQ(SetProfileValues(after, "env", geometry), after);
}

TEST(WriteProfileValuesTest, CreatesAMissingFile) {
  TTempDir dir;
  ASSERT_TRUE(WriteProfileValues(dir.File("quorv.ini"), "env", KTopLeft));
  EXPECT_EQ(dir.Read("quorv.ini"), "[env]\nTop=1\nLeft=2\n");
  // The folder must hold this one file and nothing else, so a helper file left behind by the write
  // would fail the test.
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"quorv.ini"}));
}

// Equal bytes alone would not prove that nothing was written, since a file rewritten with the same
// text has them too. The identity and the time of the last write are therefore compared as well.
// "Top = '1'" already reads as 1, so there is nothing to store.
TEST(WriteProfileValuesTest, StoredValuesLeaveTheFileUntouched) {
  TTempDir dir;
  const std::string path = dir.Write("quorv.ini", "[env]\nTop = '1'\nLeft=2\n");
  const std::optional<TFileProbe> before = TLocalFileSystem().Probe(path);
  const auto changedBefore = std::filesystem::last_write_time(path);
  ASSERT_TRUE(WriteProfileValues(path, "env", KTopLeft));
  const std::optional<TFileProbe> after = TLocalFileSystem().Probe(path);
  ASSERT_TRUE(before && after);
  EXPECT_EQ(after->Identity, before->Identity);
  EXPECT_EQ(std::filesystem::last_write_time(path), changedBefore);
  EXPECT_EQ(dir.Read("quorv.ini"), "[env]\nTop = '1'\nLeft=2\n");
}

#ifdef _WIN32
// The folder would allow the rename; the file's read-only attribute must stop it.
TEST(WriteProfileValuesTest, AReadOnlyFileIsNotReplaced) {
  TTempDir dir;
  const std::string path = dir.Write("quorv.ini", "[env]\nTop=0\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  // The checks up to the end are EXPECT and not ASSERT, so that a failure still reaches the call
  // that gives write access back.
  EXPECT_FALSE(WriteProfileValues(path, "env", KTopLeft));
  EXPECT_EQ(dir.Read("quorv.ini"), "[env]\nTop=0\n");
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"quorv.ini"}));
  // Windows refuses an ordinary delete of a file with the read-only attribute, so it is cleared
  // before the folder is cleaned up.
  std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
}
#else
// A failed stat marks the test as failed and returns the zeroed struct, so callers never compare
// uninitialised fields.
struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

TEST(WriteProfileValuesTest, KeepsPermissionBits) {
  TTempDir dir;
  const std::string path = dir.Write("quorv.ini", "[env]\nTop=0\n");
  // chmod sets the bits exactly, whatever the umask is. With 0640, a replacement file created with
  // the common 0644 would be noticed.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(WriteProfileValues(path, "env", KTopLeft));
  // The mask drops the file type that st_mode also holds and keeps the permission, setuid, setgid
  // and sticky bits.
  EXPECT_EQ(StatOf(path).st_mode & 07777, 0640u);
  EXPECT_EQ(dir.Read("quorv.ini"), "[env]\nTop=1\nLeft=2\n");
}

// Symbolic links made through POSIX calls (Wine cannot make Windows links).
TEST(WriteProfileValuesTest, FollowsSymbolicLinks) {
  TTempDir dir;
  std::filesystem::create_directory(dir.File("real"));
  dir.Write("real/quorv.ini", "[env]\nTop=0\n");
  // A relative target counts from the folder of the link, not from the working directory. The
  // second link points at the first, so the write has to follow two steps to reach the real file.
  std::filesystem::create_symlink("real/quorv.ini", dir.File("relative.ini"));
  std::filesystem::create_symlink(dir.File("relative.ini"), dir.File("chain.ini"));
  ASSERT_TRUE(WriteProfileValues(dir.File("chain.ini"), "env", KTopLeft));
  // Renaming a new file over chain.ini would leave the right text under that name, but turn the
  // link into a regular file and the real file would keep Top=0.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("chain.ini")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("relative.ini")));
  EXPECT_EQ(dir.Read("real/quorv.ini"), "[env]\nTop=1\nLeft=2\n");
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"chain.ini", "real", "relative.ini"}));

  // The target does not exist yet: the write must create made.ini beside the link and leave the
  // link in place.
  std::filesystem::create_symlink("made.ini", dir.File("dangling.ini"));
  ASSERT_TRUE(WriteProfileValues(dir.File("dangling.ini"), "env", KTopLeft));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("dangling.ini")));
  EXPECT_EQ(dir.Read("made.ini"), "[env]\nTop=1\nLeft=2\n");
}
#endif

// 8-bit lines written into a UTF-16 file would leave it in two encodings.
TEST(WriteProfileValuesTest, AUtf16FileIsNeverWrittenInto) {
  // Both byte orders appear, each with text and as a mark alone. The first two need the s suffix
  // because of their NUL bytes.
  const std::string files[] = {
      "\xff\xfe[\0e\0n\0v\0]\0\n\0"s,
      "\xfe\xff\0[\0e\0n\0v\0]\0\n"s,
      "\xff\xfe",
      "\xfe\xff",
  };
  for (const std::string& bytes : files) {
    // A fresh folder for each file keeps the list of entries down to that one file.
    TTempDir dir;
    const std::string path = dir.Write("quorv.ini", bytes);
    EXPECT_FALSE(WriteProfileValues(path, "env", KTopLeft)) << testing::PrintToString(bytes);
    EXPECT_EQ(dir.Read("quorv.ini"), bytes);
    EXPECT_EQ(dir.Entries(), (std::set<std::string>{"quorv.ini"}));
  }
}

TEST(WriteProfileValuesTest, FailsWithoutTouchingWhatIsThere) {
  TTempDir dir;
  dir.Write("file", "[env]\nTop=0\n");
  std::filesystem::create_directory(dir.File("folder.ini"));
  dir.Write("folder.ini/inside", "kept");
  // The first name has a regular file where a folder is needed; the second is itself a folder,
  // with a file inside that must survive.
  std::vector<std::string> names{"file/quorv.ini", "folder.ini"};
#ifndef _WIN32  // FIFOs and symbolic links made through POSIX calls
  ASSERT_EQ(::mkfifo(dir.File("fifo.ini").c_str(), 0600), 0);
  // This link points to itself, so following it can never arrive at a file.
  std::filesystem::create_symlink("loop.ini", dir.File("loop.ini"));
  names.insert(names.end(), {"fifo.ini", "loop.ini"});
#endif
  // Taken once the set-up is complete, so comparing it later shows both files that were added and
  // files that vanished.
  const auto before = dir.Entries();
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(WriteProfileValues(dir.File(name), "env", KTopLeft));
  }
  EXPECT_FALSE(WriteProfileValues("", "env", KTopLeft));
  EXPECT_EQ(dir.Entries(), before);
  EXPECT_EQ(dir.Read("file"), "[env]\nTop=0\n");
  EXPECT_EQ(dir.Read("folder.ini/inside"), "kept");
#ifndef _WIN32
  // The list of entries holds names only. A regular file put in the place of the FIFO would look
  // the same there, so the type is checked too.
  EXPECT_TRUE(std::filesystem::is_fifo(dir.File("fifo.ini")));
#endif
}

}  // namespace
}  // namespace quorv
