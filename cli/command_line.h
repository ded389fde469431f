#pragma once
// quillmend-cli's command line: one command and its options.

#include <optional>
#include <string>
#include <vector>

#include "platform/paths.h"

namespace quillmend::cli {

enum class Command { kStatus, kPatch, kUninstall };
enum class Request { kRun, kHelp, kVersion };

struct CommandLine {
  Request request = Request::kRun;
  Command command = Command::kStatus;
  // The fixes named by --fix; neither when there was none.
  bool defaultHandler = false;
  bool systemPas = false;
  std::optional<std::string> rootDir;
  std::optional<std::string> systemDir;
  // How long patch and uninstall wait for another command to end; the default when not given.
  std::optional<unsigned> waitSeconds;
  // An offline image: the system folder is taken from it, and --root must lie inside it.
  std::optional<std::string> imageDir;
  std::optional<std::string> logFile;
  bool json = false;
  bool quiet = false;

  bool FixesGiven() const { return defaultHandler || systemPas; }
  unsigned WaitSeconds() const { return waitSeconds.value_or(kDefaultWaitSeconds); }

  static constexpr unsigned kDefaultWaitSeconds = 60;
  static constexpr unsigned kLongestWaitSeconds = 86400;
};

struct ParsedCommandLine {
  CommandLine line;
  std::string error;          // a usage error naming the argument; empty when there is none
  bool commandGiven = false;  // line.command was named, also before a usage error
};

// The arguments after the program's name. --help, /? and --version win over
// anything else on the line, a usage error included. With a usage error,
// line.json still tells whether --json is on the line.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args, LeadByteTest isLeadByte = IsAnsiLeadByte);

// The text of --help.
extern const char kUsage[];

}  // namespace quillmend::cli
