// quillmend-cli.exe itself on generated installations: its output as a
// script reads it (redirected), its exit codes, and the files it leaves,
// byte for byte those the window leaves.

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"
#include "tests/support/json_document.h"
#include "tests/support/temp_dir.h"
#include "tests/support/this_program.h"
#include "tests/support/thread.h"

namespace quillmend::e2e {
namespace {

using testing::FileIsThere;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

struct CliRun {
  DWORD exitCode = 0;
  std::string out, err;
};

// An inheritable file for one of the program's standard handles.
win32::ScopedKernelHandle CaptureFile(const std::string& name) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return win32::ScopedKernelHandle(CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                                               CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr));
}

// One argument as the runtime's parser takes it back: quoted, with the
// backslashes before a quote (the closing one too) doubled. A lead byte and
// its trail byte are one character, whatever the trail byte is.
std::string Quote(const std::string& arg) {
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (std::size_t i = 0; i < arg.size(); ++i) {
    const char c = arg[i];
    if (c == '\\') {
      ++backslashes;
      quoted += c;
      continue;
    }
    if (c == '"') quoted.append(backslashes + 1, '\\');
    backslashes = 0;
    quoted += c;
    if (IsDBCSLeadByte(static_cast<BYTE>(c)) && i + 1 < arg.size()) quoted += arg[++i];
  }
  return quoted.append(backslashes, '\\') + "\"";
}

// The system's own text for an error code, as FormatMessage gives it here.
std::string SystemText(DWORD error) {
  char text[512] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text, sizeof text,
                 nullptr);
  std::string message = text;
  while (!message.empty() && (message.back() == '\r' || message.back() == '\n' || message.back() == ' '))
    message.pop_back();
  return message;
}

// A program started with its output redirected to files, as a script that
// keeps it does, and no console of its own; `typed` follows the arguments on
// the command line as it is, for the runtime's own parser.
class StartedProgram {
 public:
  StartedProgram(const std::string& exe, const std::vector<std::string>& args, const std::string& typed = {})
      : outName_(dir_.Join("\\out.txt")), errName_(dir_.Join("\\err.txt")) {
    std::string commandLine = "\"" + exe + "\"";
    for (const std::string& arg : args) commandLine += " " + Quote(arg);
    if (!typed.empty()) commandLine += " " + typed;
    const win32::ScopedKernelHandle out = CaptureFile(outName_), err = CaptureFile(errName_);
    win32::ScopedKernelHandle in(
        CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    SetHandleInformation(in.Get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.Get();
    startup.hStdOutput = out.Get();
    startup.hStdError = err.Get();
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &started)) {
      ADD_FAILURE() << "cannot start " << exe << ": error " << GetLastError();
      return;
    }
    process_.Reset(started.hProcess);
    CloseHandle(started.hThread);
  }

  // Waits for the program's end.
  CliRun Finish() {
    CliRun run;
    if (!process_) return run;
    if (WaitForSingleObject(process_.Get(), static_cast<DWORD>(kScenarioLimit.count())) != WAIT_OBJECT_0) {
      TerminateProcess(process_.Get(), 99);
      ADD_FAILURE() << "quillmend-cli did not end";
    }
    GetExitCodeProcess(process_.Get(), &run.exitCode);
    process_.Reset();
    run.out = ReadFileBytes(outName_);
    run.err = ReadFileBytes(errName_);
    return run;
  }

 private:
  const testing::TempDir dir_;
  const std::string outName_, errName_;
  win32::ScopedKernelHandle process_;
};

CliRun RunProgram(const std::string& exe, const std::vector<std::string>& args, const std::string& typed = {}) {
  return StartedProgram(exe, args, typed).Finish();
}

CliRun RunCli(const std::vector<std::string>& args, const std::string& typed = {}) {
  return RunProgram(testing::BesideThisProgram(QUILLMEND_CLI_EXE_FROM_TESTS), args, typed);
}

// ANSI text as a new console shows it by default: in the OEM code page.
std::string InOemCodePage(const std::string& ansi) {
  std::wstring wide(ansi.size(), L'\0');
  wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()),
                                                           &wide[0], static_cast<int>(wide.size()))));
  std::string oem(wide.size() * 2, '\0');
  oem.resize(static_cast<std::size_t>(WideCharToMultiByte(CP_OEMCP, 0, wide.data(), static_cast<int>(wide.size()),
                                                          &oem[0], static_cast<int>(oem.size()), nullptr, nullptr)));
  return oem;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class CliE2eTest : public E2eTest {
 protected:
  // The test's file helpers (std::filesystem) convert names through the C
  // library's locale, which must use the ANSI code page as the tool does,
  // from the first look for an old sandbox to the last removal.
  void SetUp() override {
    std::setlocale(LC_CTYPE, "");
    E2eTest::SetUp();
  }
  void TearDown() override {
    E2eTest::TearDown();
    std::setlocale(LC_CTYPE, "C");
  }

  std::string Quoted(SandboxRow row) const { return "\"" + RootDirName(row) + "\""; }
  // The file's name as the tool gives it, below RootDir as the registry has it.
  std::string RootDirName(SandboxRow row) const {
    const SandboxFile& file = File(row);
    return (file.inSystemDir ? Dirs().systemDir : RootDir()) + file.relativeName;
  }
  // Every file of the installation with its content: those below RootDir and
  // the system folder's vcl100.bpl with its backup.
  std::map<std::string, std::string> InstalledFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Dirs().rootDir))
      if (entry.is_regular_file()) files[entry.path().string()] = ReadFileBytes(entry.path().string());
    for (const char* suffix : {"", ".org", ".patch.tmp"}) {
      const std::string name = Name(kVcl100Bpl) + suffix;
      if (FileIsThere(name)) files[name] = ReadFileBytes(name);
    }
    return files;
  }
};

