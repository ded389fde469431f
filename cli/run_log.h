#pragma once
// The log of one run (--log=FILE): a line per event, UTF-8, each stamped with
// the time in UTC and on the disk before the run goes on. The start, the
// folders, every file operation (through LoggingFileSystem), each fix's
// result, the error or note, and the exit code.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/run_report.h"
#include "fixes/install_dirs.h"
#include "platform/log_file.h"

namespace quillmend::cli {

class RunLog {
 public:
  RunLog(std::unique_ptr<LogFile> file, AnsiToUtf8 toUtf8) : file_(std::move(file)), toUtf8_(std::move(toUtf8)) {}

  // One line of ANSI text, written as UTF-8 after the time. Line breaks in it
  // become spaces, so that an event stays one line. A log that can no longer
  // be written is no failure of the run: the first such failure is kept for
  // WriteFailure, and nothing more is written.
  void Event(const std::string& ansi);

  void Start(const std::string& version, const std::vector<std::string>& args);
  void Folders(const TInstallDirs& dirs);
  // Each asked fix's result, each finding, the note and the error, then the
  // exit code and whether anything changed.
  void End(const RunReport& report);

  const std::optional<std::string>& WriteFailure() const { return writeFailure_; }

 private:
  std::unique_ptr<LogFile> file_;
  AnsiToUtf8 toUtf8_;
  std::optional<std::string> writeFailure_;
};

// " (error 5: Access is denied.)", or "" where the system gave no reason.
std::string LoggedReason(const SystemReason& reason);

}  // namespace quillmend::cli
