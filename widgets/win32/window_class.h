#pragma once
// A window class of the tool's own whose procedure forwards to a C++ object.
// The object's address arrives with WM_NCCREATE and is kept in GWLP_USERDATA;
// no C++ exception leaves the procedure (user32 cannot unwind it).

#include "platform/win32/windows_api.h"
#include "widgets/win32/guarded_call.h"

namespace quillmend::widgets::win32 {

class MessageTarget {
 public:
  virtual ~MessageTarget() = default;
  virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

LRESULT CALLBACK ForwardingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers the class once per process; returns its name.
const char* EnsureWindowClass(const char* name, HBRUSH background, HICON icon);

}  // namespace quillmend::widgets::win32
