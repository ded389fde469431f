// The search's vector pass with AVX2, taken where the processor and the
// system support it (with BMI1, which every processor with AVX2 has). This
// file alone is compiled with -mavx2 -mbmi.

#include "engine/search_pass.h"

#if defined(__AVX2__)
#include <immintrin.h>

#include "engine/search_kernels.h"

namespace quillmend::search {
namespace {

struct TAvx2 {
  using T = __m256i;
  using TMask = std::uint32_t;
  static constexpr std::size_t kWidth = 32;

  static T Load(const char* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }
  static T Splat(unsigned char byte) { return _mm256_set1_epi8(static_cast<char>(byte)); }
  static T Eq(T a, T b) { return _mm256_cmpeq_epi8(a, b); }
  static T And(T a, T b) { return _mm256_and_si256(a, b); }
  static T Or(T a, T b) { return _mm256_or_si256(a, b); }
  static std::uint32_t Mask(T a) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(a)); }
  static bool Any(T a) { return !_mm256_testz_si256(a, a); }

  // A key's last 32 bytes, and one bit for each that belongs to the key.
  struct TTail {
    T bytes;
    std::uint32_t inKey;
  };
  static TTail MakeTail(const unsigned char* tail, const unsigned char* inKey) {
    return {Load(reinterpret_cast<const char*>(tail)), Mask(Load(reinterpret_cast<const char*>(inKey)))};
  }
  // The key's bytes that differ from the 32 bytes ending at `end`; none where the key ends there.
  static std::uint32_t Misses(const char* end, const TTail& tail) {
    return ~Mask(Eq(Load(end - 31), tail.bytes)) & tail.inKey;
  }
  static constexpr std::size_t kHalves = 2;
  // Each half's top bit set: the lowest bit from a half on is then in that half.
  static void FirstPerHalf(const char* at, std::uint32_t mask, const char* (&ends)[kHalves]) {
    const std::uint32_t marked = mask | 0x80008000u;
    ends[0] = at + static_cast<unsigned>(__builtin_ctz(marked));
    ends[1] = at + 16 + static_cast<unsigned>(__builtin_ctz(marked >> 16));
  }
  static std::uint32_t SeveralInAHalf(std::uint32_t mask) {
    const std::uint32_t low = mask & 0xFFFFu;
    const std::uint32_t high = mask >> 16;
    return (low & (low - 1)) | (high & (high - 1));
  }
};

const TVectorPasses kPasses = {&VectorPass<TAvx2, 1>, &VectorPass<TAvx2, 2>};

}  // namespace

const TVectorPasses* Avx2Passes() { return &kPasses; }

}  // namespace quillmend::search

#else

namespace quillmend::search {
const TVectorPasses* Avx2Passes() { return nullptr; }
}  // namespace quillmend::search

#endif
