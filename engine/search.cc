#include "engine/search.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace quillmend {

namespace {

constexpr std::size_t kNpos = std::string_view::npos;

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

int KeyEndingAt(const Plan& plan, const char* base, std::size_t end) {
  for (std::size_t k = 0; k < plan.keyCount; ++k) {
    const std::string_view key = plan.keys[k];
    if (end + 1 >= key.size() && std::memcmp(base + end + 1 - key.size(), key.data(), key.size()) == 0) {
      return static_cast<int>(k);
    }
  }
  return -1;
}

Plan MakePlan(const std::string_view* keys, std::size_t count) {
  const auto endsAlike = [&] { return keys[0].substr(keys[0].size() - 2) == keys[1].substr(keys[1].size() - 2); };
  if (keys[0].size() < 2 || (count == 2 && (keys[1].size() < 2 || !endsAlike()))) {
    throw std::invalid_argument("the keys must be two bytes or longer and end in the same two bytes");
  }
  Plan plan;
  plan.keyCount = count;
  std::size_t shortest = SIZE_MAX;
  for (std::size_t k = 0; k < count; ++k) {
    plan.keys[k] = keys[k];
    shortest = std::min(shortest, keys[k].size());
  }
  // The filter: the two rarest bytes where all keys agree, the nearer the end among equals.
  std::size_t best[2] = {kNpos, kNpos};
  const auto rarer = [&](std::size_t a, std::size_t b) {
    return b == kNpos || kCommonness[ByteAt(keys[0], a)] < kCommonness[ByteAt(keys[0], b)];
  };
  for (std::size_t at = 0; at < std::min(shortest, kProbeReach); ++at) {
    if (count == 2 && ByteAt(keys[0], at) != ByteAt(keys[1], at)) continue;
    if (rarer(at, best[0])) {
      best[1] = std::exchange(best[0], at);
    } else if (rarer(at, best[1])) {
      best[1] = at;
    }
  }
  for (std::size_t i = 0; i < 2; ++i) {
    plan.probes[i] = {-static_cast<std::ptrdiff_t>(best[i]), ByteAt(keys[0], best[i])};
  }
  plan.lookBack = std::max(best[0], best[1]);
  // The fallback: each pair's distance from its key's end, the nearest for each hash; never more than the
  // shortest key allows, as a pair tells nothing of the ends of matches that do not hold it.
  plan.jump = plan.afterMiss = std::min<std::size_t>(shortest - 1, UINT8_MAX - 1);
  const std::size_t lastPair = PairHash(keys[0].data(), keys[0].size() - 1);
  for (std::size_t k = 0; k < count; ++k) {
    for (std::size_t fromEnd = 0; fromEnd + 1 < keys[k].size(); ++fromEnd) {
      const std::size_t hash = PairHash(keys[k].data(), keys[k].size() - 1 - fromEnd);
      const auto skip = static_cast<std::uint8_t>(std::min(fromEnd, plan.jump) + 1);
      if (plan.distance[hash] == 0 || plan.distance[hash] > skip) plan.distance[hash] = skip;
      if (hash == lastPair && fromEnd > 0) plan.afterMiss = std::min(plan.afterMiss, fromEnd);
    }
  }
  return plan;
}

}  // namespace search

