#pragma once
// What one run found and did, and its two renderings: lines of text in the
// ANSI code page, or one JSON document in UTF-8 (its schema:
// cli/quillmend-cli.schema.json).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "fixes/installation_state.h"

namespace quillmend::cli {

struct RunError {
  std::string message;           // the text of the window's error box
  std::string reason;            // the system's own text for the failing call, where it is not in the message
  std::uint32_t code = 0;        // the system's error number of the failing call; 0 when there is none
  bool adviseElevation = false;  // the rights were refused, and running elevated would bring them
};

// How an asked fix came out.
enum class FixResultKind : std::uint8_t {
  kApplied,
  kAlreadyApplied,
  kRemoved,
  kNothingToDo,
  kFailed,
  kSkipped,    // not run: an earlier fix failed, or the run was stopped
  kWithdrawn,  // the System.pas workaround, while System.pas is there
};

struct FixResult {
  FixId fix;
  FixResultKind result;
  std::optional<std::string> text;  // the status text, as the window's label shows it; none when not run
};

struct FixFinding {
  FixId fix;
  std::string text;  // what the start-up found, as the window's label shows it
};

struct RunReport {
  std::optional<Command> command;  // none for a usage error that names no command
  std::vector<FixId> fixes;        // the fixes asked, in the order they run
  bool changed = false;            // a file of the installation or the system folder changed
  int exitCode = 0;
  std::optional<std::string> rootDir;  // once accepted
  std::optional<std::string> systemDir;
  std::optional<InstallationState> state;
  std::vector<FixResult> results;    // patch and uninstall: each asked fix, in order
  std::vector<FixFinding> findings;  // a fix not offered, with what the start-up found
  std::optional<RunError> error;
  std::optional<std::string> note;  // a file the command kept, which the user should know of
};

// "status", "patch", "uninstall".
const char* CommandName(Command command);
// "default-handler", "system-pas": the names of --fix.
const char* FixName(FixId fix);
// "applied", "partly applied", "not applied".
const char* SummaryName(FixSummary summary);
// "applied", "already-applied", "removed", "nothing-to-do", "failed", "skipped", "withdrawn".
const char* ResultName(FixResultKind result);

// status: a line per target and a summing-up line; patch and uninstall: a
// line per fix that ran.
std::string TextReport(const RunReport& report);
// The note's and the error's lines for standard error: the message, the system's reason and,
// where it would help, that the command must run elevated.
std::string ErrorText(const RunError& error);

using AnsiToUtf8 = std::function<std::string(const std::string&)>;
// A JSON string of UTF-8 text: quotes, backslashes and control characters escaped.
std::string JsonString(const std::string& utf8);
std::string JsonReport(const RunReport& report, const AnsiToUtf8& toUtf8);

}  // namespace quillmend::cli