TEST_F(CliE2eTest, StatusPatchStatusUninstallStatus) {
  Install();
  const std::string statePatched = "patched; backup ";
  CliRun run = RunCli({"status"});
  EXPECT_EQ(run.exitCode, 4u);
  EXPECT_EQ(run.out,
            Lines({Quoted(kReleaseControls) + ": unpatched", Quoted(kDebugControls) + ": unpatched",
                   Quoted(kVcl100Bpl) + ": unpatched", Quoted(kReleaseVclLib) + ": unpatched",
                   Quoted(kDebugVclLib) + ": unpatched", Quoted(kDebugSystemDcu) + ": unpatched; no System.pas",
                   "default-handler: not applied; system-pas: not applied"}));
  EXPECT_EQ(run.err, "");

  run = RunCli({"patch"});
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(run.out, Lines({"default-handler: Patch applied", "system-pas: Patch applied"}));
  ExpectDefaultHandlerTargets(true);
  ExpectSystemDcu(true);

  run = RunCli({"status"});
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.out.substr(0, run.out.find("\r\n")),
            Quoted(kReleaseControls) + ": patched; backup \"" + RootDirName(kReleaseControls) + ".org\"");
  EXPECT_NE(run.out.find("\r\ndefault-handler: applied; system-pas: applied\r\n"), std::string::npos) << run.out;

  run = RunCli({"patch"});
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.out, Lines({"default-handler: Already applied", "system-pas: Already applied"}));

  run = RunCli({"uninstall", "--quiet"});
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.out + run.err, "");
  ExpectDefaultHandlerTargets(false);
  ExpectSystemDcu(false);

  run = RunCli({"status", "--fix=default-handler"});
  EXPECT_EQ(run.exitCode, 4u);
  run = RunCli({"uninstall"});
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.out, Lines({"default-handler: Nothing to do", "system-pas: Nothing to do"}));
}

// What an agent reads: changed true for the run that patched, false for the
// one that found everything in place; every step in the log.
TEST_F(CliE2eTest, ChangedThenUnchangedAndTheLog) {
  Install();
  const testing::TempDir logs;
  const std::string log = logs.Join("\\quillmend.log");
  struct Step {
    const char* command;
    bool changed;
    const char* result;
  } const steps[] = {{"patch", true, "applied"}, {"patch", false, "already-applied"}, {"uninstall", true, "removed"}};
  for (const Step& step : steps) {
    const CliRun run = RunCli({step.command, "--json", "--log=" + log});
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    const nlohmann::json document = testing::CheckedDocument(run.out);
    EXPECT_EQ(document["command"], step.command);
    EXPECT_EQ(document["changed"], step.changed) << step.command;
    EXPECT_EQ(document["exitCode"], 0);
    EXPECT_EQ(document["results"]["default-handler"]["result"], step.result);
    EXPECT_EQ(document["results"]["system-pas"]["result"], step.result);
  }
  ExpectDefaultHandlerTargets(false);

  const std::string text = ReadFileBytes(log);
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  const auto count = [&](const std::string& part) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(part) != std::string::npos; });
  };
  EXPECT_EQ(count(" start: quillmend-cli "), 3) << text;
  EXPECT_EQ(count(" folders: RootDir \"" + RootDir() + "\""), 3) << text;
  EXPECT_EQ(count(" rename \"" + RootDirName(kVcl100Bpl) + "\" to \"" + RootDirName(kVcl100Bpl) + ".org\": done"), 1)
      << text;
  EXPECT_EQ(count(" exit 0; changed: yes"), 2) << text;
  EXPECT_EQ(count(" exit 0; changed: no"), 1) << text;
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().substr(lines.back().find(' ')), " exit 0; changed: yes");
  EXPECT_EQ(lines.front().substr(10, 1), "T") << "ISO 8601: " << lines.front();
}

