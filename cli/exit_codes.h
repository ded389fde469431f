#pragma once
// quillmend-cli's exit codes, the same for text and JSON.

namespace quillmend::cli {

enum ExitCode : int {
  kSucceeded = 0,              // what was asked now holds
  kFailed = 1,                 // a command failed
  kUsageError = 2,             // the command line is wrong
  kNoInstallation = 3,         // no system folder, or no usable RootDir
  kNotApplied = 4,             // status only: an asked fix is not applied, or only partly
  kAnotherCommandRunning = 5,  // another Quillmend command is running: retry later
  kStopped = 6,                // Ctrl+C or a closed console stopped it before every asked fix was done
};

}  // namespace quillmend::cli
