// The Win32 side of the widget layer: real windows for the form and its
// controls, the message loop, and the system's message box.

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/win32/windows_api.h"
#include "widgets/application.h"
#include "widgets/backend.h"
#include "widgets/win32/container_windows.h"
#include "widgets/win32/guarded_call.h"

namespace quillmend::widgets {
namespace {

std::vector<std::unique_ptr<win32::FormWindow>>& FormWindows() {
  static std::vector<std::unique_ptr<win32::FormWindow>> windows;
  return windows;
}

void DestroyFormWindow(const TForm& form) {
  auto& windows = FormWindows();
  windows.erase(std::remove_if(windows.begin(), windows.end(),
                               [&](const std::unique_ptr<win32::FormWindow>& w) { return &w->Form() == &form; }),
                windows.end());
}

BOOL CALLBACK FindShownForm(HWND window, LPARAM found) {
  if (!IsWindowVisible(window) || !dynamic_cast<win32::FormWindow*>(win32::ControlWindow::FromHandle(window))) {
    return TRUE;
  }
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// A form's window of this thread that is on the screen, or null.
HWND ShownFormWindow() {
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindShownForm, reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace

namespace backend {

void CreateWindows(TForm& form) {
  auto window = std::make_unique<win32::FormWindow>(form);
  window->Build();
  FormWindows().push_back(std::move(window));
}

void Run(TApplication& application, TForm& mainForm) {
  auto* window = dynamic_cast<win32::FormWindow*>(mainForm.Peer());
  if (!window || application.Terminated() || mainForm.CloseRequested()) {
    DestroyFormWindow(mainForm);
    return;
  }
  if (application.ShowMainForm) window->Show();
  MSG message;
  while (!application.Terminated()) {
    bool quit = false;
    while (!quit && !application.Terminated() && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quit = true;
      } else if (!IsDialogMessageA(window->Handle(), &message)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
    }
    if (quit || application.Terminated()) break;
    // The queue has run empty: the application is idle.
    window->FollowFocus();
    win32::GuardedCall([&] { mainForm.UpdateActions(); });
    if (application.Terminated()) break;
    WaitMessage();
  }
  DestroyFormWindow(mainForm);
}

namespace {

// The form's window while it is on the screen, whether or not it is the
// active one; before that (at start-up) no owner, and the box is modal to the
// whole thread.
void ShowMessageBox(const std::string& text, UINT icon, const char* defaultTitle) {
  const std::string& title = Application().Title;
  const HWND owner = ShownFormWindow();
  const UINT style = icon | MB_OK | (owner ? 0u : static_cast<UINT>(MB_TASKMODAL));
  MessageBoxA(owner, text.c_str(), title.empty() ? defaultTitle : title.c_str(), style);
}

}  // namespace

void ShowErrorBox(const std::string& text) { ShowMessageBox(text, MB_ICONERROR, "Error"); }

void ShowWarningBox(const std::string& text) { ShowMessageBox(text, MB_ICONWARNING, "Warning"); }

}  // namespace backend
}  // namespace quillmend::widgets
