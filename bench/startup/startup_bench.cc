// startup_bench [ROUNDS]: how long Quillmend.exe (on a sandbox installation)
// takes from CreateProcess until its window is painted and the program waits
// for input, against two bare Win32 programs that show one window each: a
// plain one, and a styled one that carries Quillmend's manifest and
// initialises the common controls. Each round starts all three, one after the
// other, in the next of the six orders, so that none is favoured by its place,
// and the medians' ratios are reported. It judges none of them:
// docs/performance.md promises no start-up figure. It writes a sandbox
// installation and the registry value RootDir, so it runs only in a Wine
// prefix without an installation of RAD Studio 2007 (usage below).

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/real_installation.h"
#include "bench/support/rounds.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/scoped_hkey.h"
#include "platform/win32/windows_api.h"
#include "tests/e2e/sandbox.h"
#include "tests/support/this_program.h"

namespace {

using quillmend::bench::Median;
using quillmend::bench::Quantile;
using Clock = std::chrono::steady_clock;

// The exit statuses, as the engine's benchmark has them too (it also has 1,
// for a promise not kept, which this one makes none of).
enum ExitStatus : int { kMeasured = 0, kUsageError = 2, kCannotMeasure = 3 };

constexpr int kDefaultRounds = 24;
constexpr int kMostRounds = 10000;

const char kUsage[] =
    "Usage: startup_bench [ROUNDS]\n"
    "\n"
    "Times Quillmend.exe from its start until its window is painted and waits for\n"
    "input, against a plain and a styled bare Win32 window (the styled one with\n"
    "Quillmend's manifest), ROUNDS starts of each (default 24), and reports the\n"
    "ratios of the medians; it judges none (docs/performance.md promises no\n"
    "start-up figure).\n"
    "\n"
    "Run it under Wine with a display, in a Wine prefix without a RAD Studio 2007\n"
    "installation: it writes a sandbox installation to C:\\quillmend-bench and the\n"
    "registry value RootDir, and removes both at the end, so in a prefix that holds\n"
    "an installation (vcl100.bpl in the system folder, or a RootDir value) it\n"
    "refuses. The tests' prefix will do:\n"
    "  WINEPREFIX=$PWD/build/win32/wineprefix wine build/win32/bench/startup/startup_bench.exe\n"
    "\n"
    "  --help    show this text\n"
    "\n"
    "Exit status: 0 measured, 2 a wrong argument, 3 it could not measure.\n";

struct Program {
  const char* label;
  std::string exe;
  std::vector<double> milliseconds;
};

enum ProgramIndex : std::size_t { kQuillmend, kStyledBare, kPlainBare, kProgramCount };

struct Ratio {
  const char* label;
  ProgramIndex measured, yardstick;
};

constexpr Ratio kRatios[] = {
    {"Quillmend / styled bare window", kQuillmend, kStyledBare},
    {"Quillmend / plain bare window", kQuillmend, kPlainBare},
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

// Each round's own ratio, to show how much one round's figure can stray.
std::vector<double> RoundRatios(const Program& measured, const Program& yardstick) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < measured.milliseconds.size(); ++i)
    ratios.push_back(measured.milliseconds[i] / yardstick.milliseconds[i]);
  return ratios;
}

void Report(const std::array<Program, kProgramCount>& programs, int rounds) {
  std::printf(
      "\nUntil painted and idle, %d starts each in alternating order. Per program: the median start,\n"
      "the quartiles (half the starts lie between them), and the fastest to the slowest start:\n",
      rounds);
  for (const Program& program : programs) {
    const std::vector<double>& ms = program.milliseconds;
    std::printf("  %-20s %7.1f ms  (%7.1f to %7.1f; %7.1f to %7.1f)\n", program.label, Median(ms), Quantile(ms, 0.25),
                Quantile(ms, 0.75), Quantile(ms, 0), Quantile(ms, 1));
  }
  std::printf(
      "Per ratio: that of the two medians, and the quartiles of the single rounds' ratios (how far one\n"
      "round's figure can stray):\n");
  for (const Ratio& r : kRatios) {
    const Program& measured = programs[r.measured];
    const Program& yardstick = programs[r.yardstick];
    const double ratio = Median(measured.milliseconds) / Median(yardstick.milliseconds);
    const std::vector<double> perRound = RoundRatios(measured, yardstick);
    std::printf("  %-32s %.3f; single rounds' ratios %.3f to %.3f (quartiles)\n", r.label, ratio,
                Quantile(perRound, 0.25), Quantile(perRound, 0.75));
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillmend::e2e;
  std::optional<int> asked;
  try {
    asked = quillmend::bench::RoundsFromCommandLine(argc, argv, kDefaultRounds, kMostRounds);
  } catch (const std::invalid_argument& error) {
    std::fprintf(stderr, "startup_bench: %s\n%s", error.what(), kUsage);
    return kUsageError;
  }
  if (!asked) {
    std::fputs(kUsage, stdout);
    return kMeasured;
  }
  const int rounds = *asked;

  std::printf(
      "Start-up of Quillmend.exe until its window is painted and waits for input, against a plain and a\n"
      "styled bare window: %d rounds of three starts.\n",
      rounds);
  std::fflush(stdout);
  Installation installation;
  try {
    installation = {"C:\\quillmend-bench", SystemDirectory()};
    quillmend::bench::RefuseARealInstallation(installation, "startup_bench");
  } catch (const std::exception& error) {
    // Nothing written yet, so nothing to remove: a refused prefix stays as it was.
    std::fprintf(stderr, "startup_bench: %s\n", error.what());
    return kCannotMeasure;
  }
  int status = kMeasured;
  bool rootDirSet = false;
  try {
    RemoveSandbox(installation);
    WriteSandbox(installation, Sandbox(false));
    SetRootDirValue(installation.rootDir);
    rootDirSet = true;
    std::array<Program, kProgramCount> programs{{
        {"Quillmend.exe", quillmend::testing::BesideThisProgram("..\\..\\app\\Quillmend.exe"), {}},
        {"styled bare window", quillmend::testing::BesideThisProgram("styled_bare_window.exe"), {}},
        {"plain bare window", quillmend::testing::BesideThisProgram("plain_bare_window.exe"), {}},
    }};
    // One unmeasured start each, so that all find Wine's files in the cache;
    // it also gives the time the whole run will take.
    const auto warmUp = Clock::now();
    for (Program& program : programs) TimeOneStart(program);
    const double roundSeconds = std::chrono::duration<double>(Clock::now() - warmUp).count();
    std::printf("A round takes about %.0f s (closing each window included): about %.0f s in all.\n", roundSeconds,
                roundSeconds * rounds);
    std::fflush(stdout);
    std::array<std::size_t, kProgramCount> order;
    std::iota(order.begin(), order.end(), 0);
    for (int round = 0; round < rounds; ++round) {
      for (std::size_t index : order) programs[index].milliseconds.push_back(TimeOneStart(programs[index]));
      std::next_permutation(order.begin(), order.end());
      std::printf("  round %d/%d:", round + 1, rounds);
      for (const Program& program : programs) std::printf("  %s %.1f ms", program.label, program.milliseconds.back());
      std::printf("\n");
      std::fflush(stdout);
    }
    Report(programs, rounds);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "startup_bench: %s\n", error.what());
    status = kCannotMeasure;
  }
  if (rootDirSet) {
    try {
      DeleteRootDirValue();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "startup_bench: %s\n", error.what());
    }
  }
  RemoveSandbox(installation);
  return status;
}
