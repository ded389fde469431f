// startup_bench [ROUNDS]: how long Quillmend.exe (on a sandbox installation)
// takes from CreateProcess until its window is painted and the program waits
// for input, against two bare Win32 programs that show one window each: a
// plain one, and a styled one that carries Quillmend's manifest and
// initialises the common controls. Each round starts all three, one after the
// other, in the next of the six orders, so that none is favoured by its place;
// the medians' ratios are judged against their targets. Run it under Wine
// with a display, e.g. in scripts/test's prefix:
//   wine build/win32/bench/startup/startup_bench.exe 30

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win32/scoped_handle.h"
#include "platform/win32/windows_api.h"
#include "tests/e2e/sandbox.h"
#include "tests/support/this_program.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Program {
  const char* label;
  std::string exe;
  std::vector<double> milliseconds;
};

enum ProgramIndex : std::size_t { kQuillmend, kStyledBare, kPlainBare, kProgramCount };

struct Target {
  const char* label;
  ProgramIndex measured, yardstick;
  double atMost;
};

constexpr Target kTargets[] = {
    {"Quillmend / styled bare window", kQuillmend, kStyledBare, 1.10},
    {"Quillmend / plain bare window", kQuillmend, kPlainBare, 1.20},
};

struct Search {
  DWORD process;
  HWND found;
};

BOOL CALLBACK MatchVisible(HWND window, LPARAM param) {
  auto& search = *reinterpret_cast<Search*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != search.process || !IsWindowVisible(window)) return TRUE;
  search.found = window;
  return FALSE;
}

BOOL CALLBACK MarkUnpainted(HWND window, LPARAM param) {
  if (IsWindowVisible(window) && GetUpdateRect(window, nullptr, FALSE)) *reinterpret_cast<bool*>(param) = false;
  return TRUE;
}

// Visible, and neither it nor any of its children waits for WM_PAINT.
bool Painted(HWND window) {
  if (GetUpdateRect(window, nullptr, FALSE)) return false;
  bool painted = true;
  EnumChildWindows(window, MarkUnpainted, reinterpret_cast<LPARAM>(&painted));
  return painted;
}

// One start: the time until the process has waited for input once and its
// window is visible and painted. The program is closed again; the next start
// begins only after it has ended.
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
  const auto giveUp = started + std::chrono::seconds(30);
  Search search{process.dwProcessId, nullptr};
  bool ready = false;
  while (!ready && Clock::now() < giveUp) {
    // Idle once stays idle: later rounds return at once and only the window is looked at again.
    if (WaitForInputIdle(process.hProcess, 30000) != 0) break;
    search.found = nullptr;
    EnumWindows(MatchVisible, reinterpret_cast<LPARAM>(&search));
    ready = search.found && Painted(search.found);
    if (!ready) Sleep(1);
  }
  const auto done = Clock::now();
  if (search.found) PostMessageA(search.found, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
  if (!ready) throw std::runtime_error(program.exe + " was not painted and idle in time");
  return std::chrono::duration<double, std::milli>(done - started).count();
}

// The value below which the given fraction of the sorted values lies.
double Quantile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const double at = fraction * static_cast<double>(values.size() - 1);
  const std::size_t below = static_cast<std::size_t>(at);
  const std::size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

double Median(const std::vector<double>& values) { return Quantile(values, 0.5); }

// Each round's own ratio, to show how much one round's figure can stray.
std::vector<double> RoundRatios(const Program& measured, const Program& yardstick) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < measured.milliseconds.size(); ++i)
    ratios.push_back(measured.milliseconds[i] / yardstick.milliseconds[i]);
  return ratios;
}

// True when every target is met.
bool Report(const std::array<Program, kProgramCount>& programs, int rounds) {
  std::printf("until painted and idle, %d starts each in alternating order (median, quartiles, min to max):\n", rounds);
  for (const Program& program : programs) {
    const std::vector<double>& ms = program.milliseconds;
    std::printf("  %-20s %7.1f ms  (%7.1f to %7.1f; %7.1f to %7.1f)\n", program.label, Median(ms), Quantile(ms, 0.25),
                Quantile(ms, 0.75), Quantile(ms, 0), Quantile(ms, 1));
  }
  bool met = true;
  for (const Target& target : kTargets) {
    const Program& measured = programs[target.measured];
    const Program& yardstick = programs[target.yardstick];
    const double ratio = Median(measured.milliseconds) / Median(yardstick.milliseconds);
    const std::vector<double> perRound = RoundRatios(measured, yardstick);
    const bool ok = ratio <= target.atMost;
    met = met && ok;
    std::printf("  %-32s %.3f (target <= %.2f): %s; single rounds' ratios %.3f to %.3f (quartiles)\n", target.label,
                ratio, target.atMost, ok ? "met" : "MISSED", Quantile(perRound, 0.25), Quantile(perRound, 0.75));
  }
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillmend::e2e;
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 24;
  const Installation installation{"C:\\quillmend-bench", SystemDirectory()};
  int status = 0;
  try {
    RemoveSandbox(installation);
    WriteSandbox(installation, Sandbox(false));
    SetRootDirValue(installation.rootDir);
    std::array<Program, kProgramCount> programs{{
        {"Quillmend.exe", quillmend::testing::BesideThisProgram("..\\..\\app\\Quillmend.exe"), {}},
        {"styled bare window", quillmend::testing::BesideThisProgram("styled_bare_window.exe"), {}},
        {"plain bare window", quillmend::testing::BesideThisProgram("plain_bare_window.exe"), {}},
    }};
    // One unmeasured start each, so that all find Wine's files in the cache.
    for (Program& program : programs) TimeOneStart(program);
    std::array<std::size_t, kProgramCount> order;
    std::iota(order.begin(), order.end(), 0);
    for (int round = 0; round < rounds; ++round) {
      for (std::size_t index : order) programs[index].milliseconds.push_back(TimeOneStart(programs[index]));
      std::next_permutation(order.begin(), order.end());
    }
    if (!Report(programs, rounds)) status = 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "startup_bench: %s\n", error.what());
    status = 2;
  }
  try {
    DeleteRootDirValue();
  } catch (const std::exception&) {
  }
  RemoveSandbox(installation);
  return status;
}
