#pragma once
// Finding a short byte key in a file's whole content.

#include <cstddef>
#include <string_view>

namespace quillmend {

// Offset of the first occurrence of `key` that begins at `from` or later, or
// std::string_view::npos. One forward scan: a position becomes a candidate only
// when it holds the key's first byte and the key's last byte sits at its fixed
// distance, and only candidates are compared whole, so the work stays linear in
// the content's size (times the key's length at worst) whatever the content.
// Never reads outside `content`.
std::size_t FindKey(std::string_view content, std::string_view key, std::size_t from = 0);

// Which of two keys comes first in table order, and where: the first
// occurrence of `first` if it occurs at all, else the first occurrence of
// `second`. One scan looks for both, fed the content in pieces as it arrives
// (Scan after each piece, Finish once it is whole) so that each piece is
// searched while the processor's cache still holds it.
//
// Both keys end in the same two bytes (for the signatures, 0F 84, the opcode
// of jz near), which anchor the scan: a position becomes a candidate only when
// it holds them, and only then are the keys that would end there compared.
// Work stays linear in the content's size whatever the content.
struct TKeyMatch {
  int key;             // 0 for `first`, 1 for `second`, -1 when neither occurs
  std::size_t offset;  // std::string_view::npos when neither occurs
};

class TFirstKeyScan {
 public:
  // Throws std::invalid_argument unless both keys are two bytes or longer and end alike.
  TFirstKeyScan(std::string_view first, std::string_view second);
  // `arrived`: the start of the content that is there so far, longer at each
  // call; the same bytes each time, wherever they are held.
  void Scan(std::string_view arrived);
  // The answer for the whole `content`.
  TKeyMatch Finish(std::string_view content);

 private:
  // Compares the keys that would end at `last`; true once the first key is found.
  bool AtAnchor(const char* base, std::size_t last);

  std::string_view first_;
  std::string_view second_;
  std::size_t next_ = 1;  // the first anchor position not examined yet (an anchor has a byte before it)
  std::size_t firstAt_ = std::string_view::npos;
  std::size_t secondAt_ = std::string_view::npos;
};

}  // namespace quillmend
