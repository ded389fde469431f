// The search's vector pass with SSE2, which every processor the tool runs on has.

#include "engine/search_pass.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include "engine/search_kernels.h"

namespace quillmend::search {
namespace {

struct TSse2 {
  using T = __m128i;
  using TMask = std::uint32_t;
  static constexpr std::size_t kWidth = 16;

  static T Load(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
  static T Splat(unsigned char byte) { return _mm_set1_epi8(static_cast<char>(byte)); }
  static T Eq(T a, T b) { return _mm_cmpeq_epi8(a, b); }
  static T And(T a, T b) { return _mm_and_si128(a, b); }
  static T Or(T a, T b) { return _mm_or_si128(a, b); }
  static std::uint32_t Mask(T a) { return static_cast<std::uint32_t>(_mm_movemask_epi8(a)); }
  static bool Any(T a) { return _mm_movemask_epi8(a) != 0; }

  // A key's last 32 bytes, and one bit for each that belongs to the key.
  struct TTail {
    T low;
    T high;
    std::uint32_t inKey;
  };
  static TTail MakeTail(const unsigned char* tail, const unsigned char* inKey) {
    const auto at = [](const unsigned char* bytes) { return Load(reinterpret_cast<const char*>(bytes)); };
    return {at(tail), at(tail + 16), Mask(at(inKey)) | Mask(at(inKey + 16)) << 16};
  }
  // The key's bytes that differ from the 32 bytes ending at `end`; none where the key ends there.
  static std::uint32_t Misses(const char* end, const TTail& tail) {
    const std::uint32_t same = Mask(Eq(Load(end - 31), tail.low)) | Mask(Eq(Load(end - 15), tail.high)) << 16;
    return ~same & tail.inKey;
  }
  static constexpr std::size_t kHalves = 1;
  static void FirstPerHalf(const char* at, std::uint32_t mask, const char* (&ends)[kHalves]) {
    ends[0] = at + static_cast<unsigned>(__builtin_ctz(mask | 0x8000u));
  }
  static std::uint32_t SeveralInAHalf(std::uint32_t mask) { return mask & (mask - 1); }
};

const TVectorPasses kPasses = {&VectorPass<TSse2, 1>, &VectorPass<TSse2, 2>};

}  // namespace

const TVectorPasses* Sse2Passes() { return &kPasses; }

}  // namespace quillmend::search

#else

namespace quillmend::search {
const TVectorPasses* Sse2Passes() { return nullptr; }
}  // namespace quillmend::search

#endif
