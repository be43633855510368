#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

namespace quorv {

// The view shows text on a grid of equal cells, as a terminal does, so that where a character
// stands follows from the characters before it without laying any text out.
inline constexpr std::uint64_t KTabCells = 8;

// What is drawn for a character: a control character shows as its picture (U+2400 block).
constexpr char32_t ShownCode(char32_t code) noexcept {
  if (code < 0x20) return 0x2400 + code;
  if (code == 0x7F) return 0x2421;
  return code;
}

// How many cells each character takes: 0 for combining marks and invisible format characters,
// 1 for printable ASCII, and for the rest 1 or 2 as the glyph drawn for it (ShownCode) needs,
// by the font's advance when one is given, else by East Asian Width (2 for wide and
// full-width characters). A tab reaches the next multiple of KTabCells (see After). Each
// character is measured once.
class TCellWidths {
public:
  // The advance of the glyph of a character, in cells.
  using TAdvance = std::function<double(char32_t)>;

  explicit TCellWidths(TAdvance advance = {});

  unsigned Of(char32_t code) const { return code >= 0x20 && code < 0x7F ? 1 : Looked(code); }
  // The cell that follows `code` shown from `cell`.
  std::uint64_t After(std::uint64_t cell, char32_t code) const {
    if (code == U'\t') return (cell / KTabCells + 1) * KTabCells;
    return cell + Of(code);
  }

private:
  static constexpr std::uint8_t KUnknown = 0xFF;

  unsigned Looked(char32_t code) const;
  unsigned Measure(char32_t code) const;

  TAdvance FAdvance;
  std::unique_ptr<std::array<std::uint8_t, 0x10000>> FBasic;  // the basic plane, KUnknown
  mutable std::unordered_map<char32_t, std::uint8_t> FOther;
};

}  // namespace quorv
