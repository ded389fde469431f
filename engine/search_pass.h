#pragma once
// The search's plan for one or two keys and the state it keeps between the
// pieces of arriving content. Positions are counted at the byte where a key
// ends, so that keys of different lengths are looked for in one pass, and
// everything the search compares lies at or before that byte, which lets it
// run over content that is still arriving.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillmend::search {

constexpr std::size_t kMaxKeys = 2;
constexpr std::size_t kPairHashes = 1 << 12;

struct TProbe {
  std::ptrdiff_t offset;  // from the position where the keys end; <= 0
  unsigned char byte;
};

struct TPlan {
  std::size_t keyCount = 0;
  std::string_view keys[kMaxKeys] = {};
  // The filter: two bytes all keys have at the same offsets, the rarest in
  // 32-bit code. Its loads reach back lookBack bytes from a position.
  TProbe probes[2] = {};
  std::size_t lookBack = 0;
  // The fallback: per hash of the two bytes ending at a position, 0 when no
  // key has that pair, else 1 + the least distance from a pair of that hash to
  // a key's end. `jump` follows a pair that no key has, `afterMiss` a failed
  // comparison; neither passes over a position where a key could end.
  std::uint8_t distance[kPairHashes] = {};
  std::size_t jump = 0;
  std::size_t afterMiss = 0;
};

struct TScanState {
  std::size_t next = 0;        // the first end position not examined yet
  std::size_t start = 0;       // where the search began
  std::size_t candidates = 0;  // positions the filter let through so far
  bool filterOn = true;
};

// The filter is worth its candidates while it has let fewer than kFilterTrial
// through, or no more than one per kPositionsPerCandidate positions; past
// that, comparing its candidates costs more than the fallback's skips, and the
// rest of the search runs the fallback. So the filter adds at most one whole
// comparison per kPositionsPerCandidate positions, whatever the content.
constexpr std::size_t kFilterTrial = 64;
constexpr std::size_t kPositionsPerCandidate = 64;
static constexpr bool FilterPays(const TScanState& state, std::size_t examinedUpTo) {
  return state.candidates < kFilterTrial || examinedUpTo - state.start >= state.candidates * kPositionsPerCandidate;
}

struct THit {
  std::size_t end;  // where the key's last byte is; std::string_view::npos for none
  std::size_t key;  // which key of the plan
};

// The filter, run from state.next over whole blocks that end before `to`:
// stops at the first position where a key ends (the lower-numbered key when
// both do), leaving state.next just past it; before the first block that
// would pass `to`; or where the filter stops paying (state.filterOn false).
// Needs state.next >= plan.lookBack; reads no byte at or after `to`.
using TFilterPass = THit (*)(const TPlan& plan, const char* base, std::size_t to, TScanState& state);

// Null where the instruction set is not compiled in.
TFilterPass Sse2Filter();
TFilterPass Avx2Filter();

// A plan for `count` keys (1 or 2) of two bytes or more, which for two keys
// end in the same two bytes. The plan refers to the keys' bytes.
TPlan MakePlan(const std::string_view* keys, std::size_t count);

// The key of `plan` that ends at `end`, compared whole, or -1. Out of line, so
// that the filters call the one copy compiled for every processor.
int KeyEndingAt(const TPlan& plan, const char* base, std::size_t end);

}  // namespace quillmend::search
