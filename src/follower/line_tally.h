#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "follower/rule_matcher.h"
#include "platform/file_access.h"
#include "text/line_index.h"

namespace quorv {

// A line's bytes, hashed (64-bit FNV-1a): equal lines have equal hashes.
using TLineHash = std::uint64_t;

// Where the tally stands in an unfinished last line: it has seen the line's bytes before the
// file offset `FedTo`.
struct TTallyPoint {
  std::size_t Line = 0;
  std::uint64_t FedTo = 0;
  TRuleMatcher::TPlainState State;
  bool Holds = false;  // a plain entry occurred in the bytes seen
};

// A line that holds a watch-list entry, with the hash of its bytes (as far as they have arrived,
// for an unfinished last line).
struct TTalliedLine {
  std::size_t Line = 0;
  TLineHash Hash = 0;
  bool operator==(const TTalliedLine&) const = default;
};

// What a read tells of the lines it split, for telling a rewritten text from a new one.
struct TTally {
  std::vector<TTalliedLine> Lines;       // lines finished in the read that hold an entry, in order
  std::optional<TTalliedLine> OpenLine;  // the unfinished last line, if it holds an entry
  std::optional<TLineHash> FirstLine;    // the text's first line, if the read finished it
  std::optional<TTallyPoint> Open;       // where the tally stands in the unfinished last line
};

// Follows the split of a text piece by piece and finds which lines hold a watch-list entry; it
// keeps no bytes, and hashes only the lines that hold an entry (reading back from `file` the
// part of such a line that came in an earlier piece). Entries judged on whole lines are judged
// when a line ends (and for the unfinished last line when the result is taken), over the
// line's bytes, read back when the line began in an earlier piece. No entry matches across a
// line end or a gap.
class TLineTally {
public:
  // Tallies the lines of `lines` from its End() on; `open` is where an earlier tally stood in
  // the index's unfinished last line (nullopt: it had not seen it, and that line is not
  // tallied). `firstLine`: the index's line 0 is the text's first line.
  TLineTally(const TRuleMatcher& matcher, TOpenFile& file, const TLineIndex& lines,
             std::optional<TTallyPoint> open, bool firstLine);

  // `lines` was continued with `piece`, the bytes at `pieceStart` (empty for a gap). `holding`:
  // the lines of the piece that hold an entry, in order, as a matching of all their bytes found
  // (for the unfinished last line: of its plain entries); null: the tally scans the piece
  // itself.
  void Took(const TLineIndex& lines, std::uint64_t pieceStart, std::string_view piece,
            const std::vector<std::size_t>* holding = nullptr);
  // The tally of the lines split since the start, once; the unfinished last line as it stands
  // (its bytes read back when it holds an entry or one is judged on whole lines).
  [[nodiscard]] TTally TakeResult(const TLineIndex& lines);

private:
  // The hash of line `line`'s bytes [range.Start, range.End), of which those from pieceStart
  // on are in `piece`; nullopt when the earlier ones cannot be read back.
  std::optional<TLineHash> HashOf(TLineIndex::TRange range, std::uint64_t pieceStart,
                                  std::string_view piece) const;
  // Whether an entry judged on whole lines matches the bytes [range.Start, range.End) of a
  // line, of which those from pieceStart on are in `piece`; nullopt when the earlier ones cannot
  // be read back.
  std::optional<bool> HoldsWhole(TLineIndex::TRange range, std::uint64_t pieceStart,
                                 std::string_view piece) const;
  // Calls take(bytes) for the file's bytes [from, to) in turn; false when they cannot be read.
  template <class TTake>
  bool ReadBack(std::uint64_t from, std::uint64_t to, TTake&& take) const;
  void Begin(std::size_t line);

  const TRuleMatcher& FMatcher;
  TOpenFile& FFile;
  bool FFirstLine;
  bool FSeen = true;  // the bytes of the line FPoint stands in before FedTo were all seen
  TTallyPoint FPoint;
  TTally FTally;
};

// The tallied lines of a whole text, counted by hash, with the hash of its first line: all the
// follower keeps of a text it read, to tell which matching lines a rewrite of it added.
class TTextTally {
public:
  // Forgets everything: no text is known.
  void Clear() noexcept;
  // The tally of a text read whole, in place of the one before.
  void Reset(const TTally& tally);
  // Adds the tally of a read that continued the text.
  void Add(const TTally& tally);
  // True when a text has been tallied and its first line is finished.
  [[nodiscard]] bool Known() const noexcept { return FKnown && FFirstLine.has_value(); }
  [[nodiscard]] std::optional<TLineHash> FirstLine() const noexcept { return FFirstLine; }
  // Where the tally stands in the text's unfinished last line, for the read that continues it.
  [[nodiscard]] const std::optional<TTallyPoint>& Open() const noexcept { return FOpen; }
  // The lines of `next` (a text's tally) that this text did not hold, counting repeats: of
  // lines with equal bytes, those past the count this text held. In line order.
  [[nodiscard]] std::vector<std::size_t> Added(const TTally& next) const;

private:
  bool FKnown = false;
  std::unordered_map<TLineHash, std::size_t> FCounts;  // finished lines
  std::optional<TLineHash> FOpenLine;                  // the unfinished last line
  std::optional<TLineHash> FFirstLine;
  std::optional<TTallyPoint> FOpen;
};

}  // namespace quorv
