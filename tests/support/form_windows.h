#pragma once
// TFormMain with real windows for the tests that run it on Win32: the form
// and its windows, the windows looked up and read, the message queue pumped,
// another thread's window to take the activation, and message boxes closed
// and read. Windows only.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/main_frm.h"
#include "app/main_frm_layout.h"
#include "platform/file_system.h"
#include "platform/system_info.h"
#include "platform/win32/windows_api.h"
#include "tests/support/system_never_asked.h"
#include "tests/support/thread.h"
#include "tests/support/window_reading.h"
#include "widgets/win32/container_windows.h"

namespace quillmend::testing {

// Dispatches every message waiting in this thread's queue.
void Pump();
// Pumps until `done` holds or two seconds have passed: what is drawn reaches
// the screen a moment after it is painted.
void PumpUntil(const std::function<bool()>& done);
// Lets the window system deliver what the last steps set off.
void Settle();

HWND FindById(HWND root, int id);
// A window's rectangle relative to its parent's client area.
RECT RectInParent(HWND window);
LOGFONTA FontOf(HWND window);
// The width GDI gives the window's text in the window's font.
int TextWidth(HWND window);
DWORD StyleOf(HWND window);
// For EnumChildWindows: appends each window to the std::vector<HWND> at `param`.
BOOL CALLBACK CollectWindow(HWND window, LPARAM param);

// A component's row of the layout table; throws std::logic_error for a name without one.
const layout::ComponentLayout& Row(const std::string& name);
// The ID of a control's window, as its row gives it.
int Id(const std::string& name);

// TFormMain on the real disk and its windows; the windows go first.
template <class TFormClass = TFormMain>
class FormWithWindows {
 public:
  explicit FormWithWindows(SystemInfo& system = SystemNeverAsked()) : form(NativeFileSystem(), system) {
    window_.Build();
  }
  TFormClass form;
  HWND Window() const { return window_.Handle(); }
  HWND Control(int id) const { return FindById(window_.Handle(), id); }
  HWND Control(const char* name) const { return Control(Id(name)); }
  widgets::win32::FormWindow& Peer() { return window_; }

 private:
  widgets::win32::FormWindow window_{form};
};

class MainWindowTest : public ::testing::Test {
 protected:
  FormWithWindows<> windows_;
  TFormMain& form_ = windows_.form;
  HWND Control(int id) const { return windows_.Control(id); }
  HWND Control(const char* name) const { return windows_.Control(name); }
};

// An icon as drawn at its own size over a fixed backdrop.
struct IconPicture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};
IconPicture PictureOf(HICON icon);
// The picture of the icon a message box shows, as its icon control holds it.
IconPicture IconShownBy(HWND box);
// The system's error icon; a box of another kind shows another picture.
IconPicture ErrorIcon();
// The IDs of the buttons a message box offers.
std::vector<int> ButtonsOf(HWND box);

// A window of another thread, as another program's window would be: it can
// come to the front and take the activation from the form.
class OtherWindow {
 public:
  OtherWindow()
      : thread_([this] {
          WNDCLASSA windowClass{};
          windowClass.lpfnWndProc = DefWindowProcA;
          windowClass.hInstance = GetModuleHandleA(nullptr);
          windowClass.lpszClassName = "QuillmendTestOther";
          RegisterClassA(&windowClass);
          window_ = CreateWindowExA(0, "QuillmendTestOther", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200,
                                    Id("pnlHeader"), nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
          ready_ = true;
          MSG message;
          while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
          DestroyWindow(window_);
        }) {
    while (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~OtherWindow() {
    PostThreadMessageA(GetWindowThreadProcessId(window_, nullptr), WM_QUIT, 0, 0);
    thread_.Join();
  }
  HWND Handle() const { return window_; }

 private:
  std::atomic<bool> ready_{false};
  HWND window_ = nullptr;
  Thread thread_;
};

// Closes the next message box of this process and keeps its text; `inspect`
// looks at the open box first.
class MessageBoxCloser {
 public:
  explicit MessageBoxCloser(std::function<void(HWND box)> inspect = {})
      : thread_([this, inspect] {
          for (int tries = 0; tries < 500 && !done_; ++tries) {
            if (HWND box = FindWindowA("#32770", nullptr)) {
              DWORD process = 0;
              GetWindowThreadProcessId(box, &process);
              if (process == GetCurrentProcessId() && IsWindowVisible(box)) {
                text_ = MessageBoxText(box);
                if (inspect) inspect(box);
                PostMessageA(box, WM_COMMAND, IDOK, 0);
                return;
              }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
        }) {}
  ~MessageBoxCloser() {
    done_ = true;
    thread_.Join();
  }
  std::string Text() {
    thread_.Join();
    return text_;
  }

 private:
  std::atomic<bool> done_{false};
  std::string text_;
  testing::Thread thread_;
};

}  // namespace quillmend::testing
