#pragma once
// One forward pass over end positions, as the search runs it: the state it
// keeps between the pieces of arriving content, and the vector passes for
// each instruction set.

#include <cstddef>
#include <string_view>

#include "engine/search_plan.h"

namespace quillmend::search {

// The sparse filter looks at kSparseBlock end positions per step and may let
// kBudget of them through per kWindow positions; after that the dense filter
// runs for kDenseStretch positions.
constexpr std::size_t kSparseBlock = 64;
constexpr std::size_t kWindow = 1 << 14;
constexpr unsigned kBudget = 32;
constexpr std::size_t kDenseStretch = 1 << 18;

struct TPassState {
  std::size_t next = 0;        // the first end position not examined yet
  std::size_t denseUntil = 0;  // the dense filter runs up to here
  std::size_t windowEnd = 0;   // where the sparse filter's current budget ends
  unsigned budget = 0;         // positions the sparse filter may still let through before that
};

// A plain aggregate: no constructor of it is compiled with another instruction set.
struct THit {
  std::size_t end;  // where the key's last byte is; std::string_view::npos for none
  std::size_t key;  // which key of the plan; kNeedsDenseFilter when no key was found
};
// The pass stopped because it wants the plan's dense filter (AddDenseFilter) to go on.
constexpr std::size_t kNeedsDenseFilter = kMaxKeys;

// Examines the end positions from state.next on, in whole blocks that end
// before `to`, and stops at the first position where a key ends (the
// lowest-numbered key when two end there), leaving state.next just past it,
// or before the first block that would pass `to`. Needs state.next >=
// plan.lookBack; reads no byte at or after `to`. Also stops, without a key,
// where it would need the dense filter before the plan has one.
using TVectorPass = THit (*)(const TPlan& plan, const char* base, std::size_t to, TPassState& state);

struct TVectorPasses {
  TVectorPass oneKey;
  TVectorPass twoKeys;
};

// Null where the instruction set is not compiled in.
const TVectorPasses* Sse2Passes();
const TVectorPasses* Avx2Passes();
const TVectorPasses* Avx512Passes();

// The key of `plan` that ends at `end`, compared whole, or -1. Out of line, so
// that the vector passes call the one copy compiled for every processor.
int KeyEndingAt(const TPlan& plan, const char* base, std::size_t end);

}  // namespace quillmend::search
