// The watch-phrase reader over an arbitrary settings file, against a plain model of its rules.
//
// Input: the file's bytes. The model drops a UTF-8 byte order mark at the start, splits the
// rest by the line rules (CR LF, LF and CR each end a line; the first NUL ends the text), skips
// empty lines and lines starting with ';', and
// takes the lines between the first header "[watching words]" (ASCII letter case ignored,
// blanks counting) and the next header. The reader, which streams the file into a line
// buffer, must give exactly these lines and no error.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "settings/ascii_text.h"
#include "settings/watch_phrases.h"
#include "temp_dir.h"

namespace {

std::vector<std::string_view> ModelPhrases(std::string_view text) {
  if (text.starts_with(quorv::fuzz::KUtf8Bom)) text.remove_prefix(quorv::fuzz::KUtf8Bom.size());
  text = text.substr(0, text.find('\0'));
  std::vector<std::string_view> phrases;
  bool inSection = false;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t stop = std::min(text.find_first_of("\r\n", at), text.size());
    const std::string_view line = text.substr(at, stop - at);
    at = stop + (text.compare(stop, 2, "\r\n") == 0 ? 2 : 1);
    if (line.empty() || line.front() == ';') continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      if (inSection) break;
      inSection = quorv::EqualIgnoringAsciiCase(line, "[watching words]");
    } else if (inSection) {
      phrases.push_back(line);
    }
  }
  return phrases;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const quorv::TTempDir folder;
  const std::string_view text = quorv::fuzz::AsText(data, size);
  const quorv::TSettingsResult<quorv::TLineBuffer> read =
      quorv::ReadWatchPhrases(folder.Write("quorv.ini", text));
  QUORV_FUZZ_CHECK(read.HasValue());
  const quorv::TLineBuffer& phrases = read.Value();
  const std::vector<std::string_view> expected = ModelPhrases(text);
  QUORV_FUZZ_CHECK(phrases.Count() == expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    QUORV_FUZZ_CHECK(phrases.Line(i) == expected[i]);
  }
  return 0;
}
