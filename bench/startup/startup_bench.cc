// startup_bench [ROUNDS]: starts Quillmend.exe (on a sandbox installation) and
// the minimal window program alternately, ROUNDS times each, and prints the
// median time from CreateProcess until each one's window is visible, and
// their ratio.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win32/scoped_handle.h"
#include "platform/win32/windows_api.h"
#include "tests/e2e/sandbox.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Program {
  const char* label;
  std::string exe;
  const char* caption;
  std::vector<double> milliseconds;
};

struct Search {
  DWORD process;
  const char* caption;
  HWND found;
};

BOOL CALLBACK MatchVisible(HWND window, LPARAM param) {
  auto& search = *reinterpret_cast<Search*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char text[64] = "";
  GetWindowTextA(window, text, sizeof text);
  if (process == search.process && std::string(text) == search.caption && IsWindowVisible(window)) {
    search.found = window;
    return FALSE;
  }
  return TRUE;
}

std::string Beside(const std::string& relative) {
  char self[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::string path(self);
  path = path.substr(0, path.find_last_of('\\') + 1) + relative;
  char full[MAX_PATH] = "";
  GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  return full;
}

// One start: the time until the window is visible; the program is closed again.
double TimeOneStart(const Program& program) {
  std::string commandLine = "\"" + program.exe + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const auto started = Clock::now();
  if (!CreateProcessA(program.exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    throw std::runtime_error("cannot start " + program.exe);
  }
  const quillmend::win32::ScopedKernelHandle processHandle(process.hProcess), thread(process.hThread);
  Search search{process.dwProcessId, program.caption, nullptr};
  const auto giveUp = started + std::chrono::seconds(30);
  while (!search.found && Clock::now() < giveUp) {
    EnumWindows(MatchVisible, reinterpret_cast<LPARAM>(&search));
    if (!search.found) Sleep(1);
  }
  const auto shown = Clock::now();
  if (search.found) PostMessageA(search.found, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
  if (!search.found) throw std::runtime_error(program.exe + " showed no window");
  return std::chrono::duration<double, std::milli>(shown - started).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillmend::e2e;
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const Installation installation{"C:\\quillmend-bench", SystemDirectory()};
  int status = 0;
  try {
    RemoveSandbox(installation);
    WriteSandbox(installation, Sandbox(false));
    SetRootDirValue(installation.rootDir);
    Program programs[] = {
        {"Quillmend.exe", Beside("..\\..\\app\\Quillmend.exe"), "Quillmend", {}},
        {"minimal window", Beside("minimal_window.exe"), "Minimal window", {}},
    };
    // One unmeasured start each, so that both find Wine's files in the cache.
    for (Program& program : programs) TimeOneStart(program);
    for (int round = 0; round < rounds; ++round)
      for (Program& program : programs) program.milliseconds.push_back(TimeOneStart(program));
    for (const Program& program : programs) {
      const auto [low, high] = std::minmax_element(program.milliseconds.begin(), program.milliseconds.end());
      std::printf("%-15s median %7.1f ms  (min %7.1f, max %7.1f, %d starts)\n", program.label,
                  Median(program.milliseconds), *low, *high, rounds);
    }
    std::printf("ratio Quillmend / minimal: %.2f (target at most 1.30)\n",
                Median(programs[0].milliseconds) / Median(programs[1].milliseconds));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "startup_bench: %s\n", error.what());
    status = 1;
  }
  try {
    DeleteRootDirValue();
  } catch (const std::exception&) {
  }
  RemoveSandbox(installation);
  return status;
}
