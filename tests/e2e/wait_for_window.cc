// wait_for_window: waits until a running program shows what a user sees of it
// first, its main window or a message box in its place, and says which.
//
//   wait_for_window PROGRAM.exe SECONDS
//
// Prints one line and exits with
//   0  "window": a visible top-level window of PROGRAM.exe
//   3  "message: TEXT": a visible message box of PROGRAM.exe, with its text
//   4  "ended after N s": the process PROGRAM.exe ran, and none runs any more
//   5  "no window nor message box of PROGRAM.exe within SECONDS s", or "no
//      process PROGRAM.exe within SECONDS s"
// The program may be started just before: until a process of that name has
// been seen, however long Wine takes to start it, only the limit ends the wait.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include "platform/win32/scoped_handle.h"
#include "platform/win32/windows_api.h"

#include <tlhelp32.h>  // after <windows.h>, which it needs

namespace {

using Clock = std::chrono::steady_clock;
std::set<DWORD> ProcessesNamed(const std::string& name) {
  std::set<DWORD> found;
  quillmend::win32::ScopedKernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return found;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot.Get(), &entry); more; more = Process32Next(snapshot.Get(), &entry)) {
    if (lstrcmpiA(entry.szExeFile, name.c_str()) == 0) found.insert(entry.th32ProcessID);
  }
  return found;
}

struct Shown {
  const std::set<DWORD>* processes;
  HWND window = nullptr;
  HWND messageBox = nullptr;
};

BOOL CALLBACK Look(HWND window, LPARAM param) {
  auto& shown = *reinterpret_cast<Shown*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (!shown.processes->count(process) || !IsWindowVisible(window)) return TRUE;
  char className[16] = "";
  GetClassNameA(window, className, sizeof className);
  if (std::string(className) == "#32770") {
    shown.messageBox = window;
  } else if (!shown.window) {
    shown.window = window;
  }
  return TRUE;
}

std::string TextOf(HWND window) {
  char text[4096] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: wait_for_window PROGRAM.exe SECONDS\n", stderr);
    return 2;
  }
  const std::string program = argv[1];
  const auto start = Clock::now();
  const auto limit = start + std::chrono::seconds(std::atoi(argv[2]));
  bool seen = false;
  while (Clock::now() < limit) {
    const std::set<DWORD> processes = ProcessesNamed(program);
    if (processes.empty() && seen) {
      const auto ran = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
      std::printf("ended after %.1f s\n", static_cast<double>(ran.count()) / 1000);
      return 4;
    }
    seen = seen || !processes.empty();
    Shown shown{&processes};
    EnumWindows(Look, reinterpret_cast<LPARAM>(&shown));
    if (shown.messageBox) {
      std::printf("message: %s\n", TextOf(GetDlgItem(shown.messageBox, 0xFFFF)).c_str());
      return 3;
    }
    if (shown.window) {
      std::puts("window");
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::printf(seen ? "no window nor message box of %s within %s s\n" : "no process %s within %s s\n", program.c_str(),
              argv[2]);
  return 5;
}
