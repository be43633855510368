#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/line_buffer.h"

namespace quorv {

// Finds every occurrence of a set of phrases in a byte stream at once (an Aho-Corasick
// automaton), so that the cost of a scan does not grow with the number of phrases.
// Matching is byte-exact with no regard to multi-byte characters, and case-sensitive unless the
// matcher folds ASCII case (then a phrase's ASCII letters match either case; other bytes stay
// exact); an empty phrase never matches. Phrases are named by their index in the list given; a
// phrase listed twice is reported under both indices. Once built it never changes: its const
// members may be called from several threads at once, each scan keeping its state in the caller's
// hands.
class TPhraseMatcher {
public:
  using TState = std::uint32_t;
  static constexpr TState KStart = 0;

  explicit TPhraseMatcher(const TLineBuffer& phrases, bool foldAsciiCase = false);

  // True when no phrase can ever match (the list is empty or holds only empty phrases).
  bool Empty() const noexcept { return FNodes.size() == 1; }
  // The length in bytes of phrase `index` (< the list's count), and of the longest phrase.
  std::size_t PhraseLength(std::uint32_t index) const noexcept { return FLengths[index]; }
  std::size_t Longest() const noexcept { return FLongest; }

  // Runs the automaton over `bytes` from `state` (KStart, or what an earlier Scan returned) and
  // returns the state after them. For each occurrence of a phrase that ends within `bytes`,
  // calls found(phraseIndex).
  template <class TFound>
  TState Scan(TState state, std::string_view bytes, TFound&& found) const;
  // As Scan, calling found(phraseIndex, end) with `end` the offset in `bytes` just past the
  // occurrence.
  template <class TFound>
  TState ScanAt(TState state, std::string_view bytes, TFound&& found) const;

private:
  struct TNode {
    std::uint32_t FirstChild = 0;   // 0: none (the root is never a child)
    std::uint32_t NextSibling = 0;  // 0: none
    std::uint32_t Fail = 0;
    std::uint32_t OutputLink = 0;   // nearest node along the fail chain with outputs; 0: none
    std::uint32_t OutputBegin = 0;  // this node's own phrases in FOutputs
    std::uint32_t OutputEnd = 0;
    unsigned char Byte = 0;
  };
  // Dense transitions carry this flag when the target node reports phrases.
  static constexpr TState KReports = TState{1} << 31;
  // Largest dense transition table built; larger automata walk the sparse trie instead.
  static constexpr std::size_t KDenseLimitBytes = std::size_t{64} << 20;

  std::uint32_t Child(std::uint32_t node, unsigned char byte) const noexcept;
  TState StepSparse(TState state, unsigned char byte) const noexcept;
  bool Reports(std::uint32_t node) const noexcept {
    return FNodes[node].OutputBegin != FNodes[node].OutputEnd || FNodes[node].OutputLink != 0;
  }
  template <class TFound>
  void Report(std::uint32_t node, std::size_t end, TFound& found) const;
  void Build(const TLineBuffer& phrases);
  void BuildDense(const std::vector<std::uint32_t>& breadthFirst);

  std::vector<TNode> FNodes;
  std::vector<std::uint32_t> FOutputs;
  std::vector<std::size_t> FLengths;  // per phrase index
  std::size_t FLongest = 0;
  std::uint32_t FRootChild[256] = {};
  unsigned char FClass[256] = {};  // byte -> column of the dense table; 0 for bytes in no phrase
  unsigned char FFold[256] = {};   // byte -> the byte the trie holds for it (its lower case)
  std::size_t FClassCount = 1;
  // FNodes.size() rows of FClassCount entries, or empty. An entry is the target's row offset
  // (node x FClassCount), so that a step is one add and one load; a dense scan's state is such
  // an offset too.
  std::vector<TState> FDense;
};

template <class TFound>
void TPhraseMatcher::Report(std::uint32_t node, std::size_t end, TFound& found) const {
  for (std::uint32_t n = node; n != 0; n = FNodes[n].OutputLink) {
    for (std::uint32_t i = FNodes[n].OutputBegin; i != FNodes[n].OutputEnd; ++i) {
      found(FOutputs[i], end);
    }
  }
}

template <class TFound>
TPhraseMatcher::TState TPhraseMatcher::Scan(TState state, std::string_view bytes,
                                            TFound&& found) const {
  return ScanAt(state, bytes, [&found](std::uint32_t phrase, std::size_t) { found(phrase); });
}

template <class TFound>
TPhraseMatcher::TState TPhraseMatcher::ScanAt(TState state, std::string_view bytes,
                                              TFound&& found) const {
  const std::size_t size = bytes.size();
  if (!FDense.empty()) {
    const TState* table = FDense.data();
    for (std::size_t i = 0; i < size; ++i) {
      const TState next = table[state + FClass[static_cast<unsigned char>(bytes[i])]];
      state = next & ~KReports;
      if (next & KReports) Report(static_cast<std::uint32_t>(state / FClassCount), i + 1, found);
    }
    return state;
  }
  for (std::size_t i = 0; i < size; ++i) {
    state = StepSparse(state, static_cast<unsigned char>(bytes[i]));
    if (Reports(state)) Report(state, i + 1, found);
  }
  return state;
}

}  // namespace quorv
