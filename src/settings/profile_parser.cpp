/*
 * Finds a key in a settings text, one line at a time. FindProfileKey starts behind any byte order
 * mark, has ParseProfileLine classify each line, and records offsets at which a caller can edit
 * the text. Names and values are views, so they hold only while the text stays unchanged.
 */
#include "settings/profile_parser.h"

#include "settings/ascii_text.h"

namespace quorv {
namespace {

std::string_view SeenValue(std::string_view value) {
  // The size test keeps a lone quote from serving as both ends of a pair.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value.substr(0, KMaxProfileValue);
}

}  // namespace

TParsedLine ParseProfileLine(std::string_view line) {
  line = line.substr(0, line.find('\0'));
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos || line[first] == ';') return {};
  if (line[first] == '[') {
    // Searching from the right makes "[a]b] x" the section "a]b". Without a ']' the line falls
    // through to the key test, so "[a=1" is the key "[a".
    const std::size_t close = line.rfind(']');
    if (close != std::string_view::npos) {
      return {TLineKind::Header, TrimBlanks(line.substr(first + 1, close - first - 1)), {}, {}};
    }
  }
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return {};
  const std::string_view rest = line.substr(equals + 1);
  return {TLineKind::Key, TrimBlanks(line.substr(0, equals)), TrimBlanks(rest), rest};
}

TProfileKeyPlace FindProfileKey(std::string_view text, std::string_view section,
                                std::string_view key) {
  section = TrimBlanks(section);
  key = TrimBlanks(key);
  TProfileKeyPlace place;
  for (TLineWalk walk(text, text.size() - WithoutUtf8Bom(text).size()); !walk.Done();) {
    const TTextLine line = walk.Next();
    const std::string_view content = text.substr(line.Start, line.End - line.Start);
    const TParsedLine parsed = ParseProfileLine(content);
    if (parsed.Kind == TLineKind::Header) {
      // Any further header ends the search, even one that repeats the section's name.
      if (place.SectionFound) break;
      if (EqualIgnoringAsciiCase(parsed.Name, section)) {
        place.SectionFound = true;
        place.LastFilled = line;
      }
      continue;
    }
    if (!place.SectionFound) continue;
    // Blank lines are passed over so that a key added later lands above the gap before the next
    // section.
    if (!TrimBlanks(content).empty()) place.LastFilled = line;
    if (parsed.Kind == TLineKind::Key && EqualIgnoringAsciiCase(parsed.Name, key)) {
      place.KeyLine = line;
      place.KeyName = parsed.Name;
      place.Value = SeenValue(parsed.Value);
      break;
    }
  }
  return place;
}

}  // namespace quorv
