#pragma once
// Finding short byte keys in a file's whole content, in one forward pass.
//
// Two modes, one function each: a vector filter (search_kernels.h) compares
// two rare bytes of the keys at every position and only the positions that
// pass are compared whole, which on code are few; where it lets through too
// many (search_pass.h, FilterPays), a fallback (search.cc, SkipLoop) skips
// ahead by the two bytes that end at a position, as glibc's memmem does for
// short keys. Both are linear: at most one whole comparison of each key per
// position. The answers never depend on the instruction set, and no byte
// outside the content is read.

#include <cstddef>
#include <string_view>

#include "engine/search_pass.h"

namespace quillmend {

// Which filter the search uses; the best one the processor and the system
// support unless told otherwise (the tests run each). kPortable has no filter.
enum class InstructionSet { kPortable, kSse2, kAvx2 };
InstructionSet BestInstructionSet();
bool Supported(InstructionSet set);

// Offset of the first occurrence of `key` that begins at `from` or later, or
// std::string_view::npos.
std::size_t FindKey(std::string_view content, std::string_view key, std::size_t from = 0,
                    InstructionSet set = BestInstructionSet());

// Which of two keys comes first in table order, and where: the first
// occurrence of `first` if it occurs at all, else the first occurrence of
// `second`. One scan looks for both, fed the content in pieces as it arrives
// (Scan after each piece, Finish once it is whole) so that each piece is
// searched while the processor's cache still holds it. Once `second` is
// found, the rest of the scan looks for `first` alone.
struct KeyMatch {
  int key;             // 0 for `first`, 1 for `second`, -1 when neither occurs
  std::size_t offset;  // std::string_view::npos when neither occurs
};

class FirstKeyScan {
 public:
  // Throws std::invalid_argument unless both keys are two bytes or longer and end alike.
  FirstKeyScan(std::string_view first, std::string_view second, InstructionSet set = BestInstructionSet());
  // `arrived`: the start of the content that is there so far, longer at each
  // call; the same bytes each time, wherever they are held.
  void Scan(std::string_view arrived);
  // The answer for the whole `content`.
  KeyMatch Finish(std::string_view content);

 private:
  void Advance(std::string_view arrived, bool whole);

  search::FilterPass filter_;
  search::Plan both_;
  search::Plan firstOnly_;
  search::ScanState state_;
  std::size_t firstAt_ = std::string_view::npos;
  std::size_t secondAt_ = std::string_view::npos;
};

}  // namespace quillmend
