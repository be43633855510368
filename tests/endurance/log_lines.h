#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorv::endurance {

// The lines the endurance writers append, made from a seed so that the writer program and the
// tests that check its file agree on every byte without passing them around.

// Which scripts the words of a line are taken from.
enum class TScript { Ascii, Japanese, Mixed };

struct TLineRecipe {
  std::uint64_t Seed = 1;
  TScript Script = TScript::Mixed;
  // Every line whose index is a multiple of this holds one watch phrase; 0: none placed.
  std::uint64_t PhraseEvery = 0;
};

// The phrases the tests watch for: ASCII, with a blank, Japanese in UTF-8 and in CP932 (the
// last with 0x5C as a trail byte).
const std::vector<std::string>& WatchPhrases();

// Line `index` without its line end. It never holds CR, LF or NUL; some lines are empty and a
// few are several KiB long.
std::string LineText(const TLineRecipe& recipe, std::uint64_t index);
// The line end of line `index`: LF or CR LF.
std::string_view LineEnd(const TLineRecipe& recipe, std::uint64_t index);

// A small, fast pseudo-random sequence (splitmix64).
class TRandom {
public:
  explicit TRandom(std::uint64_t seed) : FState(seed) {}
  std::uint64_t Next() noexcept;
  // A number in [0, bound); bound > 0.
  std::uint64_t Below(std::uint64_t bound) noexcept { return Next() % bound; }

private:
  std::uint64_t FState;
};

}  // namespace quorv::endurance