namespace {

using search::Hit;
using search::Plan;
using search::ScanState;

// The fallback: from the two bytes that end at each position it examines,
// the next position where a key could end; the keys are compared whole only
// where their last two bytes could be. Needs state.next >= 1.
Hit SkipLoop(const Plan& plan, const char* base, std::size_t to, ScanState& state) {
  const std::size_t jump = plan.jump;
  std::size_t e = state.next;
  while (e < to) {
    const std::size_t distance = plan.distance[PairHash(base, e)];
    if (distance == 0) {
      // Where one pair is no key's, more often are: four jumps at a time while they are.
      for (e += jump; e + 3 * jump < to; e += 4 * jump) {
        __builtin_prefetch(base + e + search::kPrefetchAhead);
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
        return Hit{e, static_cast<std::size_t>(key)};
      }
      e += plan.afterMiss;
    }
  }
  state.next = e;
  return Hit{kNpos, 0};
}

// The end positions from state.next up to `to`: by the filter while it pays,
// else by the fallback, which also takes those the filter's loads cannot
// reach back from and, with `whole`, the last ones its blocks leave.
Hit Advance(const Plan& plan, search::FilterPass filter, const char* base, std::size_t to, ScanState& state,
            bool whole) {
  if (filter == nullptr || !state.filterOn) return SkipLoop(plan, base, to, state);
  Hit hit = SkipLoop(plan, base, std::min(to, plan.lookBack), state);
  if (hit.end == kNpos && state.next >= plan.lookBack) hit = filter(plan, base, to, state);
  if (hit.end == kNpos && (whole || !state.filterOn)) hit = SkipLoop(plan, base, to, state);
  return hit;
}

// Null where the processor or the system lacks the instruction set.
search::FilterPass FilterFor(InstructionSet set) {
#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))
  // False also where the system does not keep the AVX registers across task switches.
  __builtin_cpu_init();
  if (set == InstructionSet::kAvx2) return __builtin_cpu_supports("avx2") ? search::Avx2Filter() : nullptr;
  // The processors of Windows XP's time include some without SSE2 (Pentium III, Athlon XP).
  if (set == InstructionSet::kSse2) return __builtin_cpu_supports("sse2") ? search::Sse2Filter() : nullptr;
#endif
  return set == InstructionSet::kSse2 ? search::Sse2Filter() : nullptr;
}

}  // namespace

bool Supported(InstructionSet set) { return set == InstructionSet::kPortable || FilterFor(set) != nullptr; }

InstructionSet BestInstructionSet() {
  static const InstructionSet best = Supported(InstructionSet::kAvx2)   ? InstructionSet::kAvx2
                                     : Supported(InstructionSet::kSse2) ? InstructionSet::kSse2
                                                                        : InstructionSet::kPortable;
  return best;
}

std::size_t FindKey(std::string_view content, std::string_view key, std::size_t from, InstructionSet set) {
  const std::size_t size = content.size();
  if (key.empty()) return from <= size ? from : kNpos;
  if (from > size || size - from < key.size()) return kNpos;
  if (key.size() == 1) {
    const void* at = std::memchr(content.data() + from, key[0], size - from);
    return at == nullptr ? kNpos : static_cast<std::size_t>(static_cast<const char*>(at) - content.data());
  }
  const Plan plan = search::MakePlan(&key, 1);
  ScanState state;
  state.next = state.start = from + key.size() - 1;
  const Hit hit = Advance(plan, FilterFor(set), content.data(), size, state, true);
  return hit.end == kNpos ? kNpos : hit.end + 1 - key.size();
}

FirstKeyScan::FirstKeyScan(std::string_view first, std::string_view second, InstructionSet set)
    : filter_(FilterFor(set)),
      both_(search::MakePlan(std::array{first, second}.data(), 2)),
      firstOnly_(search::MakePlan(&first, 1)) {
  state_.next = 1;  // no key ends before
}

// End positions come in order, so the first match of each key is its first occurrence.
void FirstKeyScan::Advance(std::string_view arrived, bool whole) {
  while (firstAt_ == kNpos) {
    const Plan& plan = secondAt_ == kNpos ? both_ : firstOnly_;
    const Hit hit = quillmend::Advance(plan, filter_, arrived.data(), arrived.size(), state_, whole);
    if (hit.end == kNpos) return;
    (hit.key == 0 ? firstAt_ : secondAt_) = hit.end + 1 - plan.keys[hit.key].size();
  }
}

void FirstKeyScan::Scan(std::string_view arrived) { Advance(arrived, false); }

KeyMatch FirstKeyScan::Finish(std::string_view content) {
  Advance(content, true);
  if (firstAt_ != kNpos) return {0, firstAt_};
  if (secondAt_ != kNpos) return {1, secondAt_};
  return {-1, kNpos};
}

}  // namespace quillmend
