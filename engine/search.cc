#include "engine/search.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace quillmend {

namespace search {

int KeyEndingAt(const TPlan& plan, const char* base, std::size_t end) {
  for (std::size_t k = 0; k < plan.keyCount; ++k) {
    const std::string_view key = plan.keys[k];
    if (end + 1 >= key.size() && std::memcmp(base + end + 1 - key.size(), key.data(), key.size()) == 0) {
      return static_cast<int>(k);
    }
  }
  return -1;
}

}  // namespace search

namespace {

using search::THit;
using search::TPlan;
using search::TScanState;

constexpr std::size_t npos = std::string_view::npos;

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

// The filter's bytes lie this close to the keys' end at most.
constexpr std::size_t kProbeReach = 64;

unsigned char ByteAt(std::string_view key, std::size_t fromEnd) {
  return static_cast<unsigned char>(key[key.size() - 1 - fromEnd]);
}

// The two bytes that end at `end` (end >= 1), hashed; every bit of both counts.
std::size_t PairHash(const char* base, std::size_t end) {
  std::uint16_t pair;
  std::memcpy(&pair, base + end - 1, sizeof pair);
  return (pair ^ pair >> 12) & (search::kPairHashes - 1);
}

}  // namespace

namespace search {

TPlan MakePlan(const std::string_view* keys, std::size_t count) {
  TPlan plan;
  plan.keyCount = count;
  std::size_t shortest = SIZE_MAX;
  for (std::size_t k = 0; k < count; ++k) {
    plan.keys[k] = keys[k];
    shortest = std::min(shortest, keys[k].size());
  }
  // The filter: the two rarest bytes at offsets where all keys agree, the nearer the end among equals.
  std::size_t best[2] = {npos, npos};
  const auto rarer = [&](std::size_t a, std::size_t b) {
    return b == npos || kCommonness[ByteAt(keys[0], a)] < kCommonness[ByteAt(keys[0], b)];
  };
  for (std::size_t at = 0; at < std::min(shortest, kProbeReach); ++at) {
    if (count == 2 && ByteAt(keys[0], at) != ByteAt(keys[1], at)) continue;
    if (rarer(at, best[0])) {
      best[1] = best[0];
      best[0] = at;
    } else if (rarer(at, best[1])) {
      best[1] = at;
    }
  }
  for (std::size_t i = 0; i < 2; ++i) {
    plan.probes[i] = {-static_cast<std::ptrdiff_t>(best[i]), ByteAt(keys[0], best[i])};
  }
  plan.lookBack = std::max(best[0], best[1]);
  // The fallback: the distance of each pair from its key's end; the nearest counts.
  constexpr std::size_t kFarthest = UINT8_MAX - 1;
  plan.jump = std::min(shortest - 1, kFarthest);
  plan.afterMiss = plan.jump;
  const std::size_t lastPair = PairHash(keys[0].data(), keys[0].size() - 1);
  for (std::size_t k = 0; k < count; ++k) {
    for (std::size_t fromEnd = std::min(keys[k].size() - 2, kFarthest) + 1; fromEnd-- > 0;) {
      const std::size_t hash = PairHash(keys[k].data(), keys[k].size() - 1 - fromEnd);
      // No farther than the shortest key allows: a pair tells nothing of the ends of matches that do not hold it.
      const auto skip = static_cast<std::uint8_t>(std::min(fromEnd, plan.jump) + 1);
      std::uint8_t& distance = plan.distance[hash];
      if (distance == 0 || distance > skip) distance = skip;
      if (hash == lastPair && fromEnd > 0) plan.afterMiss = std::min(plan.afterMiss, fromEnd);
    }
  }
  return plan;
}

}  // namespace search

