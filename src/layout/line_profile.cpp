#include "layout/line_profile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "chars/utf8.h"
#include "layout/codecs.h"

namespace quorv {
namespace {

constexpr std::size_t KReadPiece = std::size_t{1} << 20;

constexpr std::uint64_t KHighBits = 0x8080808080808080u;
constexpr std::uint64_t KLowBits = 0x0101010101010101u;

static_assert(std::endian::native == std::endian::little, "bytes are read eight at a time");

// How many of the 8 bytes of `word` (in memory order) come before the first that is not
// printable ASCII, which take a cell each: the rest (controls, tabs, bytes past 0x7F) may not.
// Only the lowest flag of each test is exact, and only it is used.
int PrintableAsciiBytes(std::uint64_t word) noexcept {
  const std::uint64_t control = (word - KLowBits * 0x20) & ~word & KHighBits;
  const std::uint64_t del = word ^ (KLowBits * 0x7F);
  const std::uint64_t other = (word & KHighBits) | control | ((del - KLowBits) & ~del & KHighBits);
  return std::countr_zero(other) / 8;
}

// Goes on measuring from the profile's shown end to the line's end. Returns false when the line
// proves not to be UTF-8 in a profile that assumed it (Automatic).
bool Scan(TLineProfile& profile, const TLineSource& source, std::size_t line,
          const TCellWidths& widths) {
  const TEncoding encoding = profile.Encoding;
  const std::uint64_t length = profile.Length;
  std::uint64_t pos = profile.Shown;
  std::uint64_t cell = profile.Cells;
  std::uint64_t nextMark = profile.Marks.back().Byte + KMarkBytes;
  bool heldBack = false;  // the line ends inside a character
  while (pos < length && !heldBack) {
    const std::string_view piece = source.LineBytes(
        line, pos, static_cast<std::size_t>(std::min<std::uint64_t>(KReadPiece, length - pos)));
    if (piece.empty()) break;
    const bool lastPiece = pos + piece.size() >= length;
    std::size_t i = 0;
    while (i < piece.size()) {
      if (pos + i >= nextMark) {
        profile.Marks.push_back({pos + i, cell});
        nextMark = pos + i + KMarkBytes;
      }
      // Runs of printable ASCII take a cell a byte, eight bytes at a time.
      const std::size_t limit =
          static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), nextMark - pos));
      while (i + 8 <= limit) {
        std::uint64_t word = 0;
        std::memcpy(&word, piece.data() + i, sizeof word);
        const int printable = PrintableAsciiBytes(word);
        cell += static_cast<unsigned>(printable);
        i += static_cast<unsigned>(printable);
        if (printable < 8) break;
      }
      if (i >= limit) continue;
      const auto b = static_cast<std::uint8_t>(piece[i]);
      if (b < 0x80) {
        cell = widths.After(cell, b);
        ++i;
        continue;
      }
      std::size_t size = 0;
      char32_t code = 0;
      if (encoding == TEncoding::Utf8 && !profile.Chosen) {
        const TUtf8Char c = DecodeUtf8Char(piece.substr(i));
        if (c.Kind == TUtf8Kind::Invalid) return false;
        if (c.Kind == TUtf8Kind::Incomplete) {
          if (!lastPiece) break;  // the character goes on in the next piece
          if (!profile.Open) return false;
          heldBack = true;
          break;
        }
        size = c.Length;
        code = c.Code;
      } else {
        TCodedChar c = CharAt(encoding, piece.substr(i));
        if (c.Length == 0) {
          if (!lastPiece) break;
          if (profile.Open) {
            heldBack = true;
            break;
          }
          c = {1, KReplacementChar};
        }
        size = c.Length;
        code = c.Code;
      }
      cell = widths.After(cell, code);
      i += size;
    }
    if (i == 0 && !heldBack) break;  // a source that cuts a piece inside a character
    pos += i;
  }
  profile.Shown = pos;
  profile.Cells = cell;
  return true;
}

void MeasureFromStart(TLineProfile& profile, const TLineSource& source, std::size_t line,
                      const TCellWidths& widths, TEncoding encoding) {
  profile.Encoding = encoding;
  profile.Shown = 0;
  profile.Cells = 0;
  profile.Marks.assign(1, TCellMark{});
  if (!Scan(profile, source, line, widths)) {
    MeasureFromStart(profile, source, line, widths, TEncoding::Cp932);
  }
}

}  // namespace

