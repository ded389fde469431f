#pragma once
// Owners of GDI handles: each is released exactly once.

#include "platform/win32/scoped_handle.h"
#include "platform/win32/windows_api.h"

namespace quillmend::widgets::win32 {

template <class GdiHandle>
struct GdiObjectTraits {
  using Handle = GdiHandle;
  static Handle Invalid() noexcept { return nullptr; }
  static bool IsValid(Handle handle) noexcept { return handle != nullptr; }
  static void Close(Handle handle) noexcept { ::DeleteObject(handle); }
};

using FontHandle = quillmend::win32::ScopedHandle<GdiObjectTraits<HFONT>>;
using BrushHandle = quillmend::win32::ScopedHandle<GdiObjectTraits<HBRUSH>>;

struct IconTraits {
  using Handle = HICON;
  static Handle Invalid() noexcept { return nullptr; }
  static bool IsValid(Handle handle) noexcept { return handle != nullptr; }
  static void Close(Handle handle) noexcept { ::DestroyIcon(handle); }
};

using IconHandle = quillmend::win32::ScopedHandle<IconTraits>;

// The screen's device context, for measuring text.
class ScreenDC {
 public:
  ScreenDC() : dc_(GetDC(nullptr)) {}
  ~ScreenDC() {
    if (dc_) ReleaseDC(nullptr, dc_);
  }
  ScreenDC(const ScreenDC&) = delete;
  ScreenDC& operator=(const ScreenDC&) = delete;
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
};

// Selects an object into a device context for one scope.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~SelectedObject() { SelectObject(dc_, previous_); }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace quillmend::widgets::win32
