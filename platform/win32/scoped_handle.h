#pragma once
// A move-only owner of one system handle, closed exactly once. The kind of
// handle comes from a traits type:
//
//   struct Traits {
//     using Handle = ...;
//     static Handle Invalid();            // the value that owns nothing
//     static bool IsValid(Handle h);      // whether h needs closing
//     static void Close(Handle h);        // releases a valid h; never throws
//   };

#include <utility>

#include "platform/win32/windows_api.h"

namespace quillmend::win32 {

template <typename Traits>
class ScopedHandle {
 public:
  using Handle = typename Traits::Handle;

  ScopedHandle() noexcept : handle_(Traits::Invalid()) {}
  explicit ScopedHandle(Handle handle) noexcept : handle_(handle) {}
  ~ScopedHandle() { Reset(); }

  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.Release()) {}
  ScopedHandle& operator=(ScopedHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  Handle Get() const noexcept { return handle_; }
  bool IsValid() const noexcept { return Traits::IsValid(handle_); }
  explicit operator bool() const noexcept { return IsValid(); }

  // Gives up ownership without closing.
  Handle Release() noexcept { return std::exchange(handle_, Traits::Invalid()); }
  // Closes the handle owned so far and takes `handle` instead.
  void Reset(Handle handle = Traits::Invalid()) noexcept {
    const Handle old = std::exchange(handle_, handle);
    if (Traits::IsValid(old)) Traits::Close(old);
  }

 private:
  Handle handle_;
};

// Kernel object handles (files and the like). Both INVALID_HANDLE_VALUE, which
// CreateFileA gives on failure, and null, which other calls give, own nothing.
struct KernelHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static bool IsValid(Handle handle) noexcept { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
  static void Close(Handle handle) noexcept { ::CloseHandle(handle); }
};

using ScopedKernelHandle = ScopedHandle<KernelHandleTraits>;

}  // namespace quillmend::win32
