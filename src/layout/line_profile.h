#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "layout/char_cells.h"
#include "layout/display_text.h"
#include "text/line_source.h"

namespace quorv {

// A character boundary of a line and the cell where the character that starts there is shown.
struct TCellMark {
  std::uint64_t Byte = 0;
  std::uint64_t Cell = 0;
  friend bool operator==(const TCellMark&, const TCellMark&) = default;
};

// About how many bytes lie between two marks of a profile: what placing any byte of a line
// costs at most.
inline constexpr std::uint64_t KMarkBytes = 4 * 1024;

// What one pass over a line tells, so that later work reads only near the bytes it needs: the
// encoding it is shown in, how many of its bytes are shown (FormOf), how many cells they take,
// and marks at character boundaries.
struct TLineProfile {
  std::uint64_t Length = 0;  // of the line when it was measured
  bool Open = false;         // measured as the unfinished last line
  bool Chosen = false;       // Encoding was chosen by the user, not decided by the line's bytes
  TEncoding Encoding = TEncoding::Utf8;
  std::uint64_t Shown = 0;  // a character boundary
  std::uint64_t Cells = 0;  // taken by the shown bytes
  // Ascending, the first {0, 0}, each within KMarkBytes + 3 bytes of the one before and of
  // Shown.
  std::vector<TCellMark> Marks;

  TCellMark MarkAtOrBeforeByte(std::uint64_t byte) const noexcept;
  TCellMark MarkAtOrBeforeCell(std::uint64_t cell) const noexcept;
};

// True when line `line` of `source` is its unfinished last line.
bool IsOpenLine(const TLineSource& source, std::size_t line) noexcept;

// Measures line `line` of `source`, with cells of `widths`, read as `choice` reads it: in one
// pass, or (Automatic) two when bytes late in the line show that it is not UTF-8.
TLineProfile MeasureLine(const TLineSource& source, std::size_t line, const TCellWidths& widths,
                         TEncodingChoice choice = std::nullopt);

// Brings `profile`, measured while line `line` was the unfinished last line, up to date with
// what was added to the line since (or with its end): reads only the bytes after the shown
// ones, unless they show that the line is not UTF-8 after all, which is measured anew.
void ExtendLine(TLineProfile& profile, const TLineSource& source, std::size_t line,
                const TCellWidths& widths);

// The profiles of the lines a view works on, each line measured once for what it holds: a
// grown unfinished last line is extended, not measured again. Past its capacity it forgets the
// half used longest ago, short lines first. All are measured with the same cell widths: other
// widths need Clear first, and so does another encoding choice.
class TLineProfiles {
public:
  explicit TLineProfiles(std::size_t capacity) : FCapacity(capacity) {}

  std::shared_ptr<const TLineProfile> Get(const TLineSource& source, std::size_t line,
                                          const TCellWidths& widths);
  // The source or the cell widths were replaced.
  void Clear() noexcept { FEntries.clear(); }
  // Lines from `first` on are new, or (the first) a grown unfinished last line.
  void Changed(std::size_t first);
  void SetCapacity(std::size_t capacity) noexcept { FCapacity = capacity; }
  // How lines are read from now on; forgets every profile.
  void SetEncoding(TEncodingChoice choice) noexcept {
    FChoice = choice;
    Clear();
  }
  TEncodingChoice Encoding() const noexcept { return FChoice; }

private:
  void Trim();

  struct TEntry {
    std::shared_ptr<TLineProfile> Profile;
    std::uint64_t LastUse = 0;
  };

  std::unordered_map<std::size_t, TEntry> FEntries;
  std::size_t FCapacity;
  std::uint64_t FClock = 0;
  TEncodingChoice FChoice;
};

}  // namespace quorv
