#pragma once
// The search's plan for one or two keys, and the state it keeps between the
// pieces of arriving content. Positions are counted at the byte where a key
// ends, so that keys of different lengths are looked for in one pass, and all
// that is compared lies at or before that byte.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillmend::search {

constexpr std::size_t kPairHashes = 1 << 12;
// Both modes ask for the content this far ahead of their reads, a cache line
// at a time: a hint only, which never faults, so that memory keeps pace.
constexpr std::size_t kPrefetchAhead = 8192;
constexpr std::size_t kCacheLine = 64;

struct Probe {
  std::ptrdiff_t offset;  // from the position where the keys end; <= 0
  unsigned char byte;
};

struct Plan {
  std::size_t keyCount = 0;
  std::string_view keys[2] = {};
  // The filter: two bytes all keys have at the same offsets, the rarest in
  // 32-bit code. Its loads reach back lookBack bytes from a position.
  Probe probes[2] = {};
  std::size_t lookBack = 0;
  // The fallback: per hash of the two bytes that end at a position, 0 where
  // no key has them, else 1 + the least distance from them to a key's end.
  // `jump` follows a pair no key has, `afterMiss` a failed comparison; neither
  // passes over a position where a key could end.
  std::uint8_t distance[kPairHashes] = {};
  std::size_t jump = 0;
  std::size_t afterMiss = 0;
};

// For `count` keys (1 or 2), two bytes or longer, which end alike in two;
// throws std::invalid_argument otherwise. The plan refers to the keys' bytes.
Plan MakePlan(const std::string_view* keys, std::size_t count);

struct ScanState {
  std::size_t next = 0;        // the first end position not examined yet
  std::size_t start = 0;       // where the search began
  std::size_t candidates = 0;  // positions the filter let through so far
  bool filterOn = true;
};

// The filter pays while it has let fewer than kFilterTrial positions through,
// or no more than one per kPositionsPerCandidate it examined; past that the
// fallback's skips cost less than comparing its candidates, and the fallback
// takes the rest. So the filter costs at most one whole comparison per
// kPositionsPerCandidate positions, whatever the content.
constexpr std::size_t kFilterTrial = 64;
constexpr std::size_t kPositionsPerCandidate = 64;
static constexpr bool FilterPays(const ScanState& state, std::size_t examinedUpTo) {
  return state.candidates < kFilterTrial || examinedUpTo - state.start >= state.candidates * kPositionsPerCandidate;
}

struct Hit {
  std::size_t end;  // where the key's last byte is; std::string_view::npos for none
  std::size_t key;  // which key of the plan
};

// The filter, from state.next (>= plan.lookBack) over whole blocks before
// `to`: stops at the first position where a key ends (the lower-numbered key
// when both do), leaving state.next just past it; before the first block that
// would reach `to`; or where it stops paying (then state.filterOn is false).
// Reads no byte at or after `to`. Null where not compiled in.
using FilterPass = Hit (*)(const Plan& plan, const char* base, std::size_t to, ScanState& state);
FilterPass Sse2Filter();
FilterPass Avx2Filter();

// The key of `plan` that ends at `end`, compared whole, or -1. Out of line, so
// that the filters call the one copy compiled for every processor.
int KeyEndingAt(const Plan& plan, const char* base, std::size_t end);

}  // namespace quillmend::search
