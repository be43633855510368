#include "follower/needle_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace quorv {
namespace {

// The places a plain comparison finds, first and last.
std::size_t ModelFind(std::string_view text, std::string_view needle, bool ignoreCase, bool last) {
  const auto fold = [ignoreCase](char c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return ignoreCase && letter ? static_cast<char>(c | 0x20) : c;
  };
  std::size_t found = std::string_view::npos;
  for (std::size_t at = 0; at + needle.size() <= text.size(); ++at) {
    bool same = true;
    for (std::size_t i = 0; i < needle.size() && same; ++i) {
      same = fold(text[at + i]) == fold(needle[i]);
    }
    if (same) {
      found = at;
      if (!last) break;
    }
  }
  return found;
}

// Random texts and needles over bytes that folding must tell apart ('@' and '`', '[' and '{'
// differ only in the case bit; high bytes; line ends), of every length around the block size:
// the first and last places are the model's.
TEST(NeedleSearchTest, FindsWhatAPlainComparisonFinds) {
  std::mt19937 random(5);
  const std::string alphabet = "aAbBzZ@`[{ \n\x82\xa0\xe3";
  const auto randomText = [&](std::size_t length) {
    std::string text(length, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    return text;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::size_t needleLength = 1 + random() % (round % 10 == 0 ? 40 : 4);
    const std::string needle = randomText(needleLength);
    std::string text = randomText(random() % 80);
    if (random() % 2 == 0 && text.size() >= needle.size()) {
      text.replace(random() % (text.size() - needle.size() + 1), needle.size(), needle);
    }
    for (const bool ignoreCase : {false, true}) {
      const TNeedleSearch search(needle, ignoreCase);
      ASSERT_EQ(search.FindFirst(text), ModelFind(text, needle, ignoreCase, false))
          << '"' << needle << "\" in \"" << text << "\" ignoring case " << ignoreCase;
      ASSERT_EQ(search.FindLast(text), ModelFind(text, needle, ignoreCase, true))
          << '"' << needle << "\" in \"" << text << "\" ignoring case " << ignoreCase;
    }
  }
}

TEST(NeedleSearchTest, FoldsAsciiLettersOnly) {
  const TNeedleSearch search("Error: Disk", true);
  EXPECT_EQ(search.FindFirst("at 12:00 ERROR: disk full"), 9u);
  EXPECT_EQ(search.FindFirst("error; disk"), TNeedleSearch::npos);  // ':' is not ';'
  EXPECT_EQ(TNeedleSearch("\xc3\xa9", true).FindFirst("caf\xc3\x89"), TNeedleSearch::npos);
  EXPECT_EQ(TNeedleSearch("Error", false).FindFirst("ERROR error Error"), 12u);
}

}  // namespace
}  // namespace quorv
