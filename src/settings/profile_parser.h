#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>

namespace quorv {

// The rules by which the settings file's "env" values are found. Users edit the file by hand,
// so these rules are part of its format:
// - A UTF-8 byte order mark at the start of the text is no part of its first line.
// - CR LF, LF and a lone CR each end a line; a NUL byte ends the text of its line.
// - Blanks are spaces and tabs. Section and key names match without regard to ASCII letter
//   case, with the blanks around them ignored, both in the file and in the name asked for.
// - A line whose first non-blank byte is ';' is a comment ('#' starts an ordinary line).
// - A line whose first non-blank byte is '[' and that holds a ']' is a section header; the
//   name stands between the '[' and the line's last ']', blanks trimmed; what follows is ignored.
// - Any other line holding '=' is a key line: the name is what stands before the first '=',
//   the value everything after it; blanks around both are removed, blanks inside are kept.
//   A value at least two bytes long that begins and ends with the same quote (" or ') loses
//   that pair. Only the first KMaxProfileValue bytes of a value are seen.
// - Lines before the first header belong to no section. Only the first section of a name is
//   searched, and the first line of a key in it counts.
inline constexpr std::size_t KMaxProfileValue = 2047;

// One line of a text: [Start, End) is its content, [End, Next) its line end, which is empty
// for a last line without one.
struct TTextLine {
  std::size_t Start = 0;
  std::size_t End = 0;
  std::size_t Next = 0;
};

// Walks the lines of a text in order, as the rules above split them (a NUL aside: the walk
// leaves it in its line). The next CR and the next LF are each found once with memchr and
// kept until passed, so a whole walk costs a pass over the text per byte kind.
class TLineWalk {
public:
  // Walks from `start` on.
  TLineWalk(std::string_view text, std::size_t start)
      : FText(text), FAt(start), FNextCr(Find('\r', start)), FNextLf(Find('\n', start)) {}

  [[nodiscard]] bool Done() const noexcept { return FAt >= FText.size(); }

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

enum class TLineKind { Other, Header, Key };

// One line's meaning by the rules above; the views point into the line.
struct TParsedLine {
  TLineKind Kind = TLineKind::Other;
  std::string_view Name;   // a header's section name or a key's name, blanks trimmed
  std::string_view Value;  // a key's value, blanks trimmed, quotes kept
  std::string_view Rest;   // a key line's bytes after its '=', untrimmed
};

// The meaning of the line `line` (its content, without the line end).
[[nodiscard]] TParsedLine ParseProfileLine(std::string_view line);

// Where a key of a section stands in a profile text. The views point into that text.
struct TProfileKeyPlace {
  bool SectionFound = false;
  // The section's last line holding more than blanks (its header when there is none);
  // meaningful when SectionFound and no KeyLine.
  TTextLine LastFilled;
  std::optional<TTextLine> KeyLine;  // the key's line, when the section holds the key
  std::string_view KeyName;          // the key's name as spelled there, blanks trimmed
  std::string_view Value;            // its value as the rules above give it
};

[[nodiscard]] TProfileKeyPlace FindProfileKey(std::string_view text, std::string_view section,
                                              std::string_view key);

}  // namespace quorv
