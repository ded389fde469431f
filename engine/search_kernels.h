#pragma once
// The search's filter, written once over a vector type V and compiled once
// per instruction set (search_sse2.cc, search_avx2.cc). Only included there;
// all in it has internal linkage and calls no inline function of the library,
// so that the linker never takes code compiled for one instruction set for
// another's. V: T, kWidth, Load, Splat, Eq, And, Or, Any and Mask (a bit per byte).
//
// Per position, two byte compares; at each position that passes them, one
// whole comparison of the keys.

#include <cstddef>
#include <cstdint>

#include "engine/search_pass.h"

namespace quillmend::search {
namespace {

constexpr std::size_t kBlock = 256;  // positions per branch on whether any passed

template <class V>
Hit SparseFilter(const Plan& plan, const char* base, std::size_t to, ScanState& state) {
  const std::ptrdiff_t at0 = plan.probes[0].offset;
  const std::ptrdiff_t at1 = plan.probes[1].offset;
  const typename V::T byte0 = V::Splat(plan.probes[0].byte);
  const typename V::T byte1 = V::Splat(plan.probes[1].byte);
  // The positions from `at` on whose two bytes match, as a vector.
  const auto passing = [&](const char* at) {
    return V::And(V::Eq(V::Load(at + at0), byte0), V::Eq(V::Load(at + at1), byte1));
  };
  const auto compare = [&](std::size_t end, Hit& hit) {
    const int key = KeyEndingAt(plan, base, end);
    hit = Hit{end, static_cast<std::size_t>(key)};
    if (key >= 0) state.next = end + 1;
    return key >= 0;
  };
  Hit hit{};
  std::size_t e = state.next;
  // Up to where the loads at at1 are aligned, so that none straddles two cache lines: each position compared.
  for (; e + kBlock <= to && reinterpret_cast<std::uintptr_t>(base + e + at1) % V::kWidth != 0; ++e) {
    if (compare(e, hit)) return hit;
  }
  for (; e + kBlock <= to; e += kBlock) {
    const char* const at = base + e;
    for (std::size_t line = 0; line < kBlock; line += kCacheLine) __builtin_prefetch(at + kPrefetchAhead + line);
    typename V::T any = passing(at);
    for (std::size_t j = V::kWidth; j < kBlock; j += V::kWidth) any = V::Or(any, passing(at + j));
    if (__builtin_expect(!V::Any(any), 1)) continue;
    for (std::size_t j = 0; j < kBlock; j += V::kWidth) {
      for (std::uint32_t mask = V::Mask(passing(at + j)); mask != 0; mask &= mask - 1, ++state.candidates) {
        if (compare(e + j + static_cast<std::size_t>(__builtin_ctz(mask)), hit)) return hit;
      }
    }
    if (!FilterPays(state, e + kBlock)) {
      state.filterOn = false;
      e += kBlock;
      break;
    }
  }
  state.next = e;
  return Hit{std::string_view::npos, 0};
}

}  // namespace
}  // namespace quillmend::search