TEST_F(CliE2eTest, AFileInUseAtAMiddleRowFailsWithTheSystemsReason) {
  Install();
  {
    // Open without sharing deletion: the file may be read, but not renamed.
    const win32::ScopedKernelHandle held(
        CreateFileA(Name(kReleaseVclLib).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    const CliRun run = RunCli({"patch"});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.out, Lines({"default-handler: Patch failed"}));
    EXPECT_EQ(run.err, Lines({"Cannot rename file " + Quoted(kReleaseVclLib) + " to \"vcl.lib.org\"",
                              SystemText(ERROR_SHARING_VIOLATION)}));
  }
  for (SandboxRow row : {kReleaseControls, kDebugControls, kVcl100Bpl})
    EXPECT_TRUE(FileIsThere(Name(row) + ".org")) << "patched before: " << Name(row);
  for (SandboxRow row : {kReleaseVclLib, kDebugVclLib}) {
    EXPECT_TRUE(ReadFileBytes(Name(row)) == File(row).content) << "left as it was: " << Name(row);
    EXPECT_FALSE(FileIsThere(Name(row) + ".org")) << Name(row);
    EXPECT_FALSE(FileIsThere(Name(row) + ".patch.tmp")) << Name(row);
  }
  ExpectSystemDcu(false);
  // Once the file is free, the next run finishes the walk.
  EXPECT_EQ(RunCli({"patch"}).exitCode, 0u);
  ExpectDefaultHandlerTargets(true);
}

TEST_F(CliE2eTest, NoInstallationAndABadRoot) {
  Install(Sandbox(false), std::nullopt);
  CliRun run = RunCli({"status"});
  EXPECT_EQ(run.exitCode, 3u);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, Lines({"Cannot obtain Delphi root directory. Is Delphi 2007 installed?"}));

  for (const std::string& root : {RootDir() + "\\Lib", std::string("quillmend-e2e"), std::string("C:")}) {
    run = RunCli({"patch", "--root=" + root});
    EXPECT_EQ(run.exitCode, 3u) << root;
    EXPECT_EQ(run.err, Lines({"--root=" + root +
                              " is no RAD Studio 2007 root folder: it must be a full path, and the folder must "
                              "hold \"Lib\""}));
  }
  run = RunCli({"patch", "--rot=" + RootDir()});
  EXPECT_EQ(run.exitCode, 2u);
  EXPECT_EQ(run.err, Lines({"quillmend-cli: \"--rot=" + RootDir() + "\": no such option",
                            "quillmend-cli --help gives the usage."}));

  // The registry's value is not needed where --root names the folder.
  run = RunCli({"patch", "--root=" + RootDir() + "\\", "--json"});
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  const nlohmann::json document = testing::CheckedDocument(run.out);
  EXPECT_EQ(document["results"]["default-handler"]["text"], "Patch applied");
  EXPECT_EQ(document["results"]["system-pas"]["text"], "Patch applied");
  ExpectDefaultHandlerTargets(true);
}

// The runtime expands no wildcards: an argument that would match a file
// reaches the command line as typed.
TEST_F(CliE2eTest, ArgumentsArriveAsTypedWithoutWildcardsExpanded) {
  Install();
  const std::string pattern = RootDir() + "\\Li?";  // would match "Lib"
  const CliRun run = RunCli({"status", pattern});
  EXPECT_EQ(run.exitCode, 2u);
  EXPECT_NE(run.err.find("\"" + pattern + "\""), std::string::npos) << run.err;
}

TEST_F(CliE2eTest, AnInterruptedSwapIsShownAndUninstallRecoversIt) {
  Install();
  // What a patch cut short between its renames leaves: no Controls.dcu, its
  // original in the backup, the patched copy under the transient name.
  std::string patched = File(kReleaseControls).content;
  patched[File(kReleaseControls).jumpByteAt] = '\xEB';
  ASSERT_TRUE(MoveFileA(Name(kReleaseControls).c_str(), (Name(kReleaseControls) + ".org").c_str()));
  WriteFileBytes(Name(kReleaseControls) + ".patch.tmp", patched);

  CliRun run = RunCli({"status", "--fix=default-handler"});
  EXPECT_EQ(run.exitCode, 4u);
  EXPECT_EQ(run.out.substr(0, run.out.find("\r\n")), Quoted(kReleaseControls) + ": interrupted; backup \"" +
                                                         RootDirName(kReleaseControls) + ".org\"; leftover \"" +
                                                         RootDirName(kReleaseControls) + ".patch.tmp\"");
  EXPECT_NE(run.out.find("default-handler: partly applied"), std::string::npos) << run.out;

  run = RunCli({"patch"});
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_EQ(run.err, Lines({Quoted(kReleaseControls) + " is missing; its original is kept in \"" +
                            RootDirName(kReleaseControls) + ".org\". Uninstall puts it back."}));

  run = RunCli({"uninstall"});
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(run.out, Lines({"default-handler: Patch removed", "system-pas: Nothing to do"}));
  ExpectDefaultHandlerTargets(false);
  EXPECT_EQ(RunCli({"status"}).exitCode, 4u);
}

