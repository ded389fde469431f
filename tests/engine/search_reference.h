#pragma once
// What the search tests hold the search against: a naive search, and buffers
// that end exactly where their content does.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace quillmend::testing {

// The first occurrence of `key` that begins at `from` or later, position by position.
inline std::size_t NaiveFind(std::string_view content, std::string_view key, std::size_t from) {
  for (std::size_t at = from; at <= content.size() && content.size() - at >= key.size(); ++at) {
    if (content.substr(at, key.size()) == key) return at;
  }
  return std::string_view::npos;
}

// A copy in a heap block of exactly its size, so that AddressSanitizer sees any read past it.
class ExactBuffer {
 public:
  explicit ExactBuffer(std::string_view bytes)
      : size_(bytes.size()), data_(new char[std::max<std::size_t>(1, bytes.size())]) {
    if (!bytes.empty()) std::memcpy(data_.get(), bytes.data(), bytes.size());
  }
  std::string_view View() const { return std::string_view(data_.get(), size_); }

 private:
  std::size_t size_;
  std::unique_ptr<char[]> data_;
};

}  // namespace quillmend::testing
