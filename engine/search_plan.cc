#include "engine/search_plan.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace quillmend::search {
namespace {

// log2 of the occurrences per MiB of each byte value in the code sections of
// a few hundred 32-bit Windows DLLs, rounded: 17 for 0x00, 8 for the rarest.
constexpr std::array<std::uint8_t, 256> kCommonness = {
    17, 14, 12, 12, 15, 12, 11, 11, 14, 10, 10, 10, 14, 10, 10, 14,  // 0x00
    13, 10, 10, 10, 13, 12, 9,  9,  12, 9,  9,  9,  12, 9,  9,  9,   // 0x10
    12, 9,  9,  8,  16, 9,  13, 8,  11, 10, 8,  9,  11, 9,  9,  8,   // 0x20
    11, 12, 9,  9,  11, 9,  9,  9,  11, 12, 9,  10, 11, 10, 9,  8,   // 0x30
    12, 11, 11, 12, 15, 14, 11, 11, 11, 10, 9,  10, 12, 12, 10, 9,   // 0x40
    12, 11, 10, 12, 12, 13, 11, 11, 11, 11, 9,  12, 12, 13, 12, 11,  // 0x50
    11, 11, 11, 12, 12, 12, 13, 11, 12, 11, 11, 11, 12, 11, 11, 10,  // 0x60
    11, 11, 10, 10, 13, 13, 12, 10, 11, 10, 10, 10, 11, 11, 9,  9,   // 0x70
    12, 11, 10, 14, 13, 14, 9,  10, 11, 16, 9,  15, 10, 14, 9,  9,   // 0x80
    14, 9,  9,  9,  10, 11, 9,  9,  10, 9,  9,  9,  10, 10, 9,  9,   // 0x90
    11, 10, 8,  9,  10, 8,  8,  8,  10, 9,  9,  8,  10, 9,  8,  9,   // 0xA0
    11, 9,  9,  9,  13, 10, 12, 11, 12, 10, 10, 9,  11, 10, 10, 9,   // 0xB0
    13, 12, 12, 12, 11, 9,  11, 15, 11, 12, 10, 10, 11, 9,  9,  9,   // 0xC0
    12, 10, 11, 10, 11, 8,  10, 9,  12, 12, 9,  11, 11, 11, 10, 10,  // 0xD0
    12, 10, 10, 10, 12, 12, 10, 9,  13, 13, 10, 12, 13, 9,  10, 9,   // 0xE0
    12, 10, 10, 10, 11, 9,  12, 10, 12, 10, 11, 11, 12, 12, 13, 16,  // 0xF0
};

// Separation of filter-passing positions is wanted for distances 1 to 15.
constexpr std::size_t kSeparation = 16;

enum TGroup { kShared, kOwn };
// Probes are taken from the last bytes of the keys only, which keeps planning cheap for long keys.
constexpr std::ptrdiff_t kProbeReach = 64;
constexpr std::size_t kMaxCandidates = kProbeReach;
constexpr std::size_t kMaxChosen = kSharedProbes;
// Two keys leave fewer shared slots; other starts are tried among this many of the rarest candidates.
constexpr std::size_t kStartsFrom = 16;

struct TChoice {
  TGroup group;  // kOwn where the keys' bytes differ
  std::ptrdiff_t offset;
  unsigned char bytes[kMaxKeys];  // each key's byte at `offset`
};

// Greedy choice of the dense filter's bytes. covered_[t][u] bit d: a position
// that passes for key t and one that passes for key u, d positions later,
// would need different bytes in one place, so they cannot both pass.
class TPlanner {
 public:
  TPlanner(const TChoice* candidates, std::size_t count, std::size_t keys)
      : candidates_(candidates), count_(count), keys_(keys) {}