TEST_F(CliE2eTest, TheWindowAndTheConsoleLeaveTheSameFiles) {
  struct Command {
    const char* button;
    const char* argument;
    const char* status;
  } const commands[] = {{"btnPatch", "patch", "Patch applied"}, {"btnUninstall", "uninstall", "Patch removed"}};
  Install();
  std::vector<std::map<std::string, std::string>> byWindow;
  ASSERT_TRUE(Start());
  for (const Command& command : commands) {
    Window().Click(command.button);
    ExpectStatus("lblDefaultHandlerPatchStatus", command.status, kGreen);
    ExpectStatus("lblSystemPasPatchStatus", command.status, kGreen);
    byWindow.push_back(InstalledFiles());
  }
  Reset();
  Install();
  for (std::size_t i = 0; i < std::size(commands); ++i) {
    SCOPED_TRACE(commands[i].argument);
    EXPECT_EQ(RunCli({commands[i].argument}).exitCode, 0u);
    const auto byConsole = InstalledFiles();
    EXPECT_EQ(byConsole.size(), byWindow[i].size());
    for (const auto& [name, content] : byWindow[i]) {
      const auto found = byConsole.find(name);
      EXPECT_TRUE(found != byConsole.end() && found->second == content) << name;
    }
  }
}

// Another program's hold on a file, as a virus scanner's: open for reading
// without sharing deletion (no rename, no delete), from the moment `sign`
// appears, which the command makes just before it needs the file, for
// `milliseconds`.
class HeldFile {
 public:
  HeldFile(const std::string& name, const std::string& sign, DWORD milliseconds)
      : file_(CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)),
        thread_([this, sign, milliseconds] {
          const DWORD start = GetTickCount();
          while (!FileIsThere(sign) && GetTickCount() - start < 20000) Sleep(1);
          Sleep(milliseconds);
          file_.Reset();
        }) {
    EXPECT_TRUE(file_) << name;
  }
  void Join() { thread_.Join(); }

 private:
  win32::ScopedKernelHandle file_;
  testing::Thread thread_;
};

TEST_F(CliE2eTest, ABriefHoldByAnotherProgramFailsNothing) {
  Install();
  const std::string target = Name(kReleaseControls);
  const std::string patchedContent = [&] {
    std::string content = File(kReleaseControls).content;
    content[File(kReleaseControls).jumpByteAt] = '\xEB';
    return content;
  }();
  struct Row {
    const char* command;
    std::string held, sign;  // the file held, and what the command makes just before it renames that one
    DWORD milliseconds;
    bool patchedAfter;
  };
  const Row rows[] = {
      {"patch", target, target + ".patch.tmp", 200, true},
      {"uninstall", target + ".org", target + ".restorefile", 200, false},
      {"patch", target, target + ".patch.tmp", 5000, false},
      {"patch", target, target + ".patch.tmp", 50, true},
      {"uninstall", target + ".org", target + ".restorefile", 5000, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.command) + ", held for " + std::to_string(row.milliseconds) + " ms");
    const bool lasts = row.milliseconds > 1000;
    HeldFile held(row.held, row.sign, row.milliseconds);
    const DWORD start = GetTickCount();
    const CliRun run = RunCli({row.command, "--fix=default-handler"});
    const DWORD took = GetTickCount() - start;
    if (lasts) {
      EXPECT_EQ(run.exitCode, 1u);
      EXPECT_NE(run.err.find("\r\n" + SystemText(ERROR_SHARING_VIOLATION) + "\r\n"), std::string::npos) << run.err;
      // The retry's bound, not the hold, ends the run.
      EXPECT_GE(took, 1000u);
      EXPECT_LT(took, 4000u);
    } else {
      EXPECT_EQ(run.exitCode, 0u) << run.err;
    }
    held.Join();
    // Nothing lost: the target whole, patched or not, the backup the former
    // content, no leftover.
    EXPECT_TRUE(ReadFileBytes(target) == (row.patchedAfter ? patchedContent : File(kReleaseControls).content));
    bool backupThere = false;
    const std::string backup = ReadFileBytes(target + ".org", &backupThere);
    EXPECT_EQ(backupThere, row.patchedAfter);
    if (backupThere) {
      EXPECT_TRUE(backup == File(kReleaseControls).content);
    }
    for (const char* suffix : {".patch.tmp", ".restorefile", ".delete_temporary.tmp"})
      EXPECT_FALSE(FileIsThere(target + suffix)) << suffix;
    if (!lasts) {
      ExpectDefaultHandlerTargets(row.patchedAfter);
    }
  }
}

TEST_F(CliE2eTest, FourRunsStartedTogetherTakeTurns) {
  struct Round {
    const char* command;
    const char* wait;
    bool patched;  // afterwards
  } const rounds[] = {
      {"patch", "--wait=60", true},
      {"uninstall", "--wait=60", false},
      {"patch", "--wait=0", true},
      {"uninstall", "--wait=0", false},
  };
  Install();
  for (const Round& round : rounds) {
    SCOPED_TRACE(std::string(round.command) + " " + round.wait);
    std::vector<std::unique_ptr<StartedProgram>> runs;
    for (int i = 0; i < 4; ++i)
      runs.push_back(std::make_unique<StartedProgram>(testing::BesideThisProgram(QUILLMEND_CLI_EXE_FROM_TESTS),
                                                      std::vector<std::string>{round.command, round.wait}));
    int succeeded = 0;
    for (auto& started : runs) {
      const CliRun run = started->Finish();
      if (run.exitCode == 0) {
        ++succeeded;
      } else {
        EXPECT_EQ(run.exitCode, 5u) << run.err;
        EXPECT_EQ(run.err, Lines({"another Quillmend command is running"}));
        EXPECT_EQ(run.out, "");
      }
    }
    // Waiting, every run gets its turn; without, at least the first.
    if (std::string(round.wait) == "--wait=0") {
      EXPECT_GE(succeeded, 1);
    } else {
      EXPECT_EQ(succeeded, 4);
    }
    ExpectDefaultHandlerTargets(round.patched);
    ExpectSystemDcu(round.patched);
  }
}

