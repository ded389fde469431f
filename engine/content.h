#pragma once
// The whole content of one file as a byte string; every byte value may occur.
// Unlike std::string it can be sized without being filled first, so that a
// large file is read straight into it, not zero-filled and then overwritten.

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace quillmend {

class Content {
 public:
  Content() = default;
  // `size` bytes whose values are not yet set. One byte of each page is
  // written here, before a file is read into them: under Wine a read into
  // pages never touched takes about 1.7 times as long, and on Windows each
  // page is faulted in by its first write either way.
  static Content Unfilled(std::size_t size) {
    Content content;
    content.bytes_.reset(new char[size == 0 ? 1 : size]);
    content.size_ = size;
    for (std::size_t at = 0; at < size; at += kPageSize) content.bytes_[at] = 0;
    return content;
  }
  // A copy of `bytes`.
  Content(std::string_view bytes) : Content(Unfilled(bytes.size())) {  // NOLINT: implicit by design
    if (!bytes.empty()) std::memcpy(bytes_.get(), bytes.data(), bytes.size());
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char* data() { return bytes_.get(); }
  const char* data() const { return bytes_.get(); }
  char& operator[](std::size_t offset) { return bytes_[offset]; }
  char operator[](std::size_t offset) const { return bytes_[offset]; }

  std::string_view View() const { return std::string_view(bytes_.get(), size_); }
  operator std::string_view() const { return View(); }  // NOLINT: implicit by design

 private:
  static constexpr std::size_t kPageSize = 4096;  // the smallest page of the systems the tool runs on

  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
};

inline bool operator==(const Content& a, std::string_view b) { return a.View() == b; }
inline bool operator!=(const Content& a, std::string_view b) { return !(a == b); }

}  // namespace quillmend
