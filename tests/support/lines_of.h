#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "text/line_buffer.h"
#include "text/line_index.h"
#include "text/line_source.h"

namespace quorv {

using TLines = std::vector<std::string>;

// Every line of `source`, in order.
inline TLines LinesOf(const TLineSource& source) {
  TLines lines;
  lines.reserve(source.Count());
  for (std::size_t i = 0; i < source.Count(); ++i) lines.emplace_back(source.LineBytes(i));
  return lines;
}

// The lines `index` holds (from its FirstLine() on), cut from `text`, the text it indexed.
inline TLines LinesOf(const TLineIndex& index, std::string_view text) {
  TLines lines;
  for (std::size_t i = index.FirstLine(); i < index.Count(); ++i) {
    const TLineIndex::TRange range = index.Range(i);
    lines.emplace_back(text.substr(range.Start, range.End - range.Start));
  }
  return lines;
}

// A line buffer holding `lines`, in order.
inline TLineBuffer BufferOf(std::initializer_list<std::string_view> lines) {
  TLineBuffer buffer;
  for (const std::string_view line : lines) buffer.Add(line);
  return buffer;
}

}  // namespace quorv
