/*
 * Generates log lines from a recipe's seed and a line's index alone, so a line can be made again
 * in any order without storing it. LineText and LineEnd each start their own TRandom from
 * LineSeed, and the order of draws within them is part of the result: an added or moved draw
 * changes the lines.
 */
#include "log_lines.h"

#include <array>

namespace quorv::endurance {
namespace {

// Words are joined by spaces, so "ERR" and "OR" never form "ERROR", but "disk" followed by "full"
// does form a watched phrase. Alerts due must therefore be counted from the text, not from
// PhraseEvery.
constexpr std::array<std::string_view, 18> KAsciiWords = {
    "request", "served", "in",  "ms", "user", "id=4711", "connection", "closed", "retry",
    "queue",   "flush",  "ERR", "OR", "disk", "full",    "warning",    "[main]", "\\path\\to"};
// UTF-8 and CP932 words; the CP932 ones include trail bytes 0x5C ('\') and 0x7B ('{').
constexpr std::array<std::string_view, 12> KJapaneseWords = {
    "\xE3\x83\xAD\xE3\x82\xB0",                          // ログ (UTF-8)
    "\xE6\x9B\xB8\xE3\x81\x8D\xE8\xBE\xBC\xE3\x81\xBF",  // 書き込み (UTF-8)
    "\xE6\x8E\xA5\xE7\xB6\x9A",                          // 接続 (UTF-8)
    "\xE5\xAE\x8C\xE4\xBA\x86",                          // 完了 (UTF-8)
    "\xE3\x82\xA8\xE3\x83\xA9",                          // エラ (UTF-8, a phrase cut short)
    "\x95\x5C\x8E\xA6",                                  // 表示 (CP932)
    "\x83\x5C\x83\x74\x83\x67",                          // ソフト (CP932)
    "\x93\xFA\x96\x7B\x8C\xEA",                          // 日本語 (CP932)
    "\x83\x66\x83\x42\x83\x58\x83\x4E",                  // ディスク (CP932)
    "\x8A\xAE\x97\xB9",                                  // 完了 (CP932)
    "\x83\x47\x83\x89",                                  // エラ (CP932, a phrase cut short)
    "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF",  // ディスク (UTF-8)
};

// Mixed makes about one word in three Japanese. Only Mixed spends a draw on that choice.
std::string_view Word(TRandom& random, TScript script) {
  const bool japanese =
      script == TScript::Japanese || (script == TScript::Mixed && random.Below(3) == 0);
  if (japanese) return KJapaneseWords[random.Below(KJapaneseWords.size())];
  return KAsciiWords[random.Below(KAsciiWords.size())];
}

// The products wrap at 64 bits. Adding 1 keeps index 0 from dropping the second constant.
std::uint64_t LineSeed(const TLineRecipe& recipe, std::uint64_t index) {
  return recipe.Seed * 0x9E3779B97F4A7C15ULL ^ (index + 1) * 0xD1B54A32D192ED03ULL;
}

}  // namespace

// The splitmix64 step: the state advances by an odd constant, so it visits all 64-bit values
// before repeating.
std::uint64_t TRandom::Next() noexcept {
  std::uint64_t z = (FState += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

const std::vector<std::string>& WatchPhrases() {
  static const std::vector<std::string> phrases = {
      "ERROR", "disk full",
      "\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC",  // エラー (UTF-8)
      "\x83\x47\x83\x89\x81\x5B",              // エラー (CP932)
  };
  return phrases;
}

std::string LineText(const TLineRecipe& recipe, std::uint64_t index) {
  TRandom random(LineSeed(recipe, index));
  const std::uint64_t shape = random.Below(400);
  // Index 0 is a multiple of any PhraseEvery, so it gets a phrase unless 0 turns phrases off.
  const bool phrase = recipe.PhraseEvery != 0 && index % recipe.PhraseEvery == 0;
  if (shape < 8 && !phrase) return {};
  std::string text = "w" + std::to_string(recipe.Seed) + " #" + std::to_string(index);
  // One shape in 400 gives a very long line of 600 to 2099 words; others have 2 to 25.
  const std::uint64_t words = shape == 399 ? 600 + random.Below(1500) : 2 + random.Below(24);
  // Without a phrase the position is words + 1, which the loop never reaches.
  const std::uint64_t phraseAt = phrase ? random.Below(words + 1) : words + 1;
  // The extra round lets a phrase come last. An earlier phrase takes a word's place, and the final
  // round then adds just a space.
  for (std::uint64_t w = 0; w <= words; ++w) {
    text += ' ';
    if (w == phraseAt) {
      const auto& phrases = WatchPhrases();
      text += phrases[random.Below(phrases.size())];
    } else if (w < words) {
      text += Word(random, recipe.Script);
    }
  }
  return text;
}

// A seed of its own keeps the ending independent of the draws in LineText. About one line in three
// ends in CRLF.
std::string_view LineEnd(const TLineRecipe& recipe, std::uint64_t index) {
  return TRandom(LineSeed(recipe, index) + 1).Below(3) == 0 ? "\r\n" : "\n";
}

}  // namespace quorv::endurance
