#include "settings/watch_phrases.h"

#include <string_view>

#include "settings/ascii_text.h"
#include "settings/settings_file.h"

namespace quorv {
namespace {

constexpr std::string_view KPhraseSection = "watching words";

// Splits the file's bytes straight into a line buffer, stopping at the first NUL.
class TLineSink final : public TByteSink {
public:
  explicit TLineSink(TLineBuffer& lines) : FLines(lines) {}
  std::span<char> Room(std::size_t want) override { return FLines.Reserve(want); }
  bool Take(std::size_t got) override { return !FLines.Commit(got).StoppedAtNul; }

private:
  TLineBuffer& FLines;
};

bool IsHeader(std::string_view line) {
  return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

}  // namespace

TSettingsResult<TLineBuffer> ReadWatchPhrases(const std::string& path) {
  TLineBuffer lines;
  TLineSink sink(lines);
  const TSettingsResult<TFileRead> read = ReadWholeFile(path, sink);
  if (!read) return read.Error();
  TLineBuffer phrases;
  if (read.Value() == TFileRead::Missing) return phrases;
  bool inSection = false;
  for (std::size_t i = 0; i < lines.Count(); ++i) {
    const std::string_view line = i == 0 ? WithoutUtf8Bom(lines.Line(i)) : lines.Line(i);
    if (line.empty() || line.front() == ';') continue;
    if (IsHeader(line)) {
      if (inSection) break;
      inSection = EqualIgnoringAsciiCase(line.substr(1, line.size() - 2), KPhraseSection);
      continue;
    }
    if (inSection) phrases.Add(line);
  }
  return phrases;
}

}  // namespace quorv
