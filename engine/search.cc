#include "engine/search.h"

#include <algorithm>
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

#if defined(__SSE2__)
// Bit i set: the start at+i holds the key's first byte and, `distance` bytes
// further, its last. Reads at..at+15 and at+distance..at+distance+15.
unsigned Candidates16(const char* at, __m128i firsts, __m128i lasts, std::size_t distance) {
  const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + distance));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(head, firsts), _mm_cmpeq_epi8(tail, lasts))));
}
#endif

bool IsCandidate(const char* at, std::string_view key) {
  return at[0] == key.front() && at[key.size() - 1] == key.back();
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
  while (at <= lastStart && lastStart - at >= 31) {
    unsigned mask = Candidates16(base + at, firsts, lasts, distance) |
                    (Candidates16(base + at + 16, firsts, lasts, distance) << 16);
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

TKeyMatch FindFirstKey(std::string_view content, std::string_view first, std::string_view second) {
  constexpr std::size_t npos = std::string_view::npos;
  if (first.empty() || second.empty()) {
    const std::size_t at = FindKey(content, first);
    return at != npos ? TKeyMatch{0, at} : TKeyMatch{second.empty() ? -1 : 1, FindKey(content, second)};
  }
  // Once the second key is found, only the first can still come before it in
  // table order, so the rest of the scan looks for the first alone.
  const auto secondAt = [&](std::size_t at) {
    const std::size_t firstAt = FindKey(content, first, at);
    return firstAt != npos ? TKeyMatch{0, firstAt} : TKeyMatch{1, at};
  };
  const std::size_t size = content.size();
  const std::size_t longest = std::max(first.size(), second.size());
  const char* const base = content.data();
  std::size_t at = 0;

#if defined(__SSE2__)
  if (size >= longest) {
    // Starts up to lastStart can begin either key without reading past the end.
    const std::size_t lastStart = size - longest;
    const __m128i firsts1 = _mm_set1_epi8(first.front());
    const __m128i lasts1 = _mm_set1_epi8(first.back());
    const __m128i firsts2 = _mm_set1_epi8(second.front());
    const __m128i lasts2 = _mm_set1_epi8(second.back());
    const std::size_t distance1 = first.size() - 1;
    const std::size_t distance2 = second.size() - 1;
    for (; at <= lastStart && lastStart - at >= 31; at += 32) {
      const unsigned mask1 = Candidates16(base + at, firsts1, lasts1, distance1) |
                             (Candidates16(base + at + 16, firsts1, lasts1, distance1) << 16);
      const unsigned mask2 = Candidates16(base + at, firsts2, lasts2, distance2) |
                             (Candidates16(base + at + 16, firsts2, lasts2, distance2) << 16);
      for (unsigned mask = mask1 | mask2; mask != 0; mask &= mask - 1) {
        const unsigned bit = mask & (0u - mask);
        const std::size_t candidate = at + static_cast<std::size_t>(__builtin_ctz(mask));
        if ((mask1 & bit) != 0 && MatchesAt(base + candidate, first)) return {0, candidate};
        if ((mask2 & bit) != 0 && MatchesAt(base + candidate, second)) return secondAt(candidate);
      }
    }
  }
#endif

  for (; at < size; ++at) {
    const std::size_t left = size - at;
    if (left >= first.size() && IsCandidate(base + at, first) && MatchesAt(base + at, first)) return {0, at};
    if (left >= second.size() && IsCandidate(base + at, second) && MatchesAt(base + at, second)) return secondAt(at);
  }
  return {-1, npos};
}

}  // namespace quillmend
