#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "layout/display_text.h"
#include "layout/text_position.h"
#include "text/line_source.h"

namespace quorv {

// The text between two places of the shown lines, decoded as the view shows it, with LF after
// every line but the last. It is built in steps of bounded work, so that a huge selection never
// holds up the caller for long. While it is built, the source must keep the lines it spans as
// they are (lines may be added after them).
class TSelectionText {
public:
  // How a line that the text takes only in part is shown (from the line's profile).
  struct TPartLine {
    TEncoding Encoding = TEncoding::Utf8;
    std::uint64_t Shown = 0;
  };

  // The text from `from` to `to` (from <= to). `fromLine` tells how line from.Line is shown and
  // is used when the text takes it in part (from.Byte > 0, or `to` in the same line); `toLine`
  // tells it for to.Line, used when to.Byte > 0. Every other line is read as `choice` reads it:
  // in the chosen encoding, or (Automatic) decided as it is read.
  TSelectionText(std::shared_ptr<const TLineSource> source, TTextPosition from, TPartLine fromLine,
                 TTextPosition to, TPartLine toLine, TEncodingChoice choice = std::nullopt);

  // Reads and decodes about `bytes` more bytes; true once the text is complete.
  bool Step(std::size_t bytes);
  // The share of the lines done, from 0 to 1.
  double Done() const noexcept;
  // The text, once Step has returned true.
  QString Take() noexcept { return std::move(FText); }

private:
  // Adds up the bytes of the lines, so that the text is given its room once: growing a huge
  // text would copy it, all at once.
  bool Size(std::size_t& budget);
  void BeginLine();
  void Append(TEncoding encoding, std::string_view bytes);

  std::shared_ptr<const TLineSource> FSource;
  TTextPosition FFrom;
  TTextPosition FTo;
  TPartLine FFromLine;
  TPartLine FToLine;
  TEncodingChoice FChoice;
  QString FText;
  std::size_t FSized = 0;  // the next line to size
  std::uint64_t FRoom = 0;
  bool FReserved = false;

  // The line being read.
  std::size_t FLine = 0;
  bool FInLine = false;
  std::uint64_t FStart = 0;
  std::uint64_t FPos = 0;
  std::uint64_t FEnd = 0;
  TEncoding FEncoding = TEncoding::Utf8;
  bool FDecided = false;    // else read as UTF-8 until the line proves not to be
  bool FOpen = false;       // the unfinished last line, read whole
  qsizetype FLineText = 0;  // where the line's text starts in FText
};

}  // namespace quorv
