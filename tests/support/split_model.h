#pragma once

#include <string_view>
#include <vector>

#include "lines_of.h"

namespace quorv {

// The lines of a followed file's text by the split rules, one byte at a time, kept plain so
// that tests hold the real splitter to it: CR LF, LF and CR end a line; a run of NULs ends a
// line that has text and adds none. The views point into `text`.
inline std::vector<std::string_view> ModelLineViews(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  bool open = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\0') {
      if (open) lines.push_back(text.substr(start, i - start));
      open = false;
    } else if (c == '\r' || c == '\n') {
      lines.push_back(open ? text.substr(start, i - start) : std::string_view());
      open = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (!open) {
      start = i;
      open = true;
    }
  }
  if (open) lines.push_back(text.substr(start));
  return lines;
}

inline TLines ModelLines(std::string_view text) {
  const std::vector<std::string_view> views = ModelLineViews(text);
  return TLines(views.begin(), views.end());
}

}  // namespace quorv
