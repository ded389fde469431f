#pragma once
// The vector pass of the search, written once over a vector type V and
// compiled once per instruction set (search_sse2.cc, search_avx2.cc,
// search_avx512.cc). It is only included there, and everything in it has
// internal linkage and calls no inline function of the library, so that the
// linker never takes code compiled for one instruction set for another's.
//
// V provides: T and kWidth (16, 32 or 64 bytes), Load, Splat, Eq, And, Or
// (over sets of positions that pass, kept as V likes), Mask (one bit per
// byte, in a TMask), Any; TTail, MakeTail and Misses (a key's last 32 bytes,
// compared with the 32 bytes that end at one position), and optionally
// TPairedTails (both keys' at once); and, per 16 positions (kHalves of them
// in a vector), FirstPerHalf and SeveralInAHalf.
//
// Cost, per position: the sparse filter two byte compares and, at each
// position it lets through, one inline comparison of the keys' last 32
// bytes; no more than kBudget of them per kWindow positions before the dense
// filter takes over for kDenseStretch positions. The dense filter compares
// the content at kSharedProbes offsets and, per 16 positions, the keys'
// tails at one position (one 32-byte load, and one compare per key, or one
// for both with AVX-512), kDenseChunk positions at a time with one branch per
// chunk, taken only at a real match; where the plan does not separate the
// positions that pass (short or repetitive keys), a block with several of
// them in one half is taken one by one, which costs up to one whole
// comparison per position.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/search_pass.h"
#include "engine/search_plan.h"

namespace quillmend::search {
namespace {

// Content that is not in the cache is asked for this far ahead (a hint only:
// it never faults, and the pass never reads there unless it is content).
constexpr std::size_t kPrefetchAhead = 1024;
// End positions the dense filter examines before it compares the tails.
constexpr std::size_t kDenseChunk = 2048;

// Not std::min: no library function is compiled here (see the head of the file).
constexpr std::size_t Least(std::size_t a, std::size_t b) { return a < b ? a : b; }

// The keys' last 32 bytes, compared with those that end at one position: one
// key at a time, or both at once where V pairs them (V::TPairedTails).
template <class V, std::size_t kKeys, class = void>
class TKeyTails {
 public:
  using TFound = std::uint32_t;
  explicit TKeyTails(const TPlan& plan) {
    for (std::size_t k = 0; k < kKeys; ++k) tails_[k] = V::MakeTail(plan.tail[k], plan.inKey[k]);
  }
  // Non-zero when some key's last 32 bytes end at `end`.
  TFound Match(const char* end) const {
    TFound found = 0;
    for (std::size_t k = 0; k < kKeys; ++k) found |= V::Misses(end, tails_[k]) == 0 ? 1u : 0u;
    return found;
  }

 private:
  typename V::TTail tails_[kKeys];
};

template <class V>
class TKeyTails<V, 2, std::void_t<typename V::TPairedTails>> {
 public:
  using TFound = typename V::TPairedTails::TFound;
  explicit TKeyTails(const TPlan& plan) : pair_(V::MakePairedTails(plan.tail, plan.inKey)) {}
  TFound Match(const char* end) const { return V::PairMatches(end, pair_); }