  void Add(std::size_t c) {
    chosen_[chosenCount_++] = c;
    taken_[c] = true;
    for (std::size_t t = 0; t < keys_; ++t) {
      for (std::size_t u = 0; u < keys_; ++u) covered_[t][u] |= ifAdded_[c][t][u];
    }
    // What each other candidate would add now, paired with the new one.
    for (std::size_t other = 0; other < count_; ++other) {
      for (std::size_t t = 0; t < keys_; ++t) {
        for (std::size_t u = 0; u < keys_; ++u) {
          ifAdded_[other][t][u] |= Pair(other, t, c, u) | Pair(c, t, other, u);
        }
      }
    }
  }
  std::size_t GainOf(std::size_t c) const {
    std::size_t gain = 0;
    for (std::size_t t = 0; t < keys_; ++t) {
      for (std::size_t u = 0; u < keys_; ++u) {
        gain += static_cast<std::size_t>(__builtin_popcount(ifAdded_[c][t][u] & ~covered_[t][u] & kAll));
      }
    }
    return gain;
  }
  std::size_t Uncovered() const {
    std::size_t n = 0;
    for (std::size_t t = 0; t < keys_; ++t) {
      for (std::size_t u = 0; u < keys_; ++u) n += static_cast<std::size_t>(__builtin_popcount(kAll & ~covered_[t][u]));
    }
    return n;
  }
  bool Taken(std::size_t c) const { return taken_[c]; }
  std::size_t CountIn(TGroup group) const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < chosenCount_; ++i) n += candidates_[chosen_[i]].group == group ? 1 : 0;
    return n;
  }
  std::size_t ChosenCount() const { return chosenCount_; }
  const TChoice& Chosen(std::size_t i) const { return candidates_[chosen_[i]]; }

 private:
  static constexpr std::uint32_t kAll = ((1u << kSeparation) - 1) & ~1u;

  // The distance bit that probe f of key t and probe g of key u exclude.
  std::uint32_t Pair(std::size_t fi, std::size_t t, std::size_t gi, std::size_t u) const {
    const TChoice& f = candidates_[fi];
    const TChoice& g = candidates_[gi];
    const std::ptrdiff_t d = f.offset - g.offset;
    if (d <= 0 || d >= static_cast<std::ptrdiff_t>(kSeparation)) return 0;
    return f.bytes[t] != g.bytes[u] ? 1u << d : 0;
  }

  const TChoice* candidates_;
  std::size_t count_;
  std::size_t keys_;
  std::size_t chosen_[kMaxChosen] = {};
  std::size_t chosenCount_ = 0;
  bool taken_[kMaxCandidates] = {};
  std::uint32_t covered_[kMaxKeys][kMaxKeys] = {};
  std::uint32_t ifAdded_[kMaxCandidates][kMaxKeys][kMaxKeys] = {};
};

}  // namespace

namespace {

// The candidates for probes: the offsets where all keys have a byte, shared
// where the bytes are the same; rarest bytes first, among equals nearer the
// end first.
std::size_t Candidates(const TPlan& plan, TChoice (&candidates)[kMaxCandidates]) {
  std::size_t shortest = SIZE_MAX;
  for (std::size_t k = 0; k < plan.keyCount; ++k) shortest = std::min(shortest, plan.keys[k].size());
  // The byte of key k at `offset` from its end, which is there.
  const auto byteAt = [&](std::size_t k, std::ptrdiff_t offset) {
    const std::string_view key = plan.keys[k];
    return static_cast<unsigned char>(
        key[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(key.size()) - 1 + offset)]);
  };
  std::size_t count = 0;
  const auto reach = static_cast<std::ptrdiff_t>(std::min<std::size_t>(shortest, kProbeReach));
  for (std::ptrdiff_t offset = 0; offset > -reach; --offset) {
    TChoice c{kShared, offset, {}};
    for (std::size_t k = 0; k < kMaxKeys; ++k) {
      c.bytes[k] = byteAt(k < plan.keyCount ? k : 0, offset);
      if (c.bytes[k] != c.bytes[0]) c.group = kOwn;
    }
    candidates[count++] = c;
  }
  // An insertion sort keeps the order of equals.
  const auto commonness = [](const TChoice& c) {
    std::uint8_t most = 0;
    for (const unsigned char byte : c.bytes) most = std::max(most, kCommonness[byte]);
    return most;
  };
  for (std::size_t i = 1; i < count; ++i) {
    const TChoice c = candidates[i];
    std::size_t j = i;
    for (; j > 0 && commonness(candidates[j - 1]) > commonness(c); --j) candidates[j] = candidates[j - 1];
    candidates[j] = c;
  }
  return count;
}

// The first two shared candidates (the same one twice if there is one only).
void SparsePair(const TChoice* candidates, std::size_t count, std::size_t (&pair)[2]) {
  std::size_t found = 0;
  for (std::size_t c = 0; c < count && found < 2; ++c) {
    if (candidates[c].group == kShared) pair[found++] = c;
  }
  if (found == 0) throw std::invalid_argument("the keys must end alike");
  if (found == 1) pair[1] = pair[0];
}

