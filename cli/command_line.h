#pragma once
// quillmend-cli's command line: one command and its options.

#include <optional>
#include <string>
#include <vector>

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
  std::optional<std::string> logFile;
  bool json = false;
  bool quiet = false;

  bool FixesGiven() const { return defaultHandler || systemPas; }
};

struct ParsedCommandLine {
  CommandLine line;
  std::string error;          // a usage error naming the argument; empty when there is none
  bool commandGiven = false;  // line.command was named, also before a usage error
};

// The arguments after the program's name. --help, /? and --version win over
// anything else on the line, a usage error included. With a usage error,
// line.json still tells whether --json is on the line.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The text of --help.
extern const char kUsage[];

}  // namespace quillmend::cli
