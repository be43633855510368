#include "follower/needle_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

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

constexpr TScanWidth KWidths[] = {TScanWidth::Widest, TScanWidth::Narrow};

// Random texts and needles over bytes that folding must tell apart ('@' and '`', '[' and '{'
// differ only in the case bit; high bytes; line ends), of every length around the block sizes
// of both scan widths: the first and last places are the model's.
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
    std::string text = randomText(random() % (round % 3 == 0 ? 300 : 80));
    if (random() % 2 == 0 && text.size() >= needle.size()) {
      text.replace(random() % (text.size() - needle.size() + 1), needle.size(), needle);
    }
    for (const bool ignoreCase : {false, true}) {
      for (const TScanWidth width : KWidths) {
        const TNeedleSearch search(needle, ignoreCase, width);
        ASSERT_EQ(search.FindFirst(text), ModelFind(text, needle, ignoreCase, false))
            << '"' << needle << "\" in \"" << text << "\" ignoring case " << ignoreCase;
        ASSERT_EQ(search.FindLast(text), ModelFind(text, needle, ignoreCase, true))
            << '"' << needle << "\" in \"" << text << "\" ignoring case " << ignoreCase;
      }
    }
  }
}

// Letters in the other case, where case is ignored.
std::string SwapCase(std::string text) {
  for (char& c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) c = static_cast<char>(c ^ 0x20);
  }
  return text;
}

// A needle put at every place that meets a block's edge, in a text full of its key bytes (the
// text's first and last bytes, either side of 16, 32, 64 and more bytes), then its last byte
// changed: found where the model finds it.
TEST(NeedleSearchTest, FindsANeedleAtEveryBlockEdge) {
  constexpr std::size_t KEdges[] = {16, 32, 64, 96, 128};
  struct TCase {
    std::string Needle;
    std::string Filler;  // repeated around the needle; never makes it
    bool IgnoreCase;
  };
  const std::vector<TCase> cases = {
      {"q", "abc", false},
      {"Zq", "zZQq", false},
      {"zq", "zZ.Q", true},
      {"Err", "ErEr", false},
      {"OutOfMemoryError", "OutOfMemoryErro", false},
      {"OutOfMemoryError", "outOfMemoryError", false},
      {"OutOfMemoryError", "OutOfMemoryErrar", true},
      {"yxyxy", "yxyx.", false},
      {"kkkk", "kkk.", false},
      {"2026-12-14 [worker-07] request retried after a timeout of 30 s", "2026-12-14 ", false},
  };
  for (const TCase& c : cases) {
    const std::vector<std::size_t> sizes = {c.Needle.size(), 17, 33, 64, 65, 97, 130, 200};
    for (const std::size_t size : sizes) {
      if (size < c.Needle.size()) continue;
      std::vector<std::size_t> places = {0, size - c.Needle.size()};
      for (const std::size_t edge : KEdges) {
        for (std::size_t back = 0; back <= c.Needle.size() && back <= edge; ++back) {
          if (edge - back + c.Needle.size() <= size) places.push_back(edge - back);
        }
      }
      for (const std::size_t place : places) {
        std::string text;
        while (text.size() < size) text += c.Filler;
        text.resize(size);
        text.replace(place, c.Needle.size(), c.IgnoreCase ? SwapCase(c.Needle) : c.Needle);
        // Once as put there, once with its last byte changed.
        for (int changed = 0; changed < 2; ++changed) {
          text[place + c.Needle.size() - 1] ^= static_cast<char>(changed);
          const std::size_t first = ModelFind(text, c.Needle, c.IgnoreCase, false);
          const std::size_t last = ModelFind(text, c.Needle, c.IgnoreCase, true);
          ASSERT_TRUE(changed || (first <= place && place <= last));
          for (const TScanWidth width : KWidths) {
            const TNeedleSearch search(c.Needle, c.IgnoreCase, width);
            EXPECT_EQ(search.FindFirst(text), first)
                << '"' << c.Needle << "\" in \"" << text << '"';
            EXPECT_EQ(search.FindLast(text), last) << '"' << c.Needle << "\" in \"" << text << '"';
          }
        }
      }
    }
  }
}

TEST(NeedleSearchTest, FoldsAsciiLettersOnly) {
  // Capitals are rarer keys than small letters; folding must not lose them.
  EXPECT_EQ(TNeedleSearch("OutOfMemoryError", true).FindFirst("x outofmemoryerror"), 2u);
  EXPECT_EQ(TNeedleSearch("OutOfMemoryError", false).FindFirst("x outofmemoryerror"),
            TNeedleSearch::npos);
  const TNeedleSearch search("Error: Disk", true);
  EXPECT_EQ(search.FindFirst("at 12:00 ERROR: disk full"), 9u);
  EXPECT_EQ(search.FindFirst("error; disk"), TNeedleSearch::npos);  // ':' is not ';'
  EXPECT_EQ(TNeedleSearch("\xc3\xa9", true).FindFirst("caf\xc3\x89"), TNeedleSearch::npos);
  EXPECT_EQ(TNeedleSearch("Error", false).FindFirst("ERROR error Error"), 12u);
}

}  // namespace
}  // namespace quorv
