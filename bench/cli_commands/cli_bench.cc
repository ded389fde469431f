// cli_bench [ROUNDS]: how long `quillmend-cli.exe patch`, `status` and
// `uninstall` take on an installation of realistic size, against
// plain_file_ops, a plain program doing only the same file operations in plain
// Win32 calls. Both are started as processes the same way, on the same
// generated installation, in one run: each round runs each command once with
// each program, the one or the other first by turns. The installation's
// folders hold the sibling files that installed libraries and a system folder
// have, since under Wine every look-up of a name that is not there reads its
// whole folder. The ratios of the medians are judged against the goal: at
// most 1.05 times the plain program's time. The start alone (--version) is
// reported beside them.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/rounds.h"
#include "fixes/default_handler_patch.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/windows_api.h"
#include "tests/support/signature_content.h"
#include "tests/support/this_program.h"

namespace {

using quillmend::bench::Median;
using quillmend::bench::Quantile;

using Clock = std::chrono::steady_clock;
using quillmend::testing::SignatureForm;
using quillmend::win32::ScopedKernelHandle;

// The exit statuses, as the other benchmarks have them.
enum ExitStatus : int { kAllMet = 0, kTargetMissed = 1, kUsageError = 2, kCannotMeasure = 3 };

constexpr int kDefaultRounds = 31;
constexpr int kMostRounds = 1000;
constexpr double kPromisedRatio = 1.05;

const char kUsage[] =
    "Usage: cli_bench [ROUNDS]\n"
    "\n"
    "Times quillmend-cli.exe patch, status and uninstall (the DefaultHandler patch,\n"
    "the installation given by --root and --system-dir) against plain_file_ops, a\n"
    "plain program doing only the same file operations in plain Win32 calls: for\n"
    "patch, each target read whole, the new file written, flushed and closed, two\n"
    "renames; for status and uninstall, each target read whole and its backup read\n"
    "once (the comparison that trusts the backup), for uninstall then two renames\n"
    "and the parked file deleted. Both run as processes on the same generated\n"
    "installation of realistic size, with a real signature in each target\n"
    "(Controls.dcu 0.5 MiB twice, vcl100.bpl 2 MiB, vcl.lib 15 MiB twice) and the\n"
    "sibling files of an installed one (about 1,000 in Lib, hundreds in the other\n"
    "library folders and in the system folder beside vcl100.bpl). Each of ROUNDS\n"
    "rounds (default 31) runs each command once with each program, the one or the\n"
    "other first by turns, and checks the files after every command. The ratio of\n"
    "the medians is judged for each command against the goal: at most 1.05 times\n"
    "the plain program's time. The start alone (quillmend-cli --version against a\n"
    "plain program writing one line) is reported, not judged.\n"
    "\n"
    "Run it under Wine, in any prefix, from the build (it finds both programs from\n"
    "its own folder):\n"
    "  wine build/win32/bench/cli_commands/cli_bench.exe\n"
    "It writes the installation, 34 MiB in about 2,400 files, to a new folder in\n"
    "the temporary folder and removes it at the end; it reads and writes no\n"
    "registry value. A round takes about a second on a quiet machine and two on\n"
    "a busy one, so the default run 30 to 60 s and a few more for the\n"
    "installation; after the first, unmeasured round it prints its own estimate.\n"
    "\n"
    "  --help    show this text\n"
    "\n"
    "Exit status: 0 every judged ratio within the goal, 1 one is not, 2 a wrong\n"
    "argument, 3 it could not measure.\n";

constexpr std::size_t kMiB = 1 << 20;
// The sizes of the rows of DefaultHandlerTargets, in its order.
constexpr std::size_t kTargetSizes[] = {kMiB / 2, kMiB / 2, 2 * kMiB, 15 * kMiB, 15 * kMiB};
static_assert(std::size(kTargetSizes) == quillmend::DefaultHandlerTargets.size());

// The files the tool may leave under transient names beside a target.
constexpr const char* kTransientSuffixes[] = {".patch.tmp", ".restorefile", ".delete_temporary.tmp"};

// The files an installed RAD Studio 2007 and a system folder hold beside the
// targets, a few bytes each: the look-ups, not the bytes, are what they cost.
struct Siblings {
  bool inSystemDir;
  const char* folder;   // below RootDir or the system folder
  const char* pattern;  // the name, from a number
  int count;
};
// clang-format off
constexpr Siblings kSiblings[] = {
    {false, "\\lib",                   "Unit%04d.dcu",    1000},
    {false, "\\lib\\Debug",            "Unit%04d.dcu",    300},
    {false, "\\lib\\release",          "package%03d.lib", 150},
    {false, "\\bin",                   "tool%03d.dll",    100},
    {false, "\\source\\Win32\\rtl\\sys", "Sys%02d.pas",     20},  // no System.pas: the workaround's case
    {true,  "",                        "library%03d.dll", 800},
};
// clang-format on
// The release and the debug System.dcu, which the workaround's probe looks at.
constexpr const char* kSystemUnits[] = {"\\lib\\System.dcu", "\\lib\\Debug\\System.dcu"};

struct Installation {
  std::string folder, rootDir, systemDir;
  std::vector<std::string> targets;     // full names, in the table's order
  std::vector<std::size_t> jumpByteAt;  // each target's jump byte
  std::vector<std::string> others;      // every other file written
  std::vector<std::string> folders;     // every folder made, in the order made
};

bool Exists(const std::string& name) { return GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES; }

void MakeFolders(const std::string& path, Installation& installation) {
  for (std::size_t at = path.find('\\', 3);; at = path.find('\\', at + 1)) {
    const std::string prefix = path.substr(0, at);
    if (CreateDirectoryA(prefix.c_str(), nullptr)) {
      installation.folders.push_back(prefix);
    } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
      throw std::runtime_error("cannot make the folder " + prefix);
    }
    if (at == std::string::npos) return;
  }
}