TEST_F(CliE2eTest, TheMachinesLockHeldByAnotherProgram) {
  Install();
  const auto files = InstalledFiles();
  // A mutex belongs to the thread that took it: taken and let go on a thread
  // of its own, as another program would.
  win32::ScopedKernelHandle taken(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  win32::ScopedKernelHandle release(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  testing::Thread other([&] {
    const win32::ScopedKernelHandle mutex(CreateMutexA(nullptr, TRUE, "Global\\Quillmend.Command"));
    SetEvent(taken.Get());
    WaitForSingleObject(release.Get(), INFINITE);
    ReleaseMutex(mutex.Get());
  });
  WaitForSingleObject(taken.Get(), INFINITE);

  CliRun run = RunCli({"patch", "--wait=0"});
  EXPECT_EQ(run.exitCode, 5u);
  EXPECT_EQ(run.err, Lines({"another Quillmend command is running"}));
  const DWORD start = GetTickCount();
  run = RunCli({"uninstall", "--wait=2", "--json"});
  EXPECT_EQ(run.exitCode, 5u);
  EXPECT_GE(GetTickCount() - start, 1900u);
  const nlohmann::json document = testing::CheckedDocument(run.out);
  EXPECT_EQ(document["error"], "another Quillmend command is running");
  EXPECT_EQ(document["exitCode"], 5);
  EXPECT_EQ(document["changed"], false);
  EXPECT_EQ(InstalledFiles(), files);
  EXPECT_EQ(RunCli({"status"}).exitCode, 4u) << "status waited";

  SetEvent(release.Get());
  other.Join();
  EXPECT_EQ(RunCli({"patch", "--wait=0"}).exitCode, 0u);
}

// An offline image holds its own system folder: the running system's
// vcl100.bpl stays byte for byte as it was, while the image's is patched.
TEST_F(CliE2eTest, AnImageIsPatchedWithItsOwnSystemFolder) {
  Install();
  const testing::TempDir image;
  const std::string imageRoot = image.Join("\\Program Files\\CodeGear\\RAD Studio\\5.0");
  const std::string imageSystemDir = image.Join("\\Windows\\System32");
  for (const SandboxFile& file : Sandbox(false))
    WriteFileBytes((file.inSystemDir ? imageSystemDir : imageRoot) + file.relativeName, file.content);
  const std::string hostBpl = ReadFileBytes(Name(kVcl100Bpl));
  const std::string imageBpl = imageSystemDir + File(kVcl100Bpl).relativeName;

  CliRun run = RunCli({"patch", "--image=" + image.Path(), "--root=" + imageRoot});
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(run.out, Lines({"default-handler: Patch applied", "system-pas: Patch applied"}));
  std::string patched = File(kVcl100Bpl).content;
  patched[File(kVcl100Bpl).jumpByteAt] = '\xEB';
  EXPECT_TRUE(ReadFileBytes(imageBpl) == patched) << "the image's vcl100.bpl is patched";
  EXPECT_TRUE(ReadFileBytes(imageBpl + ".org") == File(kVcl100Bpl).content);
  EXPECT_TRUE(ReadFileBytes(Name(kVcl100Bpl)) == hostBpl) << "this machine's vcl100.bpl is left as it was";
  EXPECT_FALSE(FileIsThere(Name(kVcl100Bpl) + ".org"));
  ExpectDefaultHandlerTargets(false);  // the registry's installation is another one

  run = RunCli({"uninstall", "--image=" + image.Path() + "\\", "--root=" + imageRoot});
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_TRUE(ReadFileBytes(imageBpl) == File(kVcl100Bpl).content);
  EXPECT_FALSE(FileIsThere(imageBpl + ".org"));
  EXPECT_TRUE(ReadFileBytes(Name(kVcl100Bpl)) == hostBpl);

  run = RunCli({"patch", "--image=" + image.Path(), "--root=" + RootDir()});
  EXPECT_EQ(run.exitCode, 2u);
  EXPECT_EQ(run.err, Lines({"quillmend-cli: --root=" + RootDir() + " is not inside --image=" + image.Path() +
                                ": with --image, nothing outside the image is read or written",
                            "quillmend-cli --help gives the usage."}));
  EXPECT_TRUE(ReadFileBytes(Name(kVcl100Bpl)) == hostBpl);
}

// A system folder that is not there, or not a full path, is no installation.
TEST_F(CliE2eTest, AWrongSystemDirIsNoInstallation) {
  Install();
  const std::string typo = Dirs().systemDir.substr(0, Dirs().systemDir.size() - 2) + "23";
  for (const std::string& systemDir : {typo, std::string("windows\\system32")}) {
    for (const char* command : {"status", "patch"}) {
      const CliRun run = RunCli({command, "--system-dir=" + systemDir});
      EXPECT_EQ(run.exitCode, 3u) << command << " " << systemDir;
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, Lines({"--system-dir=" + systemDir +
                                " is no Windows system folder: it must be a full path to a folder that is there"}));
    }
  }
  ExpectDefaultHandlerTargets(false);
  ExpectSystemDcu(false);
}

// A RootDir whose library folder is there, but below which the names the
// fixes build pass MAX_PATH: no usable RootDir, for status too.
TEST_F(CliE2eTest, ARootDirTooLongForTheNamesBelowItIsNoInstallation) {
  MoveRootDir("\\" + std::string(150, 'r') + "\\" + std::string(230 - RootDir().size() - 152, 'd'));
  ASSERT_EQ(RootDir().size(), 230u);
  Install();
  for (const char* command : {"status", "patch", "uninstall"}) {
    const CliRun run = RunCli({command});
    EXPECT_EQ(run.exitCode, 3u) << command;
    EXPECT_EQ(run.err, Lines({"Cannot obtain Delphi root directory. Is Delphi 2007 installed?"})) << command;
  }
  const CliRun run = RunCli({"patch", "--root=" + RootDir()});
  EXPECT_EQ(run.exitCode, 3u);
  EXPECT_EQ(run.err, Lines({"--root=" + RootDir() +
                            " is no RAD Studio 2007 root folder: it must be a full path, and the folder must "
                            "hold \"Lib\""}));
  ExpectDefaultHandlerTargets(false);
  ExpectSystemDcu(false);
}

// As typed in cmd: the runtime takes the backslash before the closing quote
// as escaping it, so the value ends in '"' and swallows the next argument.
TEST_F(CliE2eTest, ATrailingBackslashBeforeTheClosingQuoteIsAUsageError) {
  Install();
  const CliRun run = RunCli({"patch"}, "--root=\"" + RootDir() + "\\\" --fix=system-pas");
  EXPECT_EQ(run.exitCode, 2u);
  EXPECT_EQ(run.err,
            Lines({"quillmend-cli: \"--root=" + RootDir() +
                       "\" --fix=system-pas\": --root holds a double "
                       "quote, which no folder name can: a backslash right before a closing quote escapes it, so "
                       "leave the trailing backslash out: --root=" +
                       RootDir(),
                   "quillmend-cli --help gives the usage."}));
  ExpectDefaultHandlerTargets(false);
  ExpectSystemDcu(false);
}

// The ANSI code page decides: 1252 in Wine's default locale, 932 under a
// Japanese one (the cp932 run of this test).
TEST_F(CliE2eTest, ANonAsciiRootDirInTheAnsiCodePage) {
  struct Page {
    UINT codePage;
    const char* folder;  // in that code page
    const char* utf8;    // the same in UTF-8
  } const pages[] = {
      {1252, "Biblioth\xE8que", "Biblioth\xC3\xA8que"},
      // A trail byte 0x5C (the second byte of U+8868) where a backslash would end the name.
      {932, "\x83\x65\x83\x58\x83\x67\x95\x5C", "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\xE8\xA1\xA8"},
  };
  const Page* page = nullptr;
  for (const Page& p : pages)
    if (p.codePage == GetACP()) page = &p;
  if (!page) GTEST_SKIP() << "ANSI code page " << GetACP() << " has no case here";
  // Wine makes the name on the Unix side in the locale's character set.
  char temp[MAX_PATH];
  const std::string probe = std::string(temp, GetTempPathA(MAX_PATH, temp)) + page->folder;
  if (!CreateDirectoryA(probe.c_str(), nullptr)) GTEST_SKIP() << "the Unix locale cannot hold the name";
  RemoveDirectoryA(probe.c_str());
  MoveRootDir(std::string("\\") + page->folder);
  Install();

  CliRun run = RunCli({"patch"});
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  ExpectDefaultHandlerTargets(true);
  run = RunCli({"status"});
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.out.substr(0, run.out.find("\r\n")),
            InOemCodePage(Quoted(kReleaseControls) + ": patched; backup \"" + RootDirName(kReleaseControls) + ".org\""))
      << "the lines in the code page of the program's console, which CREATE_NO_WINDOW gives it";

  run = RunCli({"status", "--json"});
  EXPECT_EQ(run.exitCode, 0u);
  std::string rootDir = RootDir().substr(0, RootDir().size() - std::string(page->folder).size()) + page->utf8;
  const nlohmann::json document = testing::CheckedDocument(run.out);
  EXPECT_EQ(document["rootDir"], rootDir) << "the JSON in UTF-8";
  EXPECT_EQ(document["targets"][0]["path"], rootDir + "\\lib\\Controls.dcu");
  EXPECT_EQ(document["targets"][0]["state"], "patched");

  run = RunCli({"uninstall", "--root=" + RootDir()});
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  ExpectDefaultHandlerTargets(false);

  // make_sandbox takes such a name as given, trail byte and all.
  const std::string other = RootDir() + "\\" + page->folder;
  const std::string makeSandbox = testing::BesideThisProgram("make_sandbox.exe");
  EXPECT_EQ(RunProgram(makeSandbox, {other + "\\"}).exitCode, 0u);
  EXPECT_TRUE(std::filesystem::is_directory(other + "\\lib")) << "a sandbox below the name";
  EXPECT_EQ(RunProgram(makeSandbox, {"--remove", other}).exitCode, 0u);
  EXPECT_FALSE(std::filesystem::exists(other));
}

