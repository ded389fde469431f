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
// `second`. One scan looks for both, so content with only the second key is
// not scanned twice.
struct TKeyMatch {
  int key;             // 0 for `first`, 1 for `second`, -1 when neither occurs
  std::size_t offset;  // std::string_view::npos when neither occurs
};
TKeyMatch FindFirstKey(std::string_view content, std::string_view first, std::string_view second);

}  // namespace quillmend
