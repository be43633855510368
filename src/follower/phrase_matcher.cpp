/*
 * Turns a list of phrases into the automaton that the scans in the header walk. The constructor
 * settles byte folding, then Build grows a trie, groups the phrases ending at each node, and links
 * nodes breadth first to their fallbacks. If the table would fit the size limit, BuildDense
 * flattens trie and links into it; otherwise scans go on stepping through StepSparse.
 */
#include "follower/phrase_matcher.h"

#include <algorithm>
#include <utility>

namespace quorv {

// FFold must be filled before Build, which passes each phrase byte through it.
TPhraseMatcher::TPhraseMatcher(const TLineBuffer& phrases, bool foldAsciiCase) {
  for (std::size_t b = 0; b < 256; ++b) {
    const bool upper = b >= 'A' && b <= 'Z';
    FFold[b] = static_cast<unsigned char>(foldAsciiCase && upper ? b - 'A' + 'a' : b);
  }
  Build(phrases);
}

// Expects a byte already folded. 0 can mean "no child" because the root is never one.
std::uint32_t TPhraseMatcher::Child(std::uint32_t node, unsigned char byte) const noexcept {
  if (node == 0) return FRootChild[byte];
  for (std::uint32_t c = FNodes[node].FirstChild; c != 0; c = FNodes[c].NextSibling) {
    if (FNodes[c].Byte == byte) return c;
  }
  return 0;
}

// Ends because each fail link leads to a shallower node, and the root answers with its child or
// itself.
TPhraseMatcher::TState TPhraseMatcher::StepSparse(TState state, unsigned char byte) const noexcept {
  for (;;) {
    const std::uint32_t child = Child(state, FFold[byte]);
    if (child != 0 || state == 0) return child;
    state = FNodes[state].Fail;
  }
}

void TPhraseMatcher::Build(const TLineBuffer& phrases) {
  FNodes.assign(1, TNode{});
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ends;  // (node, phrase index)
  bool used[256] = {};
  FLengths.assign(phrases.Count(), 0);
  for (std::size_t index = 0; index < phrases.Count(); ++index) {
    const std::string_view phrase = phrases.Line(index);
    // Recorded even for an empty phrase, so that later indices stay in step with the list.
    FLengths[index] = phrase.size();
    FLongest = std::max(FLongest, phrase.size());
    if (phrase.empty()) continue;
    std::uint32_t node = 0;
    for (const char c : phrase) {
      const auto byte = FFold[static_cast<unsigned char>(c)];
      used[byte] = true;
      std::uint32_t child = Child(node, byte);
      if (child == 0) {
        child = static_cast<std::uint32_t>(FNodes.size());
        TNode fresh;
        fresh.Byte = byte;
        if (node == 0) {
          FRootChild[byte] = child;
        } else {
          fresh.NextSibling = FNodes[node].FirstChild;
          FNodes[node].FirstChild = child;
        }
        FNodes.push_back(fresh);
      }
      node = child;
    }
    ends.emplace_back(node, static_cast<std::uint32_t>(index));
  }

  // Each node's phrases, in index order, as one run of FOutputs.
  std::stable_sort(ends.begin(), ends.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  FOutputs.reserve(ends.size());
  for (std::size_t i = 0; i < ends.size();) {
    TNode& node = FNodes[ends[i].first];
    node.OutputBegin = static_cast<std::uint32_t>(FOutputs.size());
    for (const std::uint32_t n = ends[i].first; i < ends.size() && ends[i].first == n; ++i) {
      FOutputs.push_back(ends[i].second);
    }
    node.OutputEnd = static_cast<std::uint32_t>(FOutputs.size());
  }

  // Fail and output links, breadth first so that a node's fail target is done before it.
  std::vector<std::uint32_t> order;
  order.reserve(FNodes.size());
  for (const std::uint32_t child : FRootChild) {
    if (child != 0) order.push_back(child);
  }
  for (std::size_t head = 0; head < order.size(); ++head) {
    const std::uint32_t parent = order[head];
    for (std::uint32_t c = FNodes[parent].FirstChild; c != 0; c = FNodes[c].NextSibling) {
      // Starts from the parent's fail node, since the parent itself would just yield c. With "she"
      // (nodes 1, 2, 3) and "he" (4, 5), node 3 falls back to 5 and links to its output, so "she"
      // reports both.
      const std::uint32_t fail = StepSparse(FNodes[parent].Fail, FNodes[c].Byte);
      FNodes[c].Fail = fail;
      FNodes[c].OutputLink =
          FNodes[fail].OutputBegin != FNodes[fail].OutputEnd ? fail : FNodes[fail].OutputLink;
      order.push_back(c);
    }
  }

  for (std::size_t b = 0; b < 256; ++b) {
    if (used[b]) FClass[b] = static_cast<unsigned char>(FClassCount++);
  }
  // An upper-case byte takes its small letter's class when folding.
  for (std::size_t b = 0; b < 256; ++b) FClass[b] = FClass[FFold[b]];
  // The limit allows at most 2^24 entries of 4 bytes, so row offsets never reach the KReports bit.
  if (FNodes.size() * FClassCount * sizeof(TState) <= KDenseLimitBytes) BuildDense(order);
}

void TPhraseMatcher::BuildDense(const std::vector<std::uint32_t>& breadthFirst) {
  std::vector<unsigned char> byteOfClass(FClassCount, 0);
  for (std::size_t b = 0; b < 256; ++b) {
    if (FClass[b] != 0 && FFold[b] == b) byteOfClass[FClass[b]] = static_cast<unsigned char>(b);
  }
  // Column 0 stays zero: a byte in no phrase leads back to the root.
  FDense.assign(FNodes.size() * FClassCount, 0);
  auto fill = [&](std::uint32_t node) {
    TState* row = &FDense[std::size_t{node} * FClassCount];
    const TState* failRow = &FDense[std::size_t{FNodes[node].Fail} * FClassCount];
    for (std::size_t cls = 1; cls < FClassCount; ++cls) {
      const std::uint32_t child = Child(node, byteOfClass[cls]);
      if (child != 0) {
        // For the single phrase "ab" there are 3 classes, so node 1's entry for 'b' is 6 with
        // KReports set.
        row[cls] = static_cast<TState>(child * FClassCount) | (Reports(child) ? KReports : 0);
      } else {
        // The fail row is shallower and already complete, so copying its entry spares the scan any
        // walk along fail links.
        row[cls] = node == 0 ? 0 : failRow[cls];
      }
    }
  };
  fill(0);
  for (const std::uint32_t node : breadthFirst) fill(node);
}

}  // namespace quorv
