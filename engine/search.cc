#include "engine/search.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The candidate filter pairs the key's first and last byte. For both signature
// keys the last byte (0x84, the second opcode byte of jz near) occurs nowhere in
// their first 16 bytes and is neither zero nor the first byte, so content made
// of repeated key prefixes, of the first byte or of zeros gives no candidates.

namespace quillmend {
namespace {

bool MatchesAt(const char* at, std::string_view key) {
  return std::memcmp(at, key.data(), key.size()) == 0;
}

}  // namespace

std::size_t FindKey(std::string_view content, std::string_view key, std::size_t from) {
  const std::size_t size = content.size();
  const std::size_t keySize = key.size();
  if (keySize == 0) return from <= size ? from : std::string_view::npos;
  if (from > size || size - from < keySize) return std::string_view::npos;

  const char* const base = content.data();
  const std::size_t lastStart = size - keySize;  // the last offset where a match can begin
  const std::size_t distance = keySize - 1;
  const char firstByte = key.front();
  const char lastByte = key.back();
  std::size_t at = from;

#if defined(__SSE2__)
  // 32 starts per step; a block is only loaded when all its starts may begin a
  // match, so the farthest byte read is lastStart + distance, the content's last.
  const __m128i firsts = _mm_set1_epi8(firstByte);
  const __m128i lasts = _mm_set1_epi8(lastByte);
  const auto candidates = [&](std::size_t start) {
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + start));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + start + distance));
    const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(head, firsts), _mm_cmpeq_epi8(tail, lasts));
    return static_cast<unsigned>(_mm_movemask_epi8(both));
  };
  while (at <= lastStart && lastStart - at >= 31) {
    unsigned mask = candidates(at) | (candidates(at + 16) << 16);
    while (mask != 0) {
      const std::size_t candidate = at + static_cast<std::size_t>(__builtin_ctz(mask));
      if (MatchesAt(base + candidate, key)) return candidate;
      mask &= mask - 1;
    }
    at += 32;
  }
#endif

  for (; at <= lastStart; ++at) {
    if (base[at] == firstByte && base[at + distance] == lastByte && MatchesAt(base + at, key)) return at;
  }
  return std::string_view::npos;
}

}  // namespace quillmend