 private:
  typename V::TPairedTails pair_;
};

template <class V, std::size_t kKeys>
THit VectorPass(const TPlan& plan, const char* base, std::size_t to, TPassState& state) {
  using T = typename V::T;
  using TMask = typename V::TMask;
  constexpr std::size_t kWidth = V::kWidth;

  const std::ptrdiff_t sparse0 = plan.sparse[0].offset;
  const std::ptrdiff_t sparse1 = plan.sparse[1].offset;
  const T sparseByte0 = V::Splat(plan.sparse[0].byte);
  const T sparseByte1 = V::Splat(plan.sparse[1].byte);

  // One key has shared probes only; two have fewer, and kOwnProbes offsets with a byte of each key.
  constexpr std::size_t kShared = kKeys > 1 ? kSharedProbes - kOwnProbes : kSharedProbes;
  std::ptrdiff_t sharedAt[kShared];
  T sharedByte[kShared];
  for (std::size_t i = 0; i < kShared; ++i) {
    sharedAt[i] = plan.shared[i].offset;
    sharedByte[i] = V::Splat(plan.shared[i].byte);
  }
  std::ptrdiff_t ownAt[kOwnProbes];
  T ownByte[kKeys][kOwnProbes];
  for (std::size_t i = 0; i < kOwnProbes; ++i) ownAt[i] = plan.own[0][i].offset;
  for (std::size_t k = 0; k < kKeys; ++k) {
    for (std::size_t i = 0; i < kOwnProbes; ++i) ownByte[k][i] = V::Splat(plan.own[k][i].byte);
  }
  using TTails = TKeyTails<V, kKeys>;
  using TFound = typename TTails::TFound;
  const TTails tails(plan);
  // Non-zero when some key's last 32 bytes end at `end`.
  const auto tailsMatch = [&](const char* end) { return tails.Match(end); };
  // Whole comparison of every position in `mask`, in order.
  const auto oneByOne = [&](std::size_t from, std::uint64_t mask, THit& hit) {
    for (; mask != 0; mask &= mask - 1) {
      const std::size_t end = from + static_cast<std::size_t>(__builtin_ctzll(mask));
      const int key = KeyEndingAt(plan, base, end);
      if (key >= 0) {
        hit = THit{end, static_cast<std::size_t>(key)};
        return true;
      }
    }
    return false;
  };

  std::size_t e = state.next;
  for (;;) {
    if (e < state.denseUntil) {
      if (!plan.denseReady) {
        state.next = e;
        return THit{std::string_view::npos, kNeedsDenseFilter};
      }
      const std::size_t denseUntil = state.denseUntil;
      const bool separates = plan.denseSeparates;
      while (e < denseUntil && to - e >= kWidth) {
        // A chunk at a time: first the filter for all its blocks, then the
        // inline comparisons, which then wait on nothing but their loads.
        const std::size_t blocks =
            Least(kDenseChunk / kWidth, Least((denseUntil - e + kWidth - 1) / kWidth, (to - e) / kWidth));
        TMask masks[kDenseChunk / kWidth];
        for (std::size_t j = 0; j < blocks; ++j) {
          const char* const at = base + e + j * kWidth;
          __builtin_prefetch(at + kPrefetchAhead);
          T pass = V::Eq(V::Load(at + sharedAt[0]), sharedByte[0]);
          for (std::size_t i = 1; i < kShared; ++i)
            pass = V::And(pass, V::Eq(V::Load(at + sharedAt[i]), sharedByte[i]));
          if (kKeys > 1) {
            T own[kOwnProbes];
            for (std::size_t i = 0; i < kOwnProbes; ++i) own[i] = V::Load(at + ownAt[i]);
            T either = V::Eq(own[0], ownByte[0][0]);
            for (std::size_t i = 1; i < kOwnProbes; ++i) either = V::And(either, V::Eq(own[i], ownByte[0][i]));
            for (std::size_t k = 1; k < kKeys; ++k) {
              T all = V::Eq(own[0], ownByte[k][0]);
              for (std::size_t i = 1; i < kOwnProbes; ++i) all = V::And(all, V::Eq(own[i], ownByte[k][i]));
              either = V::Or(either, all);
            }
            pass = V::And(pass, either);
          }
          masks[j] = V::Mask(pass);
        }
        // The one position per half that may have passed; where none did,
        // the half's last, at which no key can end (it would have passed).
        const auto tailsIn = [&](std::size_t j) {
          const char* ends[V::kHalves];
          V::FirstPerHalf(base + e + j * kWidth, masks[j], ends);
          TFound found = 0;
          for (std::size_t h = 0; h < V::kHalves; ++h) found |= tailsMatch(ends[h]);
          return found;
        };
        const auto doubtful = [&](std::size_t j) {
          return tailsIn(j) | (separates || V::SeveralInAHalf(masks[j]) == 0 ? 0u : 1u);
        };
        TFound anyDoubt = 0;
        if (separates) {
          for (std::size_t j = 0; j < blocks; ++j) anyDoubt |= tailsIn(j);
        } else {
          for (std::size_t j = 0; j < blocks; ++j) anyDoubt |= doubtful(j);
        }
        if (anyDoubt != 0) {
          for (std::size_t j = 0; j < blocks; ++j) {
            THit hit{std::string_view::npos, 0};
            if (doubtful(j) != 0 && oneByOne(e + j * kWidth, masks[j], hit)) {
              state.next = hit.end + 1;
              return hit;
            }
          }
        }
        e += blocks * kWidth;
      }
      if (to - e < kWidth) break;
      continue;
    }

    if (to - e < kSparseBlock) break;
    if (e >= state.windowEnd) {
      state.windowEnd = e + kWindow;
      state.budget = kBudget;
    }
    bool denser = false;
    const std::size_t windowEnd = state.windowEnd;
    unsigned budget = state.budget;
    const std::size_t stop = Least(windowEnd, to - kSparseBlock + 1);  // to - e >= kSparseBlock here
    for (; e < stop; e += kSparseBlock) {
      const char* const at = base + e;
      __builtin_prefetch(at + kPrefetchAhead);
      T passes[kSparseBlock / kWidth];
      T any = V::And(V::Eq(V::Load(at + sparse0), sparseByte0), V::Eq(V::Load(at + sparse1), sparseByte1));
      passes[0] = any;
      for (std::size_t j = 1; j < kSparseBlock / kWidth; ++j) {
        passes[j] = V::And(V::Eq(V::Load(at + j * kWidth + sparse0), sparseByte0),
                           V::Eq(V::Load(at + j * kWidth + sparse1), sparseByte1));
        any = V::Or(any, passes[j]);
      }
      if (__builtin_expect(!V::Any(any), 1)) continue;

      std::uint64_t mask = 0;
      for (std::size_t j = 0; j < kSparseBlock / kWidth; ++j) mask |= std::uint64_t{V::Mask(passes[j])} << (j * kWidth);
      for (; mask != 0; mask &= mask - 1) {
        const std::size_t end = e + static_cast<std::size_t>(__builtin_ctzll(mask));
        if (tailsMatch(base + end) != 0) {
          const int key = KeyEndingAt(plan, base, end);
          if (key >= 0) {
            state.budget = budget;
            state.next = end + 1;
            return THit{end, static_cast<std::size_t>(key)};
          }
        }
        if (--budget == 0) {
          state.denseUntil = end + 1 + kDenseStretch;
          e = end + 1;
          denser = true;
          break;
        }
      }
      if (denser) break;
    }
    state.budget = budget;
    if (!denser && to - e < kSparseBlock) break;
  }
  state.next = e;
  return THit{std::string_view::npos, 0};
}

}  // namespace
}  // namespace quillmend::search
