#pragma once
// Drives a running Quillmend.exe from outside, as a user would: finds its
// window and controls, reads them, clicks, presses keys, answers message
// boxes and looks at the screen. Everything polls with a time limit, and the
// process is killed whenever the driver gives up on it.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/win32/scoped_handle.h"
#include "platform/win32/windows_api.h"
#include "tests/support/thread.h"
#include "tests/support/window_reading.h"

namespace quillmend::e2e {

using Milliseconds = std::chrono::milliseconds;
constexpr Milliseconds kPatience{15000};
// How long a start may take before the driver gives up on it, far beyond
// what Wine needs on a loaded machine: only a program that hangs costs it,
// every other start ends the wait as soon as it is decided.
constexpr Milliseconds kStartLimit{90000};
// The longest one program may run in a scenario before it is killed.
constexpr Milliseconds kScenarioLimit{120000};

// Polls until `done` holds or `limit` has passed; the last answer of `done`.
bool WaitUntil(const std::function<bool()>& done, Milliseconds limit = kPatience);

struct Bounds {
  int left, top, width, height;
  int Right() const { return left + width; }
  bool operator==(const Bounds& other) const {
    return left == other.left && top == other.top && width == other.width && height == other.height;
  }
};

struct ControlState {
  std::string text;
  bool visible = false;
  bool enabled = false;
  bool checked = false;
  Bounds bounds{};  // relative to the main window's client area
};

class AppProcess {
 public:
  // Starts the program with its own folder as the current one; it is killed
  // once it has run for kScenarioLimit.
  explicit AppProcess(const std::string& exe);
  ~AppProcess();  // kills the program if it still runs
  AppProcess(const AppProcess&) = delete;
  AppProcess& operator=(const AppProcess&) = delete;

  DWORD Id() const { return processId_; }
  bool Running() const;
  bool WaitForExit(Milliseconds limit = kPatience);
  void Kill();
  // What became of the program so far, for a failure message: its exit code
  // once it has ended, else the message box or the windows it shows.
  std::string State() const;

  // The top-level window captioned "Quillmend" that is not a message box,
  // visible or not; null when there is none.
  HWND FindMainWindow() const;
  // The main window once it is visible; null when the program ends or shows a
  // message box first, or after the limit.
  HWND WaitForMainWindow(Milliseconds limit = kStartLimit);
  // A message box (#32770) of this process, or null.
  HWND FindMessageBox() const;
  HWND WaitForMessageBox(Milliseconds limit = kPatience);

 private:
  win32::ScopedKernelHandle job_;  // closed last: closing it ends the program
  win32::ScopedKernelHandle process_;
  DWORD processId_ = 0;
  win32::ScopedKernelHandle stopWatchdog_;
  std::optional<testing::Thread> watchdog_;
};

// The text of a message box and how it is dismissed.
using testing::MessageBoxText;
void CloseMessageBox(HWND box);

class MainWindow {
 public:
  explicit MainWindow(HWND form) : form_(form) {}
  HWND Handle() const { return form_; }

  // A component by its name in the form ("btnPatch"); null if it has no window.
  HWND Control(const std::string& name) const;
  ControlState Read(const std::string& name) const;
  // Posts BM_CLICK: never blocks, also when the click opens a message box.
  void Click(const std::string& name) const;
  // The control that has the keyboard focus in the window's thread.
  HWND Focus() const;
  // A key pressed and released on the keyboard while the window is in front,
  // with a modifier (VK_MENU, ...) held down if one is given.
  void PressKey(WORD virtualKey, WORD modifier = 0) const;
  // Whether a pixel of exactly `rgb` shows on the screen inside the control.
  bool ShowsColour(const std::string& name, COLORREF rgb) const;
  // The colour on the screen at a point of the form's client area.
  COLORREF PixelAt(int x, int y) const;

  Bounds ClientSize() const;

 private:
  HWND form_;
};

}  // namespace quillmend::e2e
