#include "widgets/win32/window_class.h"

namespace quillmend::widgets::win32 {

LRESULT CALLBACK ForwardingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* target = reinterpret_cast<MessageTarget*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!target) return DefWindowProcA(window, message, wParam, lParam);
  LRESULT result = 0;
  const bool completed = GuardedCall([&] { result = target->HandleMessage(window, message, wParam, lParam); });
  return completed ? result : 0;
}

const char* EnsureWindowClass(const char* name, HBRUSH background, HICON icon) {
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  if (GetClassInfoExA(instance, name, &existing)) return name;
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = ForwardingWindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = background;
  // No small icon of its own: the system makes one from the big icon at the
  // small size.
  windowClass.hIcon = icon;
  windowClass.lpszClassName = name;
  RegisterClassExA(&windowClass);
  return name;
}

}  // namespace quillmend::widgets::win32