// A RAD Studio update after a Patch: new vcl.lib and Controls.dcu beside the
// old ones' backups. Neither Patch nor Uninstall takes the backups for the
// new files' originals: every byte of the new files survives, and the
// messages say what to do.
TEST_F(CliE2eTest, AnUpdateAfterAPatchLosesNoByteOfTheNewFiles) {
  Install();
  ASSERT_EQ(RunCli({"patch"}).exitCode, 0u);
  const std::string newControls = Updated(File(kReleaseControls)), newVclLib = Updated(File(kReleaseVclLib));
  ASSERT_TRUE(DeleteFileA(Name(kReleaseControls).c_str()) && DeleteFileA(Name(kReleaseVclLib).c_str()));
  WriteFileBytes(Name(kReleaseControls), newControls);
  WriteFileBytes(Name(kReleaseVclLib), newVclLib);

  CliRun run = RunCli({"status", "--fix=default-handler"});
  EXPECT_EQ(run.exitCode, 4u);
  EXPECT_EQ(run.out.substr(0, run.out.find("\r\n")),
            Quoted(kReleaseControls) + ": foreign-backup; backup \"" + RootDirName(kReleaseControls) + ".org\"");

  const std::string refused = NotTheOriginal(RootDir() + "\\lib\\Controls.dcu") + "\r\n\r\n" +
                              NotTheOriginal(RootDir() + "\\lib\\release\\vcl.lib") + "\r\n";
  run = RunCli({"patch"});
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_EQ(run.out, Lines({"default-handler: Patch failed"}));
  EXPECT_EQ(run.err, refused);
  run = RunCli({"uninstall"});
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_EQ(run.out, Lines({"default-handler: Uninstall failed"}));
  EXPECT_EQ(run.err, NotTheOriginal(RootDir() + "\\Lib\\Controls.dcu") + "\r\n\r\n" +
                         NotTheOriginal(RootDir() + "\\lib\\release\\vcl.lib") + "\r\n");
  EXPECT_TRUE(ReadFileBytes(Name(kReleaseControls)) == newControls);
  EXPECT_TRUE(ReadFileBytes(Name(kReleaseVclLib)) == newVclLib);
  // The other rows came back; the old backups are where they were.
  for (SandboxRow row : {kDebugControls, kVcl100Bpl, kDebugVclLib}) {
    EXPECT_TRUE(ReadFileBytes(Name(row)) == File(row).content) << Name(row);
    EXPECT_FALSE(FileIsThere(Name(row) + ".org")) << Name(row);
  }
  EXPECT_TRUE(ReadFileBytes(Name(kReleaseControls) + ".org") == File(kReleaseControls).content);

  // Done as the message says, the next Patch and Uninstall take the new files.
  for (SandboxRow row : {kReleaseControls, kReleaseVclLib}) ASSERT_TRUE(DeleteFileA((Name(row) + ".org").c_str()));
  EXPECT_EQ(RunCli({"patch"}).exitCode, 0u);
  EXPECT_EQ(RunCli({"uninstall"}).exitCode, 0u);
  EXPECT_TRUE(ReadFileBytes(Name(kReleaseControls)) == newControls);
  EXPECT_TRUE(ReadFileBytes(Name(kReleaseVclLib)) == newVclLib);
}

