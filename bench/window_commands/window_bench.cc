// window_bench [ROUNDS]: how long the window's Patch and Uninstall take, from
// the click on the button until the DefaultHandler patch's status label shows
// the outcome, against the same file operations in plain Win32 calls made by
// this program itself (no process to start on either side: the window is
// started once). The installation is a sandbox with the sibling files of an
// installed one in its library folders; vcl100.bpl lies in the prefix's own
// system folder among its hundreds of files. The workaround's box is unticked
// first, so that both sides do the DefaultHandler patch alone. Each round
// patches and uninstalls once with each, the one or the other first by turns;
// the ratios of the medians are judged against the goal: at most 1.10 times
// the plain operations' time.

#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/plain_operations.h"
#include "bench/support/real_installation.h"
#include "bench/support/rounds.h"
#include "platform/win32/windows_api.h"
#include "tests/e2e/app_driver.h"
#include "tests/e2e/sandbox.h"
#include "tests/support/this_program.h"

namespace {

using quillmend::bench::Median;
using quillmend::bench::Quantile;
using Clock = std::chrono::steady_clock;

enum ExitStatus : int { kAllMet = 0, kTargetMissed = 1, kUsageError = 2, kCannotMeasure = 3 };

constexpr int kDefaultRounds = 31;
constexpr int kMostRounds = 1000;
constexpr double kGoal = 1.10;

const char kUsage[] =
    "Usage: window_bench [ROUNDS]\n"
    "\n"
    "Times the window's Patch and Uninstall of the DefaultHandler patch (the\n"
    "workaround's box unticked), from the click on the button until the status\n"
    "label shows \"Patch applied\" or \"Patch removed\", against the same file\n"
    "operations in plain Win32 calls made by this program: for Patch, each target\n"
    "read whole, the new file written, flushed and closed, two renames; for\n"
    "Uninstall, each target read whole and its backup once, two renames and the\n"
    "parked file deleted. Quillmend.exe is started once, on a sandbox installation\n"
    "whose library folders hold the sibling files of an installed one (1,000 in\n"
    "lib, 300 in lib\\Debug, 150 in lib\\release) and vcl100.bpl in the prefix's\n"
    "system folder. Each of ROUNDS rounds (default 31) patches and uninstalls once\n"
    "with each, the one or the other first by turns, and checks the files after\n"
    "every command. The ratio of the medians is judged for each command against\n"
    "the goal: at most 1.10 times the plain operations' time. An Uninstall with\n"
    "nothing to do, clicked ROUNDS times at the end, is reported beside them.\n"
    "\n"
    "Run it under Wine with a display, in a Wine prefix without a RAD Studio 2007\n"
    "installation: it writes a sandbox installation to C:\\quillmend-window-bench,\n"
    "vcl100.bpl to the system folder and the registry value RootDir, and removes\n"
    "them at the end, so in a prefix that holds an installation it refuses:\n"
    "  WINEPREFIX=$PWD/build/win32/wineprefix wine build/win32/bench/window_commands/window_bench.exe\n"
    "A round takes about half a second.\n"
    "\n"
    "  --help    show this text\n"
    "\n"
    "Exit status: 0 both ratios within the goal, 1 one is not, 2 a wrong\n"
    "argument, 3 it could not measure.\n";

// clang-format off
struct Siblings {
  const char* folder;   // below RootDir
  const char* pattern;  // the name, from a number
  int count;
};
constexpr Siblings kSiblings[] = {
    {"\\lib",          "Unit%04d.dcu",    1000},
    {"\\lib\\Debug",   "Unit%04d.dcu",    300},
    {"\\lib\\release", "package%03d.lib", 150},
};
// clang-format on

struct Target {
  std::string name;
  unsigned long jumpByteAt;
};

bool Exists(const std::string& name) { return GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Each file is named in `written` as soon as it is there, for the removal.
void WriteSiblings(const quillmend::e2e::Installation& installation, std::vector<std::string>& written) {
  for (const Siblings& siblings : kSiblings) {
    for (int i = 0; i < siblings.count; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, siblings.pattern, i);
      const std::string full = installation.rootDir + siblings.folder + "\\" + name;
      const HANDLE file =
          CreateFileA(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot write " + full);
      written.push_back(full);
      const std::string content(64, static_cast<char>(i));
      DWORD put = 0;
      const BOOL wrote = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &put, nullptr);
      CloseHandle(file);
      if (!wrote) throw std::runtime_error("cannot write " + full);
    }
  }
}

// After a Patch each target has its backup beside it, after an Uninstall none.
void CheckState(const std::vector<Target>& targets, bool patched, const char* after) {
  for (const Target& target : targets)
    if (Exists(target.name + ".org") != patched)
      throw std::runtime_error(std::string("after ") + after + ", " + target.name + " is not " +
                               (patched ? "patched" : "unpatched"));
}

// A click on the button until the label shows `outcome`.
double TimeClick(const quillmend::e2e::MainWindow& window, const char* button, const std::string& outcome) {
  const auto started = Clock::now();
  window.Click(button);
  // Reading the label waits until the window has handled the click: the
  // command runs inside the click handler, with no message in between.
  while (window.Read("lblDefaultHandlerPatchStatus").text != outcome) {
    if (Clock::now() - started > std::chrono::seconds(60))
      throw std::runtime_error(std::string(button) + " did not show \"" + outcome + "\" within a minute");
    std::this_thread::yield();
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

double TimePlain(const std::vector<Target>& targets, bool patch) {
  const auto started = Clock::now();
  for (const Target& target : targets) {
    if (patch) {
      quillmend::bench::Patch(target.name, target.jumpByteAt);
    } else {
      quillmend::bench::Uninstall(target.name);
    }
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

struct Series {
  const char* label;
  std::vector<double> milliseconds;
};

bool Report(const Series (&series)[4], int rounds) {
  std::printf(
      "\nClick to label (the window) and the plain operations, %d runs each. Per command: the median, the\n"
      "quartiles (half the runs lie between them), and the fastest to the slowest run:\n",
      rounds);
  for (const Series& s : series) {
    const std::vector<double>& ms = s.milliseconds;
    std::printf("  %-26s %7.1f ms  (%7.1f to %7.1f; %7.1f to %7.1f)\n", s.label, Median(ms), Quantile(ms, 0.25),
                Quantile(ms, 0.75), Quantile(ms, 0), Quantile(ms, 1));
  }
  std::printf(
      "Per command: the window's median over the plain operations', the goal, and the median and quartiles\n"
      "of the single rounds' ratios:\n");
  bool met = true;
  for (int command = 0; command < 2; ++command) {
    const Series& measured = series[command];
    const Series& yardstick = series[command + 2];
    const double ratio = Median(measured.milliseconds) / Median(yardstick.milliseconds);
    std::vector<double> perRound;
    for (std::size_t i = 0; i < measured.milliseconds.size(); ++i)
      perRound.push_back(measured.milliseconds[i] / yardstick.milliseconds[i]);
    const bool ok = ratio <= kGoal;
    met = met && ok;
    std::printf("  %-10s %.3f (goal <= %.2f): %-7s single rounds' ratios %.3f (%.3f to %.3f)\n",
                command == 0 ? "Patch" : "Uninstall", ratio, kGoal, ok ? "met" : "MISSED", Median(perRound),
                Quantile(perRound, 0.25), Quantile(perRound, 0.75));
  }
  std::printf(met ? "Both goals met.\n" : "A goal was MISSED.\n");
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillmend::e2e;
  std::optional<int> asked;
  try {
    asked = quillmend::bench::RoundsFromCommandLine(argc, argv, kDefaultRounds, kMostRounds);
  } catch (const std::invalid_argument& error) {
    std::fprintf(stderr, "window_bench: %s\n%s", error.what(), kUsage);
    return kUsageError;
  }
  if (!asked) {
    std::fputs(kUsage, stdout);
    return kAllMet;
  }
  const int rounds = *asked;

  std::printf("The window's Patch and Uninstall against the plain file operations: %d rounds of four.\n", rounds);
  std::fflush(stdout);
  Installation installation;
  try {
    installation = {"C:\\quillmend-window-bench", SystemDirectory()};
    quillmend::bench::RefuseARealInstallation(installation, "window_bench");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "window_bench: %s\n", error.what());
    return kCannotMeasure;
  }
  int status = kAllMet;
  bool rootDirSet = false;
  std::vector<std::string> siblings;
  try {
    RemoveSandbox(installation);
    const std::vector<SandboxFile> files = Sandbox(false);
    WriteSandbox(installation, files);
    SetRootDirValue(installation.rootDir);
    rootDirSet = true;
    WriteSiblings(installation, siblings);
    std::vector<Target> targets;
    for (std::size_t row = kReleaseControls; row <= kDebugVclLib; ++row)
      targets.push_back({FullName(installation, files[row]), static_cast<unsigned long>(files[row].jumpByteAt)});

    AppProcess app(quillmend::testing::BesideThisProgram("..\\..\\app\\Quillmend.exe"));
    const HWND form = app.WaitForMainWindow();
    if (!form) throw std::runtime_error("Quillmend.exe showed no window: " + app.State());
    const MainWindow window(form);
    window.Click("chkSystemPasPatch");
    if (!WaitUntil([&] { return !window.Read("chkSystemPasPatch").checked; }))
      throw std::runtime_error("the workaround's box stays ticked");

    Series series[4] = {
        {"Quillmend.exe Patch", {}}, {"Quillmend.exe Uninstall", {}}, {"plain Patch", {}}, {"plain Uninstall", {}}};
    const auto windowPair = [&](bool measured) {
      const double patch = TimeClick(window, "btnPatch", "Patch applied");
      CheckState(targets, true, "the window's Patch");
      const double uninstall = TimeClick(window, "btnUninstall", "Patch removed");
      CheckState(targets, false, "the window's Uninstall");
      if (measured) {
        series[0].milliseconds.push_back(patch);
        series[1].milliseconds.push_back(uninstall);
      }
    };
    const auto plainPair = [&](bool measured) {
      const double patch = TimePlain(targets, true);
      CheckState(targets, true, "the plain Patch");
      const double uninstall = TimePlain(targets, false);
      CheckState(targets, false, "the plain Uninstall");
      if (measured) {
        series[2].milliseconds.push_back(patch);
        series[3].milliseconds.push_back(uninstall);
      }
    };
    // One unmeasured pair each, so that all find their files in the cache.
    windowPair(false);
    plainPair(false);
    for (int round = 0; round < rounds; ++round) {
      if (round % 2 == 0) {
        windowPair(true);
        plainPair(true);
      } else {
        plainPair(true);
        windowPair(true);
      }
      std::printf("  round %d/%d (ms): %.1f %.1f %.1f %.1f\n", round + 1, rounds, series[0].milliseconds.back(),
                  series[1].milliseconds.back(), series[2].milliseconds.back(), series[3].milliseconds.back());
      std::fflush(stdout);
    }
    // What a click costs the window besides the files: an Uninstall with
    // nothing to put back hides both labels and shows one, after one look-up
    // per target.
    std::vector<double> nothingToDo;
    for (int round = 0; round < rounds; ++round)
      nothingToDo.push_back(TimeClick(window, "btnUninstall", "Nothing to do"));
    PostMessageA(form, WM_CLOSE, 0, 0);
    if (!app.WaitForExit()) app.Kill();
    if (!Report(series, rounds)) status = kTargetMissed;
    std::printf("Reported: an Uninstall with nothing to do, click to label, %.1f ms (median of %d; %.1f to %.1f)\n",
                Median(nothingToDo), rounds, Quantile(nothingToDo, 0.25), Quantile(nothingToDo, 0.75));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "window_bench: %s\n", error.what());
    status = kCannotMeasure;
  }
  for (const std::string& sibling : siblings) DeleteFileA(sibling.c_str());
  try {
    RemoveSandbox(installation);
    if (rootDirSet) DeleteRootDirValue();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "window_bench: %s\n", error.what());
    status = kCannotMeasure;
  }
  return status;
}
