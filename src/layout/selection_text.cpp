#include "layout/selection_text.h"

#include <algorithm>
#include <utility>

#include "chars/utf8.h"
#include "layout/codecs.h"
#include "layout/line_profile.h"

namespace quorv {
namespace {

constexpr std::size_t KPiece = 256 * 1024;
// The least a read asks for, so that a piece always holds a whole character.
constexpr std::size_t KLeastRead = 4096;
// What finishing a line counts for against a step's bytes, so that many empty lines are paced.
constexpr std::size_t KLineCost = 16;

// The length of the whole UTF-8 characters at the start of `bytes`, which are well-formed.
std::size_t WholeUtf8(std::string_view bytes) noexcept {
  std::size_t start = bytes.size();
  while (start > 0 && bytes.size() - start < 3 &&
         (static_cast<std::uint8_t>(bytes[start - 1]) & 0xC0) == 0x80) {
    --start;
  }
  if (start == 0) return bytes.size();
  const TUtf8Char last = DecodeUtf8Char(bytes.substr(start - 1));
  return last.Kind == TUtf8Kind::Incomplete ? start - 1 : bytes.size();
}

}  // namespace

TSelectionText::TSelectionText(std::shared_ptr<const TLineSource> source, TTextPosition from,
                               TPartLine fromLine, TTextPosition to, TPartLine toLine,
                               TEncodingChoice choice)
    : FSource(std::move(source)),
      FFrom(from),
      FTo(to),
      FFromLine(fromLine),
      FToLine(toLine),
      FChoice(choice),
      FSized(from.Line),
      FLine(from.Line) {}

bool TSelectionText::Size(std::size_t& budget) {
  for (; FSized <= FTo.Line; ++FSized) {
    if (budget == 0) return false;
    budget -= std::min(budget, KLineCost);
    const std::uint64_t start = FSized == FFrom.Line ? FFrom.Byte : 0;
    std::uint64_t end = FTo.Byte;
    if (FSized < FTo.Line) end = FSource->LineLength(FSized) + 1;  // and its LF
    FRoom += end - std::min(start, end);
  }
  // A decoded character never takes more code units than it has bytes.
  FText.reserve(static_cast<qsizetype>(FRoom));
  FReserved = true;
  return true;
}

void TSelectionText::BeginLine() {
  FInLine = true;
  FLineText = FText.size();
  FStart = FLine == FFrom.Line ? FFrom.Byte : 0;
  FPos = FStart;
  FOpen = false;
  FDecided = true;
  if (FLine == FTo.Line) {
    FEnd = FTo.Byte;
    FEncoding = FToLine.Encoding;
  } else if (FStart > 0) {
    FEnd = FFromLine.Shown;
    FEncoding = FFromLine.Encoding;
  } else {
    FEnd = FSource->LineLength(FLine);
    FEncoding = FChoice.value_or(TEncoding::Utf8);
    FDecided = FChoice.has_value();
    FOpen = IsOpenLine(*FSource, FLine);
  }
}

void TSelectionText::Append(TEncoding encoding, std::string_view bytes) {
  const qsizetype at = FText.size();
  FText.resize(at + static_cast<qsizetype>(bytes.size()));
  const QChar* end = DecodeAs(encoding, bytes, FText.data() + at);
  FText.truncate(end - FText.constData());
}

bool TSelectionText::Step(std::size_t bytes) {
  std::size_t budget = bytes;
  if (!FReserved && !Size(budget)) return false;
  while (FLine <= FTo.Line) {
    if (!FInLine) BeginLine();
    while (FPos < FEnd) {
      if (budget == 0) return false;
      const std::size_t want = static_cast<std::size_t>(
          std::min<std::uint64_t>(FEnd - FPos, std::clamp(budget, KLeastRead, KPiece)));
      const std::string_view piece = FSource->LineBytes(FLine, FPos, want);
      if (piece.empty()) {
        FEnd = FPos;  // the source holds less than it said: the text ends here
        break;
      }
      budget -= std::min(budget, piece.size());
      const bool toEnd = FPos + piece.size() >= FEnd;
      std::size_t take = piece.size();
      if (!FDecided) {
        const TUtf8Scan scan = ScanUtf8(piece);
        const bool heldBack = scan.Stop == TUtf8Kind::Incomplete && toEnd && FOpen;
        if (scan.Stop == TUtf8Kind::Invalid ||
            (scan.Stop == TUtf8Kind::Incomplete && toEnd && !FOpen)) {
          // Not UTF-8: the line is read again as CP932.
          FText.truncate(FLineText);
          FPos = 0;
          FEncoding = TEncoding::Cp932;
          FDecided = true;
          continue;
        }
        take = scan.Valid;
        if (heldBack) FEnd = FPos + take;
      } else if (!toEnd || FOpen) {
        take = FEncoding == TEncoding::Utf8 ? WholeUtf8(piece) : WholeChars(FEncoding, piece);
        // An incomplete character that ends the unfinished line is held back.
        if (toEnd) FEnd = FPos + take;
      }
      Append(FEncoding, piece.substr(0, take));
      FPos += take;
    }
    if (FLine == FTo.Line) {
      ++FLine;
      break;
    }
    FText.append(QChar(u'\n'));
    ++FLine;
    FInLine = false;
    budget -= std::min(budget, KLineCost);
  }
  FInLine = false;
  return true;
}

double TSelectionText::Done() const noexcept {
  const double lines = static_cast<double>(FTo.Line - FFrom.Line + 1);
  double done = static_cast<double>(std::min(FLine, FTo.Line + 1) - FFrom.Line);
  if (FInLine && FEnd > FStart) {
    done += static_cast<double>(FPos - FStart) / static_cast<double>(FEnd - FStart);
  }
  return std::min(1.0, done / lines);
}

}  // namespace quorv
