#pragma once
// What one run found and did, and its two renderings: lines of text in the
// ANSI code page, or one JSON document in UTF-8.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "fixes/installation_state.h"

namespace quillmend::cli {

struct RunError {
  std::string message;  // the text of the window's error box
  std::string reason;   // the system's own text for the failing call, where it is not in the message
  bool accessDenied = false;
};

struct FixResult {
  FixId fix;
  std::string text;  // the status text, as the window's label shows it
};

struct RunReport {
  Command command = Command::kStatus;
  std::optional<std::string> rootDir;  // once accepted
  std::optional<std::string> systemDir;
  std::optional<InstallationState> state;
  std::vector<FixResult> results;   // each fix that ran, in order
  std::vector<FixResult> findings;  // a fix not offered, with what the start-up found
  std::optional<RunError> error;
  std::optional<std::string> note;  // a file the command kept, which the user should know of
};

// "default-handler", "system-pas": the names of --fix.
const char* FixName(FixId fix);
// "patched", "unpatched", "missing", "no-signature", "unsafe", "interrupted".
const char* StateName(TargetState state);
// "applied", "partly applied", "not applied".
const char* SummaryName(FixSummary summary);

// status: a line per target and a summing-up line; patch and uninstall: a
// line per fix that ran.
std::string TextReport(const RunReport& report);
// The note's and the error's lines for standard error: the message, the system's reason and,
// when access was denied, that the command must run elevated.
std::string ErrorText(const RunError& error);

using AnsiToUtf8 = std::function<std::string(const std::string&)>;
std::string JsonReport(const RunReport& report, const AnsiToUtf8& toUtf8);

}  // namespace quillmend::cli
