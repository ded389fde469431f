// The search's filter with AVX2, taken where the processor and the system
// support it. This file alone is compiled with -mavx2.

#include "engine/search_pass.h"

#if defined(__AVX2__)
#include <immintrin.h>

#include "engine/search_kernels.h"

namespace quillmend::search {
namespace {

struct Avx2 {
  using T = __m256i;
  static constexpr std::size_t kWidth = 32;
  static T Load(const char* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }
  static T Splat(unsigned char byte) { return _mm256_set1_epi8(static_cast<char>(byte)); }
  static T Eq(T a, T b) { return _mm256_cmpeq_epi8(a, b); }
  static T And(T a, T b) { return _mm256_and_si256(a, b); }
  static T Or(T a, T b) { return _mm256_or_si256(a, b); }
  static bool Any(T a) { return !_mm256_testz_si256(a, a); }
  static std::uint32_t Mask(T a) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(a)); }
};

}  // namespace

FilterPass Avx2Filter() { return &SparseFilter<Avx2>; }

}  // namespace quillmend::search

#else
quillmend::search::FilterPass quillmend::search::Avx2Filter() { return nullptr; }
#endif