void WriteWhole(const std::string& name, const std::string& content) {
  const ScopedKernelHandle file(
      CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD put = 0;
  if (!file || !WriteFile(file.Get(), content.data(), static_cast<DWORD>(content.size()), &put, nullptr) ||
      put != content.size())
    throw std::runtime_error("cannot write " + name);
}

void WriteOther(const std::string& name, const std::string& content, Installation& installation) {
  WriteWhole(name, content);
  installation.others.push_back(name);
}

// A new folder in the temporary folder, with the five targets unpatched among
// their siblings. The folder is named in `installation` only once it is the
// run's own, so that whatever is written is removed again, and nothing else.
void MakeInstallation(Installation& installation) {
  char temp[MAX_PATH];
  const DWORD length = GetTempPathA(MAX_PATH, temp);
  if (length == 0 || length >= MAX_PATH) throw std::runtime_error("no temporary folder");
  const std::string folder = std::string(temp, length) + "quillmend-cli-bench." + std::to_string(GetCurrentProcessId());
  if (!CreateDirectoryA(folder.c_str(), nullptr)) throw std::runtime_error("cannot make the new folder " + folder);
  installation.folder = folder;
  installation.rootDir = installation.folder + "\\RAD Studio\\5.0";
  installation.systemDir = installation.folder + "\\system32";
  std::size_t row = 0;
  for (const quillmend::DefaultHandlerTarget& target : quillmend::DefaultHandlerTargets) {
    const bool inSystemDir = target.baseDir == &quillmend::TInstallDirs::SystemDir;
    const std::string name = (inSystemDir ? installation.systemDir : installation.rootDir) + target.installPath;
    installation.targets.push_back(name);
    MakeFolders(name.substr(0, name.rfind('\\')), installation);
    // The two forms of the compiled method in turn, the signature halfway in.
    const SignatureForm form = row % 2 == 0 ? SignatureForm::kRegister : SignatureForm::kStackFrame;
    const std::size_t size = kTargetSizes[row], signatureAt = size / 2;
    WriteWhole(name, quillmend::testing::ContentWithSignature(size, signatureAt, form, '\x75',
                                                              static_cast<std::uint32_t>(row + 1)));
    installation.jumpByteAt.push_back(signatureAt + quillmend::testing::JumpByteOffset(form));
    ++row;
  }
  for (const char* unit : kSystemUnits)
    WriteOther(installation.rootDir + unit, quillmend::testing::CodeLikeFiller(4096), installation);
  for (const Siblings& siblings : kSiblings) {
    const std::string where = (siblings.inSystemDir ? installation.systemDir : installation.rootDir) + siblings.folder;
    MakeFolders(where, installation);
    for (int i = 0; i < siblings.count; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, siblings.pattern, i);
      WriteOther(where + "\\" + name, std::string(64, static_cast<char>(i)), installation);
    }
  }
}

// Everything the run wrote, also what a failed command left; no other files.
void RemoveInstallation(const Installation& installation) {
  for (const std::string& target : installation.targets) {
    DeleteFileA(target.c_str());
    DeleteFileA((target + ".org").c_str());
    for (const char* suffix : kTransientSuffixes) DeleteFileA((target + suffix).c_str());
  }
  for (const std::string& other : installation.others) DeleteFileA(other.c_str());
  DeleteFileA((installation.folder + "\\stderr.txt").c_str());
  // Deepest first; a folder that still holds something stays.
  for (auto folder = installation.folders.rbegin(); folder != installation.folders.rend(); ++folder)
    RemoveDirectoryA(folder->c_str());
  RemoveDirectoryA(installation.folder.c_str());
}

