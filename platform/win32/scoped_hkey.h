#pragma once
// An open registry key that closes itself.

#include "platform/win32/windows_api.h"

namespace quillmend::win32 {

class ScopedHKey {
 public:
  ScopedHKey() = default;
  explicit ScopedHKey(HKEY key) : key_(key) {}
  ~ScopedHKey() {
    if (key_) RegCloseKey(key_);
  }
  ScopedHKey(ScopedHKey&& other) noexcept : key_(other.key_) { other.key_ = nullptr; }
  ScopedHKey(const ScopedHKey&) = delete;
  ScopedHKey& operator=(const ScopedHKey&) = delete;
  ScopedHKey& operator=(ScopedHKey&&) = delete;

  HKEY get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace quillmend::win32