TCellMark TLineProfile::MarkAtOrBeforeByte(std::uint64_t byte) const noexcept {
  const auto after =
      std::upper_bound(Marks.begin(), Marks.end(), byte,
                       [](std::uint64_t b, const TCellMark& m) { return b < m.Byte; });
  return after == Marks.begin() ? TCellMark{} : *std::prev(after);
}

TCellMark TLineProfile::MarkAtOrBeforeCell(std::uint64_t cell) const noexcept {
  const auto after =
      std::upper_bound(Marks.begin(), Marks.end(), cell,
                       [](std::uint64_t c, const TCellMark& m) { return c < m.Cell; });
  return after == Marks.begin() ? TCellMark{} : *std::prev(after);
}

bool IsOpenLine(const TLineSource& source, std::size_t line) noexcept {
  return source.LastLineOpen() && line + 1 == source.Count();
}

TLineProfile MeasureLine(const TLineSource& source, std::size_t line, const TCellWidths& widths,
                         TEncodingChoice choice) {
  TLineProfile profile;
  profile.Length = source.LineLength(line);
  profile.Open = IsOpenLine(source, line);
  profile.Chosen = choice.has_value();
  MeasureFromStart(profile, source, line, widths, choice.value_or(TEncoding::Utf8));
  return profile;
}

void ExtendLine(TLineProfile& profile, const TLineSource& source, std::size_t line,
                const TCellWidths& widths) {
  profile.Length = source.LineLength(line);
  profile.Open = IsOpenLine(source, line);
  if (!Scan(profile, source, line, widths)) {
    MeasureFromStart(profile, source, line, widths, TEncoding::Cp932);
  }
}

std::shared_ptr<const TLineProfile> TLineProfiles::Get(const TLineSource& source, std::size_t line,
                                                       const TCellWidths& widths) {
  const std::uint64_t length = source.LineLength(line);
  const bool open = IsOpenLine(source, line);
  const auto found = FEntries.find(line);
  if (found != FEntries.end()) {
    TEntry& entry = found->second;
    entry.LastUse = ++FClock;
    const TLineProfile& known = *entry.Profile;
    if (known.Length == length && known.Open == open) return entry.Profile;
    if (known.Open && length >= known.Length) {
      // Extended in a copy: whoever still holds the old profile keeps it as it was.
      if (entry.Profile.use_count() > 1) entry.Profile = std::make_shared<TLineProfile>(known);
      ExtendLine(*entry.Profile, source, line, widths);
      return entry.Profile;
    }
    entry.Profile = std::make_shared<TLineProfile>(MeasureLine(source, line, widths, FChoice));
    return entry.Profile;
  }
  if (FEntries.size() >= FCapacity) Trim();
  TEntry& entry = FEntries[line];
  entry.Profile = std::make_shared<TLineProfile>(MeasureLine(source, line, widths, FChoice));
  entry.LastUse = ++FClock;
  return entry.Profile;
}

void TLineProfiles::Trim() {
  // The half used longest ago goes, of the short lines when they are many: a long line costs
  // a pass over it to measure again, a short one next to nothing.
  std::vector<std::pair<std::uint64_t, std::size_t>> candidates;  // last use, line
  for (const auto& [line, entry] : FEntries) {
    if (entry.Profile->Length <= KMarkBytes) candidates.emplace_back(entry.LastUse, line);
  }
  if (candidates.size() < FEntries.size() / 2) {
    candidates.clear();
    for (const auto& [line, entry] : FEntries) candidates.emplace_back(entry.LastUse, line);
  }
  const auto half = candidates.begin() +
                    static_cast<std::ptrdiff_t>(std::max<std::size_t>(1, candidates.size() / 2));
  std::nth_element(candidates.begin(), half, candidates.end());
  for (auto it = candidates.begin(); it != half; ++it) FEntries.erase(it->second);
}

void TLineProfiles::Changed(std::size_t first) {
  std::erase_if(FEntries, [first](const auto& item) {
    return item.first > first || (item.first == first && !item.second.Profile->Open);
  });
}

}  // namespace quorv
