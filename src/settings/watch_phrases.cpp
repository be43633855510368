/*
 * Finds the phrase lines of a settings text and, for reading, copies them out of the file.
 * FindPhraseSection works on positions alone, so the same walk can serve both reading phrases and
 * editing them in place; ReadWatchPhrases cuts each phrase from the file's bytes by those
 * positions.
 */
#include "settings/watch_phrases.h"

#include "settings/ascii_text.h"
#include "settings/settings_file.h"

namespace quorv {
namespace {

constexpr std::string_view KPhraseSection = "watching words";

bool IsHeader(std::string_view line) {
  return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

}  // namespace

TPhraseSection FindPhraseSection(std::string_view text) {
  // A line buffer splits as the walk does, but takes nothing after the first NUL.
  text = text.substr(0, text.find('\0'));
  // The cut above drops bytes only from the end, so positions found here also hold in the caller's
  // full text.
  TPhraseSection section;
  for (TLineWalk walk(text, text.size() - WithoutUtf8Bom(text).size()); !walk.Done();) {
    const TTextLine line = walk.Next();
    const std::string_view content = text.substr(line.Start, line.End - line.Start);
    if (content.empty() || content.front() == ';') continue;
    if (IsHeader(content)) {
      // Headers before the section are passed over; the first one after it ends the search.
      if (section.Header) break;
      if (EqualIgnoringAsciiCase(content.substr(1, content.size() - 2), KPhraseSection)) {
        section.Header = line;
      }
      continue;
    }
    if (!section.Header) continue;
    section.Phrases.push_back(line);
  }
  return section;
}

TSettingsResult<TLineBuffer> ReadWatchPhrases(const std::string& path) {
  const TSettingsResult<std::optional<std::string>> read = ReadFileBytes(path);
  if (!read) return read.Error();
  TLineBuffer phrases;
  if (!read.Value()) return phrases;
  const std::string& text = *read.Value();
  for (const TTextLine& line : FindPhraseSection(text).Phrases) {
    phrases.Add(std::string_view(text).substr(line.Start, line.End - line.Start));
  }
  return phrases;
}

}  // namespace quorv
