#pragma once
// An open registry key that closes itself.

#include "platform/win32/scoped_handle.h"
#include "platform/win32/windows_api.h"

namespace quillmend::win32 {

struct HKeyTraits {
  using Handle = HKEY;
  static Handle Invalid() noexcept { return nullptr; }
  static bool IsValid(Handle key) noexcept { return key != nullptr; }
  static void Close(Handle key) noexcept { ::RegCloseKey(key); }
};

using ScopedHKey = ScopedHandle<HKeyTraits>;

}  // namespace quillmend::win32
