// The search's vector pass with AVX-512 (F, BW and VL), taken where the
// processor and the system support it (with BMI1, which every processor with
// AVX-512 has). This file alone is compiled with -mavx512f -mavx512bw
// -mavx512vl -mbmi.
//
// A set of positions is kept as the bytes in which the content differs from
// the filter's: a position passes where its byte is zero. The probes of one
// filter then chain as one three-input logic instruction each (the content's
// load, the probe's byte and what passed so far), and one test at the end
// turns the 64 positions into a mask.

#include "engine/search_pass.h"

#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512VL__)
#include <immintrin.h>

#include "engine/search_kernels.h"

namespace quillmend::search {
namespace {

struct TAvx512 {
  using T = __m512i;
  using TMask = std::uint64_t;
  static constexpr std::size_t kWidth = 64;

  static T Load(const char* at) { return _mm512_loadu_si512(at); }
  static T Splat(unsigned char byte) { return _mm512_set1_epi8(static_cast<char>(byte)); }
  // Zero where the bytes are equal, so that And is an OR of the differences and Or their least.
  static T Eq(T a, T b) { return _mm512_xor_si512(a, b); }
  static T And(T a, T b) { return _mm512_or_si512(a, b); }
  static T Or(T a, T b) { return _mm512_min_epu8(a, b); }
  static TMask Mask(T a) { return _cvtmask64_u64(_mm512_testn_epi8_mask(a, a)); }
  static bool Any(T a) { return _mm512_testn_epi8_mask(a, a) != 0; }

  // A key's last 32 bytes, and one bit for each that belongs to the key.
  struct TTail {
    __m256i bytes;
    __mmask32 inKey;
  };
  static TTail MakeTail(const unsigned char* tail, const unsigned char* inKey) {
    const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(inKey));
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(tail)), _mm256_movepi8_mask(in)};
  }
  // The key's bytes that differ from the 32 bytes ending at `end`; none where the key ends there.
  static std::uint32_t Misses(const char* end, const TTail& tail) {
    const __m256i content = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(end - 31));
    return _cvtmask32_u32(_mm256_mask_cmpneq_epi8_mask(tail.inKey, content, tail.bytes));
  }
  // Both keys' last 32 bytes side by side, compared with the content's 32 in
  // one instruction; non-zero where either key's half of the misses is empty
  // (the zero-lane test of two 32-bit lanes).
  struct TPairedTails {
    using TFound = std::uint64_t;
    __m512i bytes;
    __mmask64 inKey;
  };
  static TPairedTails MakePairedTails(const unsigned char (&tail)[kMaxKeys][kTail],
                                      const unsigned char (&inKey)[kMaxKeys][kTail]) {
    // The arrays of both keys lie one after the other.
    static_assert(kMaxKeys == 2 && kTail == 32);
    return {Load(reinterpret_cast<const char*>(tail[0])),
            _mm512_movepi8_mask(Load(reinterpret_cast<const char*>(inKey[0])))};
  }
  static std::uint64_t PairMatches(const char* end, const TPairedTails& tails) {
    // (The masked form: the plain one trips -Wmaybe-uninitialized in GCC 12's header.)
    const __m512i content =
        _mm512_maskz_broadcast_i64x4(0xFF, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(end - 31)));
    const std::uint64_t misses = _cvtmask64_u64(_mm512_mask_cmpneq_epi8_mask(tails.inKey, content, tails.bytes));
    return (misses - 0x100000001u) & ~misses & 0x8000000080000000u;
  }

  static constexpr std::size_t kHalves = 4;
  // Each half's top bit set: the lowest bit from a half on is then in that half.
  static void FirstPerHalf(const char* at, TMask mask, const char* (&ends)[kHalves]) {
    const TMask marked = mask | 0x8000800080008000u;
    for (unsigned h = 0; h < kHalves; ++h) {
      ends[h] = at + 16 * h + static_cast<unsigned>(__builtin_ctzll(marked >> (16 * h)));
    }
  }
  static TMask SeveralInAHalf(TMask mask) {
    TMask several = 0;
    for (unsigned h = 0; h < kHalves; ++h) {
      const TMask half = (mask >> (16 * h)) & 0xFFFFu;
      several |= half & (half - 1);
    }
    return several;
  }
};

const TVectorPasses kPasses = {&VectorPass<TAvx512, 1>, &VectorPass<TAvx512, 2>};

}  // namespace

const TVectorPasses* Avx512Passes() { return &kPasses; }

}  // namespace quillmend::search

#else

namespace quillmend::search {
const TVectorPasses* Avx512Passes() { return nullptr; }
}  // namespace quillmend::search

#endif
