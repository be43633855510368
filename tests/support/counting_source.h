/*
 * Wraps a line source so that a test can tell how many bytes were read through it. Counts and
 * lengths are forwarded without touching the total; ReadLine adds to it.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "text/line_source.h"

namespace quorv {

// A line source that passes reads on to another and counts the bytes they return.
class TCountingSource final : public TLineSource {
public:
  explicit TCountingSource(std::shared_ptr<const TLineSource> lines) : FLines(std::move(lines)) {}

  std::size_t Count() const noexcept override { return FLines->Count(); }
  bool LastLineOpen() const noexcept override { return FLines->LastLineOpen(); }
  std::uint64_t LineLength(std::size_t index) const noexcept override {
    return FLines->LineLength(index);
  }
  std::uint64_t LongestLineLength() const noexcept override { return FLines->LongestLineLength(); }

  std::uint64_t Read() const noexcept { return FRead; }

private:
  std::string_view ReadLine(std::size_t index, std::uint64_t from,
                            std::size_t length) const override {
    const std::string_view bytes = FLines->LineBytes(index, from, length);
    // Adds the size returned, not the `length` asked for, so a shorter result counts as what it
    // holds.
    FRead += bytes.size();
    return bytes;
  }

  std::shared_ptr<const TLineSource> FLines;
  // Mutable because ReadLine is const.
  mutable std::uint64_t FRead = 0;
};

}  // namespace quorv
