// The settings writer keeps a hand-edited file's bytes and stores the values it is given.
//
// Input: bytes 0 to 15 are the four geometry values (32-bit, native order; missing bytes are
// zero), the rest is the settings text. SetProfileValues sets them in section "env" as
// WriteGeometry does, and:
// - reading the result gives back the values written;
// - writing them again changes nothing, and a text that already holds them is not changed;
// - every line of the text that is not one of the four key lines of the section survives,
//   in order, with its own line end; the only lines added are the key lines and, when the
//   section was missing, its header "[env]" right after the old text. A last line without a
//   line end may gain one. A UTF-8 byte order mark at the start is no part of the first line
//   and stays where it is: writing after a mark put before a text that has none gives the mark
//   and what writing the text gives;
// - through the file: WriteProfileValues stores the same bytes, except into a file that starts
//   with a UTF-16 byte order mark, which it refuses and leaves as it was.

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "settings/profile_parser.h"
#include "settings/profile_reader.h"
#include "settings/profile_writer.h"
#include "temp_dir.h"

namespace {

constexpr std::string_view KSection = "env";
constexpr std::array<std::string_view, 4> KKeys{"Top", "Left", "Height", "Width"};

// A line with its line end (CR LF, LF, CR, or none for a last line without one).
struct TRawLine {
  std::size_t Start = 0;
  std::string_view Content;
  std::string_view End;
};

// The lines of `text` after a UTF-8 byte order mark at its start.
std::vector<TRawLine> RawLines(std::string_view text) {
  std::vector<TRawLine> lines;
  std::size_t at = text.starts_with(quorv::fuzz::KUtf8Bom) ? quorv::fuzz::KUtf8Bom.size() : 0;
  while (at < text.size()) {
    const std::size_t stop = std::min(text.find_first_of("\r\n", at), text.size());
    std::size_t next = stop;
    if (stop < text.size()) next += text.compare(stop, 2, "\r\n") == 0 ? 2 : 1;
    lines.push_back({at, text.substr(at, stop - at), text.substr(stop, next - stop)});
    at = next;
  }
  return lines;
}

// The lines of `text` other than the section's key lines of KKeys.
std::vector<TRawLine> LinesBesideKeys(std::string_view text) {
  std::set<std::size_t> keyStarts;
  for (const std::string_view key : KKeys) {
    const quorv::TProfileKeyPlace place = quorv::FindProfileKey(text, KSection, key);
    if (place.KeyLine) keyStarts.insert(place.KeyLine->Start);
  }
  std::vector<TRawLine> kept;
  for (const TRawLine& line : RawLines(text)) {
    if (!keyStarts.contains(line.Start)) kept.push_back(line);
  }
  return kept;
}

void CheckOtherLinesKept(std::string_view before, std::string_view after) {
  QUORV_FUZZ_CHECK(after.starts_with(quorv::fuzz::KUtf8Bom) ==
                   before.starts_with(quorv::fuzz::KUtf8Bom));
  const std::vector<TRawLine> old = LinesBesideKeys(before);
  std::vector<TRawLine> now = LinesBesideKeys(after);
  const bool sectionAdded = !quorv::FindProfileKey(before, KSection, KKeys[0]).SectionFound;
  if (sectionAdded) {
    const std::size_t oldCount = RawLines(before).size();
    const std::vector<TRawLine> all = RawLines(after);
    QUORV_FUZZ_CHECK(all.size() > oldCount && all[oldCount].Content == "[env]");
    QUORV_FUZZ_CHECK(!now.empty() && now.back().Start == all[oldCount].Start);
    now.pop_back();
  }
  QUORV_FUZZ_CHECK(now.size() == old.size());
  for (std::size_t i = 0; i < old.size(); ++i) {
    QUORV_FUZZ_CHECK(now[i].Content == old[i].Content);
    const bool gainedEnd = i + 1 == old.size() && old[i].End.empty();
    QUORV_FUZZ_CHECK(now[i].End == old[i].End || gainedEnd);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::array<std::int32_t, KKeys.size()> numbers{};
  const std::size_t numberBytes = std::min(size, sizeof numbers);
  std::memcpy(numbers.data(), data, numberBytes);
  const std::string_view text = quorv::fuzz::AsText(data + numberBytes, size - numberBytes);

  std::array<quorv::TProfileValue, KKeys.size()> values;
  bool allStored = true;
  for (std::size_t i = 0; i < KKeys.size(); ++i) {
    values[i] = {KKeys[i], std::to_string(numbers[i])};
    allStored = allStored && quorv::ProfileString(text, KSection, KKeys[i], "") == values[i].Value;
  }
  const std::string written = quorv::SetProfileValues(text, KSection, values);

  for (const quorv::TProfileValue& value : values) {
    QUORV_FUZZ_CHECK(quorv::ProfileString(written, KSection, value.Key, "") == value.Value);
  }
  QUORV_FUZZ_CHECK(quorv::SetProfileValues(written, KSection, values) == written);
  QUORV_FUZZ_CHECK(!allStored || written == text);
  CheckOtherLinesKept(text, written);
  if (!text.starts_with(quorv::fuzz::KUtf8Bom)) {
    const std::string mark(quorv::fuzz::KUtf8Bom);
    QUORV_FUZZ_CHECK(quorv::SetProfileValues(mark + std::string(text), KSection, values) ==
                     mark + written);
  }

  static const quorv::TTempDir folder;
  const std::string path = folder.Write("quorv.ini", text);
  const bool utf16 = text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF");
  QUORV_FUZZ_CHECK(quorv::WriteProfileValues(path, KSection, values) == !utf16);
  QUORV_FUZZ_CHECK(folder.Read("quorv.ini") == (utf16 ? text : written));
  return 0;
}
