#pragma once

#include <string>
#include <vector>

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

}  // namespace quorv
