#include "tests/e2e/app_driver.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/main_frm_layout.h"

namespace quillmend::e2e {
namespace {

constexpr Milliseconds kPollInterval{25};
constexpr UINT kSendTimeoutMs = 5000;

using testing::ClassOf;
using testing::SameClass;
using testing::WindowText;

DWORD ProcessOf(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process;
}

// Carries the question into the EnumWindows callback and the answer back; found stays null when
// nothing matches.
struct TopLevelSearch {
  DWORD process;
  bool messageBox;
  HWND found;
};

BOOL CALLBACK MatchTopLevel(HWND window, LPARAM param) {
  auto& search = *reinterpret_cast<TopLevelSearch*>(param);
  if (ProcessOf(window) != search.process) return TRUE;
  const bool isBox = testing::IsMessageBox(window);
  if (search.messageBox ? isBox : (!isBox && WindowText(window) == "Quillmend")) {
    search.found = window;
    return FALSE;
  }
  return TRUE;
}

HWND FindTopLevel(DWORD process, bool messageBox) {
  TopLevelSearch search{process, messageBox, nullptr};
  EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Maps the window's screen rectangle into the form's client area, treating the RECT as its two
// corner points. With the client area's origin at (100, 80), a window from (110, 95) to (185, 120)
// gives left 10, top 15, width 75, height 25.
Bounds BoundsIn(HWND form, HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// By the IDs of the layout table: a control with a wrong ID or under a wrong
// parent is not found.
HWND FindComponent(HWND form, const std::string& name) {
  const layout::ComponentLayout* row = layout::FindRow(name);
  if (!row) return nullptr;
  // An empty parent name means the control sits directly on the form. Otherwise the parent must be
  // a direct child of the form, since GetDlgItem looks only one level down.
  if (*row->parent == '\0') return GetDlgItem(form, row->id);
  const layout::ComponentLayout* parentRow = layout::FindRow(row->parent);
  HWND parent = parentRow ? GetDlgItem(form, parentRow->id) : nullptr;
  return parent ? GetDlgItem(parent, row->id) : nullptr;
}

}  // namespace

bool WaitUntil(const std::function<bool()>& done, Milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done()) return true;
    // Asks once more after the limit, so a condition met during the last sleep still counts. As
    // done is also asked before the clock is read, even a limit of zero gets an answer.
    if (std::chrono::steady_clock::now() >= end) return done();
    std::this_thread::sleep_for(kPollInterval);
  }
}

// Creates the process suspended, puts it into the job and only then lets it run, so that none of
// its code runs outside the job. Throws if the program cannot be started.
AppProcess::AppProcess(const std::string& exe) {
  const std::string folder = exe.substr(0, exe.find_last_of('\\'));
  std::vector<char> commandLine(exe.begin(), exe.end());
  // Quoted so that a path with spaces stays one argument; the buffer is a vector because
  // CreateProcessA takes the command line as a non-const pointer.
  commandLine.insert(commandLine.begin(), '"');
  commandLine.push_back('"');
  commandLine.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  // In a job that ends it when this driver ends, however that happens.
  job_.Reset(CreateJobObjectA(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job_) SetInformationJobObject(job_.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                      folder.c_str(), &startup, &started)) {
    throw std::runtime_error("cannot start " + exe + ": error " + std::to_string(GetLastError()));
  }
  process_.Reset(started.hProcess);
  const win32::ScopedKernelHandle thread(started.hThread);
  processId_ = started.dwProcessId;
  if (job_) AssignProcessToJobObject(job_.Get(), process_.Get());
  ResumeThread(thread.Get());
  // Manual-reset and not signalled at first: once set it stays set, even if the watchdog has not
  // begun to wait yet.
  stopWatchdog_.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  // The thread works on plain copies of the two handles, so both must stay open until it has
  // finished.
  watchdog_.emplace([process = process_.Get(), stop = stopWatchdog_.Get()] {
    const HANDLE ends[] = {process, stop};
    // Wakes when either the program ends or the destructor sets the event; only a wait that runs
    // out the full limit terminates the program.
    if (WaitForMultipleObjects(2, ends, FALSE, static_cast<DWORD>(kScenarioLimit.count())) == WAIT_TIMEOUT)
      TerminateProcess(process, 1);
  });
}

// The watchdog is told to stop and is let go first, while the handles it waits on are still open.
// Kill comes next because it needs process_, and the members close their handles after that.
AppProcess::~AppProcess() {
  SetEvent(stopWatchdog_.Get());
  watchdog_.reset();
  Kill();
}

// A process handle is signalled once the process has ended; a wait of zero milliseconds only asks
// and does not block.
bool AppProcess::Running() const { return WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT; }

bool AppProcess::WaitForExit(Milliseconds limit) {
  return WaitForSingleObject(process_.Get(), static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0;
}

void AppProcess::Kill() {
  if (!Running()) return;
  TerminateProcess(process_.Get(), 1);
  // TerminateProcess only requests the end, so this waits up to five seconds for it to take place.
  WaitForSingleObject(process_.Get(), 5000);
}

HWND AppProcess::FindMainWindow() const { return FindTopLevel(processId_, false); }

HWND AppProcess::WaitForMainWindow(Milliseconds limit) {
  HWND window = nullptr;
  WaitUntil(
      [&] {
        window = FindMainWindow();
        const HWND box = FindMessageBox();
        // Three things decide a start: the main window shows, a message box shows, or the program
        // ends. Without the last two, a failed start would use up the whole limit.
        return (window && IsWindowVisible(window)) || (box && IsWindowVisible(box)) || !Running();
      },
      limit);
  // The wait may have ended for another reason while window holds a hidden form, so visibility is
  // checked again.
  return window && IsWindowVisible(window) ? window : nullptr;
}

std::string AppProcess::State() const {
  DWORD code = 0;
  if (!Running() && GetExitCodeProcess(process_.Get(), &code)) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
    return "it ended with exit code " + std::to_string(code) + " (" + hex + ")";
  }
  const HWND box = FindMessageBox();
  if (box) return "it shows a message box: \"" + MessageBoxText(box) + "\"";
  std::string windows;
  for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
    if (ProcessOf(window) != processId_) continue;
    windows += std::string(windows.empty() ? "" : ", ") + ClassOf(window) + " \"" + WindowText(window) + "\"" +
               (IsWindowVisible(window) ? " visible" : " hidden");
  }
  return "it runs, with " + (windows.empty() ? "no top-level window" : "the top-level windows " + windows);
}

