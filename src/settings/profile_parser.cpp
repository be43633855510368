#include "settings/profile_parser.h"

#include "settings/ascii_text.h"

namespace quorv {
namespace {

enum class TLineKind { Other, Header, Key };

struct TParsedLine {
  TLineKind Kind = TLineKind::Other;
  std::string_view Name;
  std::string_view Value;
};

TParsedLine ParseLine(std::string_view line) {
  line = line.substr(0, line.find('\0'));
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos || line[first] == ';') return {};
  if (line[first] == '[') {
    const std::size_t close = line.rfind(']');
    if (close != std::string_view::npos) {
      return {TLineKind::Header, TrimBlanks(line.substr(first + 1, close - first - 1)), {}};
    }
  }
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return {};
  return {TLineKind::Key, TrimBlanks(line.substr(0, equals)), TrimBlanks(line.substr(equals + 1))};
}

std::string_view SeenValue(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value.substr(0, KMaxProfileValue);
}

}  // namespace

TTextLine LineAt(std::string_view text, std::size_t from) noexcept {
  const std::size_t end = text.find_first_of("\r\n", from);
  if (end == std::string_view::npos) return {from, text.size(), text.size()};
  const bool crLf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
  return {from, end, end + (crLf ? 2 : 1)};
}

TProfileKeyPlace FindProfileKey(std::string_view text, std::string_view section,
                                std::string_view key) {
  section = TrimBlanks(section);
  key = TrimBlanks(key);
  TProfileKeyPlace place;
  for (std::size_t at = 0; at < text.size();) {
    const TTextLine line = LineAt(text, at);
    at = line.Next;
    const std::string_view content = text.substr(line.Start, line.End - line.Start);
    const TParsedLine parsed = ParseLine(content);
    if (parsed.Kind == TLineKind::Header) {
      if (place.SectionFound) break;
      if (EqualIgnoringAsciiCase(parsed.Name, section)) {
        place.SectionFound = true;
        place.LastFilled = line;
      }
      continue;
    }
    if (!place.SectionFound) continue;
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
