#pragma once

#include <cstddef>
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
