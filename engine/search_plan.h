#pragma once
// How the search looks for one or two keys: which bytes it compares before it
// compares a key whole. Positions are counted at the byte where a key ends, so
// that keys of different lengths are looked for in one pass, and every probe
// lies at or before that byte (offset <= 0), which also lets the search run
// over content that is still arriving.
//
// Two filters:
//  - the sparse one compares two bytes all keys have at the same offset, the
//    rarest ones in 32-bit code; on code it lets about ten positions per MiB
//    through, which are then compared whole;
//  - the dense one compares more bytes, chosen so that (where the keys allow
//    it, as both signature keys do) no two positions that pass it lie less
//    than 16 apart. A pass over 16 positions then costs the same whatever
//    the content: its filter and one inline comparison of the one position
//    that may have passed, with no branch that the content can steer.
// The search uses the sparse filter until it lets too many positions
// through, and the dense one for a stretch after that.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillmend::search {

constexpr std::size_t kMaxKeys = 2;
// The dense filter loads the content at kSharedProbes offsets: for one key,
// that many of its bytes; for two, kSharedProbes - kOwnProbes bytes both keys
// have and kOwnProbes offsets where they differ, each compared with both keys'
// bytes there.
constexpr std::size_t kSharedProbes = 7;
constexpr std::size_t kOwnProbes = 2;
constexpr std::size_t kTail = 32;  // bytes before an end position that one inline comparison covers

struct TProbe {
  std::ptrdiff_t offset;  // from the position where a key ends; <= 0
  unsigned char byte;
};

struct TPlan {
  std::size_t keyCount = 0;
  std::string_view keys[kMaxKeys] = {};
  // The vector passes read no further back than this from an end position
  // (at least kTail - 1), so they start there; the positions before it are
  // examined one by one.
  std::size_t lookBack = 0;

  TProbe sparse[2] = {};
  // The dense filter is only made when first needed (AddDenseFilter).
  bool denseReady = false;
  // Dense filter: the shared probes and, for two keys, each key's own, at the
  // same offset for both keys (own[0][i].offset == own[1][i].offset). Unused
  // slots repeat a probe already there.
  TProbe shared[kSharedProbes] = {};
  TProbe own[kMaxKeys][kOwnProbes] = {};
  // Whether no two positions that pass the dense filter lie less than 16 apart.
  bool denseSeparates = false;

  // The last kTail bytes of each key, right-aligned (the key's last byte at
  // index kTail - 1), and 0xFF where a byte belongs to the key.
  unsigned char tail[kMaxKeys][kTail] = {};
  unsigned char inKey[kMaxKeys][kTail] = {};
};

// A plan for `count` keys (1 or 2), each one byte or longer, which for two
// keys end in at least one byte in common, so far with its sparse filter.
// The plan refers to the keys' bytes.
TPlan MakePlan(const std::string_view* keys, std::size_t count);
// Adds the dense filter, once: a few microseconds for one key, some tens for
// two (other starts of the greedy choice), a few hundred where two keys cannot
// be separated.
void AddDenseFilter(TPlan& plan);

}  // namespace quillmend::search