// A ".debugdcu" the workaround did not make, beside the debug unit: it is not
// taken for installed, and no command makes it the debug unit.
TEST_F(CliE2eTest, AForeignDebugdcuIsNeitherAppliedNorRestored) {
  Install();
  const std::string foreign = "an older debug System.dcu";
  WriteFileBytes(Name(kDebugSystemDcu) + ".debugdcu", foreign);
  const std::string message = "\"" + RootDirName(kDebugSystemDcu) +
                              ".debugdcu\" is not the debug unit that the workaround set aside: the workaround is "
                              "installed only while " +
                              Quoted(kDebugSystemDcu) + " is the release unit " + Quoted(kReleaseSystemDcu) +
                              " byte for byte, and it is not (a RAD Studio update may have replaced either unit "
                              "since). Move \"" +
                              RootDirName(kDebugSystemDcu) + ".debugdcu\" away, then try again.";

  CliRun run = RunCli({"status", "--fix=system-pas"});
  EXPECT_EQ(run.exitCode, 4u);
  EXPECT_NE(run.out.find(Quoted(kDebugSystemDcu) + ": foreign-backup; backup "), std::string::npos) << run.out;
  run = RunCli({"patch", "--fix=system-pas"});
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_EQ(run.out, Lines({"system-pas: Patch failed"}));
  EXPECT_EQ(run.err, Lines({message}));
  run = RunCli({"uninstall", "--fix=system-pas"});
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_EQ(run.out, Lines({"system-pas: Uninstall failed"}));
  EXPECT_EQ(run.err, Lines({message}));
  EXPECT_TRUE(ReadFileBytes(Name(kDebugSystemDcu)) == File(kDebugSystemDcu).content);
  EXPECT_EQ(ReadFileBytes(Name(kDebugSystemDcu) + ".debugdcu"), foreign);
}