// The dense filter grown greedily from the probes `first` and `second`, each
// time by the byte that separates the most distances, while there are slots.
TPlanner Grow(const TChoice* candidates, std::size_t count, std::size_t keys, std::size_t first, std::size_t second) {
  const std::size_t slots[] = {keys == 1 ? kSharedProbes : kSharedProbes - kOwnProbes, keys == 1 ? 0 : kOwnProbes};
  TPlanner planner(candidates, count, keys);
  planner.Add(first);
  if (second != first) planner.Add(second);
  while (planner.Uncovered() > 0) {
    std::size_t best = count;
    std::size_t bestGain = 0;
    for (std::size_t c = 0; c < count; ++c) {
      if (planner.Taken(c) || planner.CountIn(candidates[c].group) >= slots[candidates[c].group]) continue;
      const std::size_t gain = planner.GainOf(c);
      if (gain > bestGain) {
        best = c;
        bestGain = gain;
      }
    }
    if (best == count) break;
    planner.Add(best);
  }
  return planner;
}

TProbe ProbeOf(const TChoice& c, std::size_t k = 0) { return TProbe{c.offset, c.bytes[k]}; }

}  // namespace

TPlan MakePlan(const std::string_view* keys, std::size_t count) {
  if (count == 0 || count > kMaxKeys) throw std::invalid_argument("one or two keys");
  TPlan plan;
  plan.keyCount = count;
  std::size_t longest = 0;
  for (std::size_t k = 0; k < count; ++k) {
    if (keys[k].empty()) throw std::invalid_argument("empty key");
    plan.keys[k] = keys[k];
    longest = std::max(longest, keys[k].size());
  }
  plan.lookBack = std::max(longest - 1, kTail - 1);

  TChoice candidates[kMaxCandidates];
  const std::size_t candidateCount = Candidates(plan, candidates);
  std::size_t sparse[2];
  SparsePair(candidates, candidateCount, sparse);
  plan.sparse[0] = ProbeOf(candidates[sparse[0]]);
  plan.sparse[1] = ProbeOf(candidates[sparse[1]]);

  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t n = std::min(keys[k].size(), kTail);
    for (std::size_t i = 0; i < n; ++i) {
      plan.tail[k][kTail - n + i] = static_cast<unsigned char>(keys[k][keys[k].size() - n + i]);
      plan.inKey[k][kTail - n + i] = 0xFF;
    }
  }
  return plan;
}

void AddDenseFilter(TPlan& plan) {
  if (plan.denseReady) return;
  TChoice candidates[kMaxCandidates];
  const std::size_t candidateCount = Candidates(plan, candidates);
  std::size_t sparse[2];
  SparsePair(candidates, candidateCount, sparse);

  // Grown from the sparse filter if that separates; else, for two keys, from
  // the first pair of rare candidates that does (a greedy choice can miss
  // where another start does not); else the sparse filter's, which does not.
  TPlanner planner = Grow(candidates, candidateCount, plan.keyCount, sparse[0], sparse[1]);
  const std::size_t starts = plan.keyCount > 1 ? std::min(candidateCount, kStartsFrom) : 0;
  for (std::size_t a = 0; a < starts && planner.Uncovered() > 0; ++a) {
    for (std::size_t b = a + 1; b < starts; ++b) {
      const TPlanner other = Grow(candidates, candidateCount, plan.keyCount, a, b);
      if (other.Uncovered() == 0) {
        planner = other;
        break;
      }
    }
  }
  plan.denseSeparates = planner.Uncovered() == 0;

  std::size_t sharedUsed = 0;
  std::size_t ownUsed = 0;
  for (std::size_t i = 0; i < planner.ChosenCount(); ++i) {
    const TChoice& c = planner.Chosen(i);
    if (c.group == kShared) {
      plan.shared[sharedUsed++] = ProbeOf(c);
    } else {
      for (std::size_t k = 0; k < kMaxKeys; ++k) plan.own[k][ownUsed] = ProbeOf(c, k);
      ++ownUsed;
    }
  }
  for (std::size_t i = sharedUsed; i < kSharedProbes; ++i) plan.shared[i] = plan.sparse[0];
  // Without bytes of their own, the keys pass wherever the shared bytes do.
  for (std::size_t i = ownUsed; i < kOwnProbes; ++i) {
    for (std::size_t k = 0; k < kMaxKeys; ++k) plan.own[k][i] = ownUsed > 0 ? plan.own[k][0] : plan.sparse[0];
  }
  plan.denseReady = true;
}

}  // namespace quillmend::search
