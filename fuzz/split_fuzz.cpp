// Splitting a text at once and continuing it in arbitrary pieces give the same lines, for the
// followed file's line index (NUL runs are gaps) and for the settings file's line buffer (a NUL
// ends one read); and the index of a text whose pieces are indexed each on its own, as a large
// load's segments are, and joined by Append equals the index of one split of the whole.
//
// Input: the low four bits of byte 0 give the count n of piece-size bytes after it; the rest is
// the text, continued in pieces of those sizes in turn (a size 0 continues with nothing; with
// no size, or only zeros, the text goes in one piece). Bits 4 to 7 of byte 0 choose, piece by
// piece, how the index is continued: a piece of NULs only as a hole (unread), and the lines
// handed over from a continuation by TakeFinished or by Splice.
//
// Joined by Append, a piece is indexed from its offset on and appended wherever the index so far
// can take it (the text before it is empty or ends with an LF or a NUL); elsewhere the index is
// continued with the piece. Bit i of the choices hands the finished lines over to another index
// by TakeFinished after piece i, as a load's progress does.
//
// The index must give the lines of a plain model of the rules. The line buffer stops a read at
// its first NUL: Continue skips the rest of the piece holding it, finishes the last line, and
// starts a new line with the next piece. Its reference is built per segment: a segment is a run
// of pieces up to and including one that holds a NUL (or up to the end), and its lines are the
// lines Split gives for the concatenation of its pieces, each cut at its first NUL.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "split_model.h"
#include "text/line_buffer.h"
#include "text/line_index.h"

namespace {

using quorv::TLineBuffer;
using quorv::TLineIndex;

bool SameLines(const TLineBuffer& a, const TLineBuffer& b) {
  if (a.Count() != b.Count()) return false;
  for (std::size_t i = 0; i < a.Count(); ++i) {
    if (a.Line(i) != b.Line(i)) return false;
  }
  return true;
}

std::vector<std::string_view> Pieces(std::string_view text, const std::vector<std::size_t>& sizes) {
  std::size_t total = 0;
  for (const std::size_t size : sizes) total += size;
  if (total == 0) return {text};
  std::vector<std::string_view> pieces;
  for (std::size_t i = 0; !text.empty(); i = (i + 1) % sizes.size()) {
    const std::string_view piece = text.substr(0, sizes[i]);
    pieces.push_back(piece);
    text.remove_prefix(piece.size());
  }
  return pieces;
}

// The index continued piece by piece on a continuation of `shown`, handed over as `choices`
// say, holds the model's lines.
void CheckIndex(std::string_view text, const std::vector<std::string_view>& pieces,
                unsigned choices) {
  TLineIndex shown;
  TLineIndex building = shown.Continuation();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const unsigned choice = (choices >> (i % 4)) & 1u;
    const std::string_view piece = pieces[i];
    if (choice && piece.find_first_not_of('\0') == std::string_view::npos) {
      building.ContinueWithNuls(piece.size());
    } else {
      building.Continue(piece);
    }
    if ((choices >> ((i + 1) % 4)) & 1u) {
      shown.Splice(building.TakeFinished());
    } else if (choice) {
      shown.Splice(std::move(building));
      building = shown.Continuation();
    }
  }
  shown.Splice(std::move(building));
  const std::vector<std::string_view> model = quorv::ModelLineViews(text);
  QUORV_FUZZ_CHECK(shown.Count() == model.size());
  QUORV_FUZZ_CHECK(shown.End() == text.size());
  for (std::size_t i = 0; i < model.size(); ++i) {
    const TLineIndex::TRange range = shown.Range(i);
    QUORV_FUZZ_CHECK(text.substr(range.Start, range.End - range.Start) == model[i]);
  }
  QUORV_FUZZ_CHECK(!shown.LastLineOpen() || text.back() != '\0');
}

