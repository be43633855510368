// The profile reader over an arbitrary settings file.
//
// Input: the file's bytes. For a few section and key names, checks that the value read:
// - is the same read from the file and from its bytes in memory;
// - holds no line end and no NUL, and at most KMaxProfileValue bytes;
// - does not depend on the letter case of the names or on blanks around them;
// - when the key is present, is kept as it is by the writer (setting a key to the value it
//   reads as changes nothing);
// - is the same with a UTF-8 byte order mark put before a text that has none.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "settings/profile_parser.h"
#include "settings/profile_reader.h"
#include "settings/profile_writer.h"
#include "temp_dir.h"

namespace {

struct TName {
  std::string_view Section;
  std::string_view Key;
  std::string_view Spelled;  // the section's name as asked for in other case, with blanks
};

constexpr std::array<TName, 5> KNames{{
    {"env", "Top", " ENV\t"},
    {"env", "Width", "Env "},
    {"watching words", "ERROR", "\tWATCHING words"},
    {"a", "b c", " A "},
    {"", "", "  "},
}};

// No value reads as this: it holds a line end.
constexpr std::string_view KAbsent = "\nabsent";

std::string OtherCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const quorv::TTempDir folder;
  const std::string_view text = quorv::fuzz::AsText(data, size);
  const std::string path = folder.Write("quorv.ini", text);
  const bool marked = text.starts_with(quorv::fuzz::KUtf8Bom);
  const std::string withMark = std::string(quorv::fuzz::KUtf8Bom) + std::string(text);
  QUORV_FUZZ_CHECK(quorv::ReadProfileText(path) == text);

  for (const TName& name : KNames) {
    const std::string value = quorv::ProfileString(text, name.Section, name.Key, KAbsent);
    QUORV_FUZZ_CHECK(quorv::ReadProfileString(path, name.Section, name.Key, KAbsent) == value);
    QUORV_FUZZ_CHECK(quorv::ProfileString(text, name.Spelled, " " + OtherCase(name.Key) + "\t",
                                          KAbsent) == value);
    QUORV_FUZZ_CHECK(marked ||
                     quorv::ProfileString(withMark, name.Section, name.Key, KAbsent) == value);
    if (value == KAbsent) continue;
    QUORV_FUZZ_CHECK(value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
    QUORV_FUZZ_CHECK(value.size() <= quorv::KMaxProfileValue);
    const quorv::TProfileValue same{name.Key, value};
    QUORV_FUZZ_CHECK(quorv::SetProfileValues(text, name.Section, {&same, 1}) == text);
  }
  return 0;
}