namespace {

// Mode 1: each end position from state.next up to `until`, compared whole.
THit OneByOne(const TPlan& plan, const char* base, std::size_t until, TScanState& state) {
  for (; state.next < until; ++state.next) {
    const int key = search::KeyEndingAt(plan, base, state.next);
    if (key >= 0) return THit{state.next++, static_cast<std::size_t>(key)};
  }
  return THit{npos, 0};
}

// Mode 3, the fallback: from the two bytes that end at each position it
// examines, the next position where a key could end; the keys are compared
// whole only where a key's last two bytes could be. Needs state.next >= 1.
THit SkipLoop(const TPlan& plan, const char* base, std::size_t to, TScanState& state) {
  const std::size_t jump = plan.jump;
  std::size_t e = state.next;
  while (e < to) {
    const std::size_t distance = plan.distance[PairHash(base, e)];
    if (distance == 0) {
      // Where one pair is no key's, more often are: four jumps at a time while they are.
      for (e += jump; e + 3 * jump < to; e += 4 * jump) {
        if ((plan.distance[PairHash(base, e)] | plan.distance[PairHash(base, e + jump)] |
             plan.distance[PairHash(base, e + 2 * jump)] | plan.distance[PairHash(base, e + 3 * jump)]) != 0) {
          break;
        }
      }
    } else if (distance > 1) {
      e += distance - 1;
    } else {
      const int key = search::KeyEndingAt(plan, base, e);
      if (key >= 0) {
        state.next = e + 1;
        return THit{e, static_cast<std::size_t>(key)};
      }
      e += plan.afterMiss;
    }
  }
  state.next = e;
  return THit{npos, 0};
}

// The end positions from state.next up to `to`: those the filter's loads
// cannot reach back from one by one, then the filter (mode 2) while it pays,
// else the fallback; with `whole`, also the last ones the filter's blocks
// leave.
THit Advance(const TPlan& plan, search::TFilterPass filter, const char* base, std::size_t to, TScanState& state,
             bool whole) {
  if (filter != nullptr && state.filterOn) {
    THit hit = OneByOne(plan, base, std::min(to, plan.lookBack), state);
    if (hit.end == npos && state.next >= plan.lookBack) hit = filter(plan, base, to, state);
    if (hit.end != npos || !state.filterOn) return hit.end != npos ? hit : SkipLoop(plan, base, to, state);
    return whole ? OneByOne(plan, base, to, state) : hit;
  }
  const THit hit = OneByOne(plan, base, std::min(to, std::size_t{1}), state);
  return hit.end != npos ? hit : SkipLoop(plan, base, to, state);
}

search::TFilterPass FilterFor(TInstructionSet set) {
  switch (set) {
    case TInstructionSet::Sse2: return search::Sse2Filter();
    case TInstructionSet::Avx2: return search::Avx2Filter();
    case TInstructionSet::Portable: break;
  }
  return nullptr;
}

bool ProcessorHas(TInstructionSet set) {
#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))
  // False also where the system does not keep the AVX registers across task switches.
  __builtin_cpu_init();
  return set != TInstructionSet::Avx2 || __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

search::TFilterPass SupportedFilter(TInstructionSet set) { return Supported(set) ? FilterFor(set) : nullptr; }

}  // namespace

bool Supported(TInstructionSet set) {
  return set == TInstructionSet::Portable || (FilterFor(set) != nullptr && ProcessorHas(set));
}

TInstructionSet BestInstructionSet() {
  static const TInstructionSet best = Supported(TInstructionSet::Avx2)   ? TInstructionSet::Avx2
                                      : Supported(TInstructionSet::Sse2) ? TInstructionSet::Sse2
                                                                         : TInstructionSet::Portable;
  return best;
}

std::size_t FindKey(std::string_view content, std::string_view key, std::size_t from) {
  return FindKey(content, key, from, BestInstructionSet());
}

std::size_t FindKey(std::string_view content, std::string_view key, std::size_t from, TInstructionSet set) {
  const std::size_t size = content.size();
  if (key.empty()) return from <= size ? from : npos;
  if (from > size || size - from < key.size()) return npos;
  if (key.size() == 1) {
    const void* at = std::memchr(content.data() + from, key[0], size - from);
    return at == nullptr ? npos : static_cast<std::size_t>(static_cast<const char*>(at) - content.data());
  }
  const TPlan plan = search::MakePlan(&key, 1);
  TScanState state;
  state.next = state.start = from + key.size() - 1;
  const THit hit = Advance(plan, SupportedFilter(set), content.data(), size, state, true);
  return hit.end == npos ? npos : hit.end + 1 - key.size();
}

namespace {

TPlan PlanForBoth(std::string_view first, std::string_view second) {
  if (first.size() < 2 || second.size() < 2 || first.substr(first.size() - 2) != second.substr(second.size() - 2)) {
    throw std::invalid_argument("the keys must end in the same two bytes");
  }
  const std::string_view keys[] = {first, second};
  return search::MakePlan(keys, 2);
}

}  // namespace

TFirstKeyScan::TFirstKeyScan(std::string_view first, std::string_view second)
    : TFirstKeyScan(first, second, BestInstructionSet()) {}

TFirstKeyScan::TFirstKeyScan(std::string_view first, std::string_view second, TInstructionSet set)
    : filter_(SupportedFilter(set)), both_(PlanForBoth(first, second)), firstOnly_(search::MakePlan(&first, 1)) {}

// End positions come in order, so the first match of each key is its first occurrence.
void TFirstKeyScan::Advance(std::string_view arrived, bool whole) {
  while (firstAt_ == npos) {
    const TPlan& plan = secondAt_ == npos ? both_ : firstOnly_;
    const THit hit = quillmend::Advance(plan, filter_, arrived.data(), arrived.size(), state_, whole);
    if (hit.end == npos) return;
    const std::size_t start = hit.end + 1 - plan.keys[hit.key].size();
    if (hit.key == 0) {
      firstAt_ = start;
    } else {
      secondAt_ = start;
    }
  }
}

void TFirstKeyScan::Scan(std::string_view arrived) { Advance(arrived, false); }

TKeyMatch TFirstKeyScan::Finish(std::string_view content) {
  Advance(content, true);
  if (firstAt_ != npos) return {0, firstAt_};
  if (secondAt_ != npos) return {1, secondAt_};
  return {-1, npos};
}

}  // namespace quillmend