HWND AppProcess::FindMessageBox() const { return FindTopLevel(processId_, true); }

HWND AppProcess::WaitForMessageBox(Milliseconds limit) {
  HWND box = nullptr;
  // Also stops when the program ends, since no box can appear after that.
  WaitUntil([&] { return ((box = FindMessageBox()) != nullptr && IsWindowVisible(box)) || !Running(); }, limit);
  return box && IsWindowVisible(box) ? box : nullptr;
}

void CloseMessageBox(HWND box) {
  HWND ok = GetDlgItem(box, IDOK);
  if (ok) {
    // Posted, so the driver does not wait while the program handles the click and whatever it does
    // after the box closes.
    PostMessageA(ok, BM_CLICK, 0, 0);
  } else {
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  }
}

HWND MainWindow::Control(const std::string& name) const { return FindComponent(form_, name); }

ControlState MainWindow::Read(const std::string& name) const {
  HWND window = Control(name);
  if (!window) throw std::runtime_error("no window for " + name);
  ControlState state;
  state.text = WindowText(window);
  state.visible = IsWindowVisible(window) != FALSE;
  state.enabled = IsWindowEnabled(window) != FALSE;
  if (SameClass(window, "Button")) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &result);
    state.checked = result == BST_CHECKED;
  }
  state.bounds = BoundsIn(form_, window);
  return state;
}

void MainWindow::Click(const std::string& name) const {
  HWND window = Control(name);
  if (!window) throw std::runtime_error("no window for " + name);
  PostMessageA(window, BM_CLICK, 0, 0);
}

// GetFocus sees only the calling thread's windows; GetGUIThreadInfo can ask about the thread of
// another process, and needs cbSize set beforehand.
HWND MainWindow::Focus() const {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(form_, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

void MainWindow::PressKey(WORD virtualKey, WORD modifier) const {
  // Keys go to the foreground window's focus; until the window is active
  // they would reach nobody, as a user's would.
  SetForegroundWindow(form_);
  WaitUntil([&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetForegroundWindow() == form_ && GetGUIThreadInfo(GetWindowThreadProcessId(form_, nullptr), &info) &&
           info.hwndActive == form_ && info.hwndFocus != nullptr;
  });
  std::vector<INPUT> keys;
  const auto key = [&](WORD vk, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.dwFlags = flags;
    keys.push_back(input);
  };
  // The modifier goes down first and up last, so it is held around the key: with VK_MENU there are
  // four events, without a modifier two.
  if (modifier) key(modifier, 0);
  key(virtualKey, 0);
  key(virtualKey, KEYEVENTF_KEYUP);
  if (modifier) key(modifier, KEYEVENTF_KEYUP);
  // One call for all events, so that no other input can slip in between the modifier and the key.
  SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
}

bool MainWindow::ShowsColour(const std::string& name, COLORREF rgb) const {
  HWND window = Control(name);
  if (!window || !IsWindowVisible(window)) return false;
  RECT client{};
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  HDC screen = GetDC(nullptr);
  bool found = false;
  // Reads the screen itself, so what covers the control is seen instead of it. The search stops at
  // the first exact match, and a shade that is only close does not count.
  for (LONG y = client.top; y < client.bottom && !found; ++y)
    for (LONG x = client.left; x < client.right && !found; ++x)
      found = GetPixel(screen, origin.x + x, origin.y + y) == rgb;
  ReleaseDC(nullptr, screen);
  return found;
}

COLORREF MainWindow::PixelAt(int x, int y) const {
  POINT point{x, y};
  ClientToScreen(form_, &point);
  HDC screen = GetDC(nullptr);
  const COLORREF colour = GetPixel(screen, point.x, point.y);
  ReleaseDC(nullptr, screen);
  return colour;
}

Bounds MainWindow::ClientSize() const {
  RECT r{};
  GetClientRect(form_, &r);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

}  // namespace quillmend::e2e
