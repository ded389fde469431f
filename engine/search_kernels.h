#pragma once
// The search's filter, written once over a vector type V and compiled once
// per instruction set (search_sse2.cc, search_avx2.cc). It is only included
// there, and everything in it has internal linkage and calls no inline
// function of the library, so that the linker never takes code compiled for
// one instruction set for another's.
//
// V provides T and kWidth (16 or 32 bytes), Load, Splat, Eq, And, Or, Any and
// Mask (one bit per byte). Per position: two byte compares, and at each
// position that passes them one whole comparison of the keys.

#include <cstddef>
#include <cstdint>

#include "engine/search_pass.h"

namespace quillmend::search {
namespace {

// Positions per step: one branch on whether any of them passed.
constexpr std::size_t kBlock = 256;

template <class V>
THit SparseFilter(const TPlan& plan, const char* base, std::size_t to, TScanState& state) {
  using T = typename V::T;
  constexpr std::size_t kVectors = kBlock / V::kWidth;
  const std::ptrdiff_t at0 = plan.probes[0].offset;
  const std::ptrdiff_t at1 = plan.probes[1].offset;
  const T byte0 = V::Splat(plan.probes[0].byte);
  const T byte1 = V::Splat(plan.probes[1].byte);
  std::size_t e = state.next;
  // The positions from `at` on, one bit each, whose two bytes match.
  const auto passing = [&](const char* at) {
    return V::And(V::Eq(V::Load(at + at0), byte0), V::Eq(V::Load(at + at1), byte1));
  };
  // The loads at at1 aligned, so that they never straddle two cache lines; the positions before, compared whole.
  for (; e + kBlock <= to && reinterpret_cast<std::uintptr_t>(base + e + at1) % V::kWidth != 0; ++e) {
    const int key = KeyEndingAt(plan, base, e);
    if (key >= 0) {
      state.next = e + 1;
      return THit{e, static_cast<std::size_t>(key)};
    }
  }
  for (; e + kBlock <= to; e += kBlock) {
    const char* const at = base + e;
    T any = passing(at);
    for (std::size_t j = 1; j < kVectors; ++j) any = V::Or(any, passing(at + j * V::kWidth));
    if (__builtin_expect(!V::Any(any), 1)) continue;
    // Rare on code: the block again, one vector at a time.
    for (std::size_t j = 0; j < kVectors; ++j) {
      for (std::uint32_t mask = V::Mask(passing(at + j * V::kWidth)); mask != 0; mask &= mask - 1) {
        const std::size_t end = e + j * V::kWidth + static_cast<std::size_t>(__builtin_ctz(mask));
        ++state.candidates;
        const int key = KeyEndingAt(plan, base, end);
        if (key >= 0) {
          state.next = end + 1;
          return THit{end, static_cast<std::size_t>(key)};
        }
      }
    }
    if (!FilterPays(state, e + kBlock)) {
      state.filterOn = false;
      e += kBlock;
      break;
    }
  }
  state.next = e;
  return THit{std::string_view::npos, 0};
}

}  // namespace
}  // namespace quillmend::search