// A patched file whose ".org" is gone: Uninstall fails for that row, says so,
// and puts the other rows back.
TEST_F(CliE2eTest, APatchedFileWithoutItsOrgFailsTheUninstall) {
  Install();
  ASSERT_EQ(RunCli({"patch", "--fix=default-handler"}).exitCode, 0u);
  ASSERT_TRUE(DeleteFileA((Name(kReleaseVclLib) + ".org").c_str()));

  const CliRun run = RunCli({"uninstall", "--fix=default-handler"});
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_EQ(run.out, Lines({"default-handler: Uninstall failed"}));
  EXPECT_EQ(run.err, Lines({Quoted(kReleaseVclLib) + " holds the patch, but its original \"" +
                            RootDirName(kReleaseVclLib) + ".org\" is gone: Uninstall cannot put it back."}));
  for (SandboxRow row : {kReleaseControls, kDebugControls, kVcl100Bpl, kDebugVclLib})
    EXPECT_TRUE(ReadFileBytes(Name(row)) == File(row).content) << Name(row);
  std::string patched = File(kReleaseVclLib).content;
  patched[File(kReleaseVclLib).jumpByteAt] = '\xEB';
  EXPECT_TRUE(ReadFileBytes(Name(kReleaseVclLib)) == patched);
}

// A file that finishing a swap cut short keeps for good is named on standard
// error with a success, listed by status, and two round trips later is there
// as it was.
TEST_F(CliE2eTest, AKeptFileSurvivesTwoRoundTrips) {
  Install();
  ASSERT_TRUE(MoveFileA(Name(kDebugVclLib).c_str(), (Name(kDebugVclLib) + ".org").c_str()));
  const std::string former = "what an earlier version of the tool parked: a newer vcl.lib";
  WriteFileBytes(Name(kDebugVclLib) + ".delete_temporary.tmp", former);
  const std::string kept = RootDirName(kDebugVclLib) + ".kept";

  CliRun run = RunCli({"uninstall"});
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.out, Lines({"default-handler: Patch removed", "system-pas: Nothing to do"}));
  EXPECT_EQ(run.err, Lines({"\"" + kept + "\" may hold what " + Quoted(kDebugVclLib) +
                            " held before a run that was cut short, and is no copy that Quillmend can make again: "
                            "Quillmend keeps it under that name, which it never writes, reuses or deletes. Delete "
                            "it once you no longer need it."}));
  run = RunCli({"status"});
  EXPECT_NE(run.out.find(Quoted(kDebugVclLib) + ": unpatched; kept \"" + kept + "\"\r\n"), std::string::npos)
      << run.out;
  run = RunCli({"status", "--json"});
  EXPECT_NE(run.out.find("\"kept\": [\""), std::string::npos) << run.out;

  for (int trip = 0; trip < 2; ++trip) {
    for (const char* command : {"patch", "uninstall"}) {
      run = RunCli({command});
      EXPECT_EQ(run.exitCode, 0u) << command << ": " << run.err;
      EXPECT_EQ(run.err, "") << command;
    }
  }
  EXPECT_EQ(ReadFileBytes(Name(kDebugVclLib) + ".kept"), former);
  ExpectDefaultHandlerTargets(false);
}

// Status only reads, whatever stands under the tool's names: the copies of
// the release unit a stopped run parked beside the debug unit stay, and every
// file keeps its time stamp.
TEST_F(CliE2eTest, StatusLeavesEveryFileAndTimeStamp) {
  Install();
  const std::string release = File(kReleaseSystemDcu).content;
  for (const char* suffix : {".patch.tmp", ".restorefile", ".delete_temporary.tmp"})
    WriteFileBytes(Name(kDebugSystemDcu) + suffix, release);
  WriteFileBytes(Name(kReleaseControls) + ".restorefile", "left over");
  WriteFileBytes(Name(kReleaseControls) + ".kept", "kept");
  const auto stamps = [&] {
    std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Dirs().rootDir)) {
      if (!entry.is_regular_file()) continue;
      files[entry.path().string()] = {ReadFileBytes(entry.path().string()), entry.last_write_time()};
    }
    return files;
  };
  const auto before = stamps();
  Sleep(50);

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"status"}, {"status", "--json"}, {"status", "--fix=system-pas"}}) {
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exitCode, 4u) << args.back();
    EXPECT_TRUE(stamps() == before) << args.back();
  }
  const CliRun run = RunCli({"status"});
  EXPECT_NE(run.out.find("leftover \"" + RootDirName(kDebugSystemDcu) + ".restorefile\""), std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace quillmend::e2e