// Indexing the pieces each on its own and appending them where the split begins afresh gives
// the index of one split of the whole text.
void CheckAppend(std::string_view text, const std::vector<std::string_view>& pieces,
                 unsigned choices) {
  TLineIndex whole;
  whole.Continue(text);
  TLineIndex shown;
  TLineIndex joined;
  std::uint64_t at = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string_view before = text.substr(0, at);
    const bool appendable = before.empty() || before.back() == '\n' || before.back() == '\0';
    QUORV_FUZZ_CHECK(joined.Appendable() == appendable);
    if (appendable) {
      TLineIndex part(at);
      part.Continue(pieces[i]);
      joined.Append(std::move(part));
    } else {
      joined.Continue(pieces[i]);
    }
    at += pieces[i].size();
    QUORV_FUZZ_CHECK(joined.End() == at);
    if ((choices >> (i % 4)) & 1u) shown.Splice(joined.TakeFinished());
  }
  shown.Splice(std::move(joined));
  QUORV_FUZZ_CHECK(shown.Count() == whole.Count());
  QUORV_FUZZ_CHECK(shown.End() == whole.End());
  QUORV_FUZZ_CHECK(shown.LastLineOpen() == whole.LastLineOpen());
  QUORV_FUZZ_CHECK(shown.Longest() == whole.Longest());
  for (std::size_t i = 0; i < whole.Count(); ++i) {
    QUORV_FUZZ_CHECK(shown.Range(i) == whole.Range(i));
  }
  at = 0;
  for (const std::string_view piece : pieces) {
    QUORV_FUZZ_CHECK(shown.LineEndingAfter(at) == whole.LineEndingAfter(at));
    at += piece.size();
  }
}

// Continues `lines` with `piece` and checks what the continuation reports.
void ContinueChecked(TLineBuffer& lines, std::string_view piece) {
  const std::size_t firstChanged = lines.LastLineOpen() ? lines.Count() - 1 : lines.Count();
  const TLineBuffer::TContinued continued = lines.Continue(piece);
  QUORV_FUZZ_CHECK(continued.FirstChanged == firstChanged);
  QUORV_FUZZ_CHECK(continued.StoppedAtNul == (piece.find('\0') != std::string_view::npos));
  QUORV_FUZZ_CHECK(!continued.StoppedAtNul || !lines.LastLineOpen());
}

void CheckBuffer(std::string_view text, const std::vector<std::string_view>& pieces) {
  TLineBuffer continued;
  TLineBuffer expected;
  std::string segment;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    ContinueChecked(continued, pieces[i]);
    const std::size_t nul = pieces[i].find('\0');
    segment.append(pieces[i].substr(0, nul));
    const bool endedAtNul = nul != std::string_view::npos;
    if (endedAtNul || i + 1 == pieces.size()) {
      TLineBuffer part;
      part.Split(segment);
      expected.Append(part);
      if (!endedAtNul) QUORV_FUZZ_CHECK(continued.LastLineOpen() == part.LastLineOpen());
      segment.clear();
    }
  }
  QUORV_FUZZ_CHECK(SameLines(continued, expected));

  if (text.find('\0') == std::string_view::npos) {
    TLineBuffer whole;
    whole.Split(text);
    QUORV_FUZZ_CHECK(SameLines(whole, continued));
    // Joining gives CR LF line ends only, so splitting the joined text gives the lines back.
    TLineBuffer rejoined;
    rejoined.Split(whole.Join());
    QUORV_FUZZ_CHECK(SameLines(rejoined, whole));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned choices = data[0] >> 4;
  const std::size_t sizeCount = std::min<std::size_t>(data[0] & 0x0F, size - 1);
  const std::vector<std::size_t> sizes(data + 1, data + 1 + sizeCount);
  const std::string_view text = quorv::fuzz::AsText(data + 1 + sizeCount, size - 1 - sizeCount);
  const std::vector<std::string_view> pieces = Pieces(text, sizes);
  CheckIndex(text, pieces, choices);
  CheckAppend(text, pieces, choices);
  CheckBuffer(text, pieces);
  return 0;
}
