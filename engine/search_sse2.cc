// The search's filter with SSE2, taken where the processor supports it. This
// file alone is compiled with -msse2 (every x86-64 processor has SSE2).

#include "engine/search_pass.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include "engine/search_kernels.h"

namespace quillmend::search {
namespace {

struct Sse2 {
  using T = __m128i;
  static constexpr std::size_t kWidth = 16;
  static T Load(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
  static T Splat(unsigned char byte) { return _mm_set1_epi8(static_cast<char>(byte)); }
  static T Eq(T a, T b) { return _mm_cmpeq_epi8(a, b); }
  static T And(T a, T b) { return _mm_and_si128(a, b); }
  static T Or(T a, T b) { return _mm_or_si128(a, b); }
  static bool Any(T a) { return _mm_movemask_epi8(a) != 0; }
  static std::uint32_t Mask(T a) { return static_cast<std::uint32_t>(_mm_movemask_epi8(a)); }
};

}  // namespace

FilterPass Sse2Filter() { return &SparseFilter<Sse2>; }

}  // namespace quillmend::search

#else
quillmend::search::FilterPass quillmend::search::Sse2Filter() { return nullptr; }
#endif
