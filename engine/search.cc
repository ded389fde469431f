#include "engine/search.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// FindKey's candidate filter pairs the key's first and last byte. For both signature
// keys the last byte (0x84, the second opcode byte of jz near) occurs nowhere in
// their first 16 bytes and is neither zero nor the first byte, so content made
// of repeated key prefixes, of the first byte or of zeros gives no candidates.

namespace quillmend {
namespace {

bool MatchesAt(const char* at, std::string_view key) { return std::memcmp(at, key.data(), key.size()) == 0; }

#if defined(__SSE2__)
// Bit i set: the start at+i holds the key's first byte and, `distance` bytes
// further, its last. Reads at..at+15 and at+distance..at+distance+15.
unsigned Candidates16(const char* at, __m128i firsts, __m128i lasts, std::size_t distance) {
  const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + distance));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(head, firsts), _mm_cmpeq_epi8(tail, lasts))));
}
#endif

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

TFirstKeyScan::TFirstKeyScan(std::string_view first, std::string_view second) : first_(first), second_(second) {
  if (first.size() < 2 || second.size() < 2 || first.substr(first.size() - 2) != second.substr(second.size() - 2)) {
    throw std::invalid_argument("the keys must end in the same two bytes");
  }
}

bool TFirstKeyScan::AtAnchor(const char* base, std::size_t last) {
  // Whether `key` ends at `last`; its first byte is tried before the call.
  const auto endsHere = [&](std::string_view key) {
    return last + 1 >= key.size() && base[last + 1 - key.size()] == key.front() &&
           MatchesAt(base + last + 1 - key.size(), key);
  };
  if (endsHere(first_)) {
    firstAt_ = last + 1 - first_.size();
    return true;
  }
  if (secondAt_ == std::string_view::npos && endsHere(second_)) {
    secondAt_ = last + 1 - second_.size();  // the first key may still come later
  }
  return false;
}

// An anchor needs no byte behind it, so every one that has arrived can be
// examined at once; anchors come in order, so the first match of each key is
// its first occurrence.
void TFirstKeyScan::Scan(std::string_view arrived) {
  if (firstAt_ != std::string_view::npos) return;
  const std::size_t size = arrived.size();
  const char* const base = arrived.data();
  const char before = first_[first_.size() - 2];
  const char last = first_.back();
  const auto isAnchor = [&](std::size_t at) { return base[at - 1] == before && base[at] == last; };
  std::size_t at = next_;

#if defined(__SSE2__)
  // The vector filter also wants the first byte of one of the keys at its
  // place, so content made of the common ending gives no candidates. It looks
  // back as far as the longer key reaches; the anchors before that are
  // examined one by one.
  const std::size_t reach1 = first_.size() - 1;
  const std::size_t reach2 = second_.size() - 1;
  for (const std::size_t reach = std::max(reach1, reach2); at < size && at < reach; ++at) {
    if (isAnchor(at) && AtAnchor(base, at)) return;
  }
  const __m128i befores = _mm_set1_epi8(before);
  const __m128i lasts = _mm_set1_epi8(last);
  const __m128i starts1 = _mm_set1_epi8(first_.front());
  const __m128i starts2 = _mm_set1_epi8(second_.front());
  const auto load = [base](std::size_t offset) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + offset));
  };
  // Bit i: a candidate anchor at from+i. Reads from-reach..from+15.
  const auto candidates16 = [&](std::size_t from) {
    const __m128i ending = _mm_and_si128(_mm_cmpeq_epi8(load(from - 1), befores), _mm_cmpeq_epi8(load(from), lasts));
    const __m128i start =
        _mm_or_si128(_mm_cmpeq_epi8(load(from - reach1), starts1), _mm_cmpeq_epi8(load(from - reach2), starts2));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(ending, start)));
  };
  for (; at < size && size - at >= 32; at += 32) {
    for (unsigned mask = candidates16(at) | (candidates16(at + 16) << 16); mask != 0; mask &= mask - 1) {
      if (AtAnchor(base, at + static_cast<std::size_t>(__builtin_ctz(mask)))) return;
    }
  }
#endif

  for (; at < size; ++at) {
    if (isAnchor(at) && AtAnchor(base, at)) return;
  }
  if (at > next_) next_ = at;
}

TKeyMatch TFirstKeyScan::Finish(std::string_view content) {
  Scan(content);
  if (firstAt_ != std::string_view::npos) return {0, firstAt_};
  if (secondAt_ != std::string_view::npos) return {1, secondAt_};
  return {-1, std::string_view::npos};
}

}  // namespace quillmend
