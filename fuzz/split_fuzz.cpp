// Splitting a text at once and continuing it in arbitrary pieces give the same lines.
//
// Input: the low four bits of byte 0 give the count n of piece-size bytes after it; the rest is
// the text, continued in pieces of those sizes in turn (a size 0 continues with nothing; with
// no size, or only zeros, the text goes in one piece). When bit 7 of byte 0 is set, each piece
// is first continued together with the next one and rolled back to a mark taken before them.
//
// A NUL ends one read: Split ignores everything after the first NUL, while Continue skips the
// rest of the piece holding it, finishes the last line, and starts a new line with the next
// piece. The reference is therefore built per segment: a segment is a run of pieces up to and
// including one that holds a NUL (or up to the end), and its lines are the lines Split gives
// for the concatenation of its pieces, each cut at its first NUL. A text without NUL is one
// segment, and the property is then exactly: continued in pieces == split at once.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "text/line_buffer.h"

namespace {

using quorv::TLineBuffer;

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

// Continues `lines` with `piece` and checks what the continuation reports.
void ContinueChecked(TLineBuffer& lines, std::string_view piece) {
  const std::size_t firstChanged = lines.LastLineOpen() ? lines.Count() - 1 : lines.Count();
  const TLineBuffer::TContinued continued = lines.Continue(piece);
  QUORV_FUZZ_CHECK(continued.FirstChanged == firstChanged);
  QUORV_FUZZ_CHECK(continued.StoppedAtNul == (piece.find('\0') != std::string_view::npos));
  QUORV_FUZZ_CHECK(!continued.StoppedAtNul || !lines.LastLineOpen());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool rollBack = (data[0] & 0x80) != 0;
  const std::size_t sizeCount = std::min<std::size_t>(data[0] & 0x0F, size - 1);
  const std::vector<std::size_t> sizes(data + 1, data + 1 + sizeCount);
  const std::string_view text = quorv::fuzz::AsText(data + 1 + sizeCount, size - 1 - sizeCount);
  const std::vector<std::string_view> pieces = Pieces(text, sizes);

  TLineBuffer continued;
  TLineBuffer expected;
  std::string segment;
  bool segmentEndedAtNul = false;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (rollBack) {
      const std::size_t count = continued.Count();
      const bool open = continued.LastLineOpen();
      const TLineBuffer::TMark mark = continued.Mark();
      continued.Continue(pieces[i]);
      if (i + 1 < pieces.size()) continued.Continue(pieces[i + 1]);
      continued.Rollback(mark);
      QUORV_FUZZ_CHECK(continued.Count() == count && continued.LastLineOpen() == open);
    }
    ContinueChecked(continued, pieces[i]);

    const std::size_t nul = pieces[i].find('\0');
    segment.append(pieces[i].substr(0, nul));
    segmentEndedAtNul = nul != std::string_view::npos;
    if (segmentEndedAtNul || i + 1 == pieces.size()) {
      TLineBuffer part;
      part.Split(segment);
      expected.Append(part);
      if (!segmentEndedAtNul) QUORV_FUZZ_CHECK(continued.LastLineOpen() == part.LastLineOpen());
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
  return 0;
}
