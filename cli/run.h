#pragma once
// One run of quillmend-cli, from its arguments to its exit code, over the
// file system and the system it is given and writing to the given output.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/run_report.h"
#include "platform/command_lock.h"
#include "platform/file_system.h"
#include "platform/log_file.h"
#include "platform/system_info.h"

namespace quillmend::cli {

class Output {
 public:
  virtual ~Output() = default;
  // Whole lines of text in the ANSI code page.
  virtual void Out(const std::string& text) = 0;
  virtual void Err(const std::string& text) = 0;
  // A document in UTF-8 for standard output.
  virtual void OutUtf8(const std::string& text) = 0;
};

struct Environment {
  SystemInfo& system;
  FileSystem& files;
  Output& output;
  // Asked between files: true once the run is to end (Ctrl+C, the console closed).
  std::function<bool()> stopRequested;
  AnsiToUtf8 ansiToUtf8;
  // Held through patch and uninstall: one such command at a time on the machine
  // (tests give a lock of their own).
  CommandLock& commandLock = NativeCommandLock();
  // Opens the file that --log names.
  std::function<std::unique_ptr<LogFile>(const std::string&)> openLog = OpenLogFile;
};

int RunCli(const std::vector<std::string>& args, Environment& env);

// RunCli for the program's entry: an exception that escapes the run (no
// failure of the tool's own, which the run reports itself) is told on
// standard error and ends it as a failure, never as a success.
int RunCliGuarded(const std::vector<std::string>& args, Environment& env);

}  // namespace quillmend::cli
