#include "settings/profile_parser.h"

#include <algorithm>
#include <cstring>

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

// Walks the lines of a text in order. The next CR and the next LF are each found once with
// memchr and kept until passed, so a whole walk costs a pass over the text per byte kind.
class TLineWalk {
public:
  // Walks from `start` on.
  TLineWalk(std::string_view text, std::size_t start)
      : FText(text), FAt(start), FNextCr(Find('\r', start)), FNextLf(Find('\n', start)) {}

  bool Done() const noexcept { return FAt >= FText.size(); }

  TTextLine Next() noexcept {
    if (FNextCr < FAt) FNextCr = Find('\r', FAt);
    if (FNextLf < FAt) FNextLf = Find('\n', FAt);
    const std::size_t end = std::min(FNextCr, FNextLf);
    TTextLine line{FAt, end, end};
    if (end == FText.size()) {
      FAt = end;
      return line;
    }
    // FNextLf is the text's size when no LF follows, which a CR at the very end is next to.
    const bool crLf = FText[end] == '\r' && end + 1 < FText.size() && FNextLf == end + 1;
    line.Next = end + (crLf ? 2 : 1);
    FAt = line.Next;
    return line;
  }

private:
  // Position of the next `c` from `from`, or the text's size when there is none.
  std::size_t Find(char c, std::size_t from) const noexcept {
    if (from >= FText.size()) return FText.size();
    const void* hit = std::memchr(FText.data() + from, c, FText.size() - from);
    return hit == nullptr ? FText.size()
                          : static_cast<std::size_t>(static_cast<const char*>(hit) - FText.data());
  }

  std::string_view FText;
  std::size_t FAt;
  std::size_t FNextCr;
  std::size_t FNextLf;
};

}  // namespace

TProfileKeyPlace FindProfileKey(std::string_view text, std::string_view section,
                                std::string_view key) {
  section = TrimBlanks(section);
  key = TrimBlanks(key);
  TProfileKeyPlace place;
  for (TLineWalk walk(text, text.size() - WithoutUtf8Bom(text).size()); !walk.Done();) {
    const TTextLine line = walk.Next();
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