char ByteAt(const std::string& name, std::size_t offset) {
  const ScopedKernelHandle file(
      CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  char byte = 0;
  DWORD got = 0;
  if (!file || SetFilePointer(file.Get(), static_cast<LONG>(offset), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
      !ReadFile(file.Get(), &byte, 1, &got, nullptr) || got != 1)
    throw std::runtime_error("cannot read " + name);
  return byte;
}

// After a patch every target holds the patched jump beside its backup; after
// an uninstall the original again, without one; never a transient file.
void CheckState(const Installation& installation, bool patched, const std::string& after) {
  for (std::size_t i = 0; i < installation.targets.size(); ++i) {
    const std::string& target = installation.targets[i];
    const char expected = patched ? '\xEB' : '\x75';
    if (ByteAt(target, installation.jumpByteAt[i]) != expected || Exists(target + ".org") != patched)
      throw std::runtime_error("after " + after + ", " + target + " is not " + (patched ? "patched" : "unpatched"));
    for (const char* suffix : kTransientSuffixes)
      if (Exists(target + suffix)) throw std::runtime_error("after " + after + ", " + target + suffix + " is left");
  }
}

std::string ReadText(const std::string& name) {
  const ScopedKernelHandle file(CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  std::string text(4096, '\0');
  DWORD got = 0;
  if (!file || !ReadFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &got, nullptr)) return {};
  text.resize(got);
  return text;
}

// One command as its own process: the time from CreateProcess until it has
// ended. Its standard output goes to NUL, as both programs' does; its errors
// to a file, for the message when it fails.
double TimeOneRun(const std::string& exe, const std::string& arguments, const Installation& installation) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const ScopedKernelHandle null(CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            &inherit, OPEN_EXISTING, 0, nullptr));
  const std::string errorsName = installation.folder + "\\stderr.txt";
  const ScopedKernelHandle errors(CreateFileA(errorsName.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!null || !errors) throw std::runtime_error("cannot open NUL or " + errorsName);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null.Get();
  startup.hStdOutput = null.Get();
  startup.hStdError = errors.Get();
  std::string commandLine = "\"" + exe + "\" " + arguments;
  PROCESS_INFORMATION process{};
  const auto started = Clock::now();
  if (!CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
    throw std::runtime_error("cannot start " + exe);
  const ScopedKernelHandle processHandle(process.hProcess), thread(process.hThread);
  const DWORD waited = WaitForSingleObject(process.hProcess, 120000);
  const auto ended = Clock::now();
  DWORD exitCode = 0;
  if (waited != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
    throw std::runtime_error(commandLine + " did not end within two minutes");
  }
  if (!GetExitCodeProcess(process.hProcess, &exitCode) || exitCode != 0)
    throw std::runtime_error(commandLine + " exited with " + std::to_string(exitCode) + ": " + ReadText(errorsName));
  return std::chrono::duration<double, std::milli>(ended - started).count();
}

struct Command {
  const char* label;
  std::string exe, arguments;
  bool patched;  // the state it leaves, or finds and leaves alone
  std::vector<double> milliseconds;
};

// Each program's commands in the order a round runs them.
enum CommandIndex : std::size_t {
  kCliStart,
  kCliPatch,
  kCliStatus,
  kCliUninstall,
  kPlainStart,
  kPlainPatch,
  kPlainStatus,
  kPlainUninstall,
  kCommandCount
};

// The measured command and its yardstick, for each ratio; the judged ones
// against the goal.
struct Promise {
  const char* label;
  CommandIndex measured, yardstick;
  bool judged;
};
constexpr Promise kPromises[] = {
    {"start", kCliStart, kPlainStart, false},
    {"patch", kCliPatch, kPlainPatch, true},
    {"status", kCliStatus, kPlainStatus, true},
    {"uninstall", kCliUninstall, kPlainUninstall, true},
};

std::vector<Command> Commands(const Installation& installation) {
  const std::string cli = quillmend::testing::BesideThisProgram("..\\..\\cli\\quillmend-cli.exe");
  const std::string plain = quillmend::testing::BesideThisProgram("plain_file_ops.exe");
  const std::string dirs =
      " --fix=default-handler \"--root=" + installation.rootDir + "\" \"--system-dir=" + installation.systemDir + "\"";
  std::string patchTargets, targets;
  for (std::size_t i = 0; i < installation.targets.size(); ++i) {
    patchTargets += " \"" + installation.targets[i] + "\" " + std::to_string(installation.jumpByteAt[i]);
    targets += " \"" + installation.targets[i] + "\"";
  }
  // Status follows patch: it finds the patch applied, and exits 0 for it.
  return {
      {"quillmend-cli --version", cli, "--version", false, {}},
      {"quillmend-cli patch", cli, "patch" + dirs, true, {}},
      {"quillmend-cli status", cli, "status" + dirs, true, {}},
      {"quillmend-cli uninstall", cli, "uninstall" + dirs, false, {}},
      {"plain_file_ops version", plain, "version", false, {}},
      {"plain_file_ops patch", plain, "patch" + patchTargets, true, {}},
      {"plain_file_ops compare", plain, "compare" + targets, true, {}},
      {"plain_file_ops uninstall", plain, "uninstall" + targets, false, {}},
  };
}

double RunChecked(const Command& command, const Installation& installation) {
  const double milliseconds = TimeOneRun(command.exe, command.arguments, installation);
  CheckState(installation, command.patched, command.label);
  return milliseconds;
}

// True when every judged ratio is within the goal.
bool Report(const std::vector<Command>& commands, int rounds) {
  std::printf(
      "\nFrom the start of each process until it has ended, %d runs each. Per command: the median, the\n"
      "quartiles (half the runs lie between them), and the fastest to the slowest run:\n",
      rounds);
  for (const Command& command : commands) {
    const std::vector<double>& ms = command.milliseconds;
    std::printf("  %-25s %7.1f ms  (%7.1f to %7.1f; %7.1f to %7.1f)\n", command.label, Median(ms), Quantile(ms, 0.25),
                Quantile(ms, 0.75), Quantile(ms, 0), Quantile(ms, 1));
  }
  std::printf(
      "Per command: quillmend-cli's median over plain_file_ops's, the most it may be (the start is not\n"
      "judged), and the median and quartiles of the single rounds' ratios (how far one round's figure can\n"
      "stray):\n");
  bool met = true;
  for (const Promise& promise : kPromises) {
    const Command& measured = commands[promise.measured];
    const Command& yardstick = commands[promise.yardstick];
    const double ratio = Median(measured.milliseconds) / Median(yardstick.milliseconds);
    std::vector<double> perRound;
    for (std::size_t i = 0; i < measured.milliseconds.size(); ++i)
      perRound.push_back(measured.milliseconds[i] / yardstick.milliseconds[i]);
    const bool ok = !promise.judged || ratio <= kPromisedRatio;
    met = met && ok;
    char verdict[64];
    std::snprintf(verdict, sizeof verdict, promise.judged ? "(goal <= %.2f): %s" : "(reported)", kPromisedRatio,
                  ok ? "met" : "MISSED");
    std::printf("  %-10s %.3f %-23s single rounds' ratios %.3f (%.3f to %.3f)\n", promise.label, ratio, verdict,
                Median(perRound), Quantile(perRound, 0.25), Quantile(perRound, 0.75));
  }
  std::printf(met ? "Every goal met.\n" : "A goal was MISSED.\n");
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<int> asked;
  try {
    asked = quillmend::bench::RoundsFromCommandLine(argc, argv, kDefaultRounds, kMostRounds);
  } catch (const std::invalid_argument& error) {
    std::fprintf(stderr, "cli_bench: %s\n%s", error.what(), kUsage);
    return kUsageError;
  }
  if (!asked) {
    std::fputs(kUsage, stdout);
    return kAllMet;
  }
  const int rounds = *asked;

  std::printf(
      "quillmend-cli.exe patch, status and uninstall against a plain program doing the same file\n"
      "operations, on five targets of 34 MiB in all among their siblings: %d rounds of eight runs.\n",
      rounds);
  std::fflush(stdout);
  Installation installation;
  int status = kAllMet;
  try {
    MakeInstallation(installation);
    std::vector<Command> commands = Commands(installation);
    // One unmeasured run each, so that all find their files in the cache; it
    // also gives the time the whole run will take.
    const auto warmUp = Clock::now();
    for (const Command& command : commands) RunChecked(command, installation);
    const double roundSeconds = std::chrono::duration<double>(Clock::now() - warmUp).count();
    std::printf("A round takes about %.1f s (the checks of the files included): about %.0f s in all.\n", roundSeconds,
                roundSeconds * rounds);
    std::printf("Each round's line, in ms:");
    for (const Command& command : commands) std::printf(" %s;", command.label);
    std::printf("\n");
    std::fflush(stdout);
    for (int round = 0; round < rounds; ++round) {
      // The one program's commands first in one round, the other's in the next.
      const std::size_t first = round % 2 == 0 ? kCliStart : kPlainStart;
      for (std::size_t i = 0; i < kCommandCount; ++i) {
        Command& command = commands[(first + i) % kCommandCount];
        command.milliseconds.push_back(RunChecked(command, installation));
      }
      std::printf("  round %d/%d (ms):", round + 1, rounds);
      for (const Command& command : commands) std::printf(" %.1f", command.milliseconds.back());
      std::printf("\n");
      std::fflush(stdout);
    }
    if (!Report(commands, rounds)) status = kTargetMissed;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "cli_bench: %s\n", error.what());
    status = kCannotMeasure;
  }
  if (!installation.folder.empty()) RemoveInstallation(installation);
  return status;
}
