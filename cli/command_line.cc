#include "cli/command_line.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

namespace quillmend::cli {
namespace {

struct NamedCommand {
  const char* name;
  Command command;
};
constexpr NamedCommand kCommands[] = {
    {"status", Command::kStatus},
    {"patch", Command::kPatch},
    {"uninstall", Command::kUninstall},
};

constexpr const char* kHelpArguments[] = {"--help", "/?"};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// One option of the form --name=VALUE: its value, or the error.
struct ValueOption {
  const char* name;  // with the leading dashes, without the '='
  std::optional<std::string> CommandLine::*field;
};
constexpr ValueOption kValueOptions[] = {
    {"--root", &CommandLine::rootDir},
    {"--system-dir", &CommandLine::systemDir},
};

struct FlagOption {
  const char* name;
  bool CommandLine::*field;
};
constexpr FlagOption kFlagOptions[] = {
    {"--json", &CommandLine::json},
    {"--quiet", &CommandLine::quiet},
};

struct FixOption {
  const char* value;
  bool CommandLine::*field;
};
constexpr FixOption kFixes[] = {
    {"default-handler", &CommandLine::defaultHandler},
    {"system-pas", &CommandLine::systemPas},
};

// --wait's value: 0 to kLongestWaitSeconds, in decimal digits only.
std::optional<unsigned> Seconds(const std::string& value) {
  if (value.empty() || value.size() > 5 || value.find_first_not_of("0123456789") != std::string::npos) return {};
  const auto seconds = static_cast<unsigned>(std::stoul(value));
  if (seconds > CommandLine::kLongestWaitSeconds) return {};
  return seconds;
}

std::string TakeWait(const std::string& arg, CommandLine& line) {
  if (arg == "--wait" || arg == "--wait=") return Quoted(arg) + " needs a number of seconds: --wait=SECONDS";
  if (line.waitSeconds) return Quoted(arg) + ": --wait is given twice";
  line.waitSeconds = Seconds(arg.substr(7));
  if (line.waitSeconds) return {};
  return Quoted(arg) + ": --wait takes a whole number of seconds from 0 to " +
         std::to_string(CommandLine::kLongestWaitSeconds);
}

// The error of one argument, or empty; fills `line` and `commandGiven`.
std::string Take(const std::string& arg, CommandLine& line, std::string& commandGiven) {
  for (const NamedCommand& named : kCommands) {
    if (arg != named.name) continue;
    if (!commandGiven.empty()) return "more than one command: " + Quoted(arg) + " after " + Quoted(commandGiven);
    commandGiven = arg;
    line.command = named.command;
    return {};
  }
  for (const FlagOption& flag : kFlagOptions) {
    if (arg == flag.name) {
      line.*flag.field = true;
      return {};
    }
    if (StartsWith(arg, flag.name) && arg[std::string(flag.name).size()] == '=')
      return Quoted(arg) + ": " + flag.name + " takes no value";
  }
  if (arg == "--fix") return Quoted(arg) + " needs a value: --fix=default-handler or --fix=system-pas";
  if (StartsWith(arg, "--fix=")) {
    const std::string value = arg.substr(6);
    for (const FixOption& fix : kFixes) {
      if (value != fix.value) continue;
      line.*fix.field = true;
      return {};
    }
    return Quoted(arg) + ": no such fix; there are default-handler and system-pas";
  }
  if (arg == "--wait" || StartsWith(arg, "--wait=")) return TakeWait(arg, line);
  for (const ValueOption& option : kValueOptions) {
    const std::string name = option.name;
    if (arg == name || arg == name + "=") return Quoted(arg) + " needs a folder: " + name + "=DIR";
    if (!StartsWith(arg, (name + "=").c_str())) continue;
    if (line.*option.field) return Quoted(arg) + ": " + name + " is given twice";
    line.*option.field = arg.substr(name.size() + 1);
    return {};
  }
  if (StartsWith(arg, "-") || StartsWith(arg, "/")) return Quoted(arg) + ": no such option";
  return Quoted(arg) + ": no such command; there are status, patch and uninstall";
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine parsed;
  const auto isHelp = [](const std::string& arg) {
    return std::find(std::begin(kHelpArguments), std::end(kHelpArguments), arg) != std::end(kHelpArguments);
  };
  if (std::any_of(args.begin(), args.end(), isHelp)) {
    parsed.line.request = Request::kHelp;
    return parsed;
  }
  if (std::find(args.begin(), args.end(), "--version") != args.end()) {
    parsed.line.request = Request::kVersion;
    return parsed;
  }
  std::string commandGiven;
  for (const std::string& arg : args) {
    parsed.error = Take(arg, parsed.line, commandGiven);
    if (!parsed.error.empty()) return parsed;
  }
  if (commandGiven.empty()) {
    parsed.error = "no command; give status, patch or uninstall";
  } else if (parsed.line.json && parsed.line.quiet) {
    parsed.error = "--json and --quiet exclude each other";
  }
  return parsed;
}

const char kUsage[] =
    "Usage: quillmend-cli COMMAND [OPTIONS]\n"
    "\n"
    "Applies Quillmend's fixes to RAD Studio 2007, or removes them, without a window:\n"
    "patch and uninstall change the disk exactly as Quillmend.exe's Patch and Uninstall\n"
    "buttons do.\n"
    "\n"
    "Commands:\n"
    "  status     shows where each fix stands; changes nothing\n"
    "  patch      applies the fixes\n"
    "  uninstall  removes the fixes\n"
    "\n"
    "Options:\n"
    "  --fix=default-handler  the DefaultHandler patch\n"
    "  --fix=system-pas       the System.pas workaround\n"
    "                         (one or both; without --fix, the fixes that Quillmend.exe\n"
    "                         ticks at start)\n"
    "  --root=DIR             RAD Studio 2007's root folder, instead of the registry's\n"
    "  --system-dir=DIR       the Windows system folder, instead of the system's\n"
    "  --wait=SECONDS         patch and uninstall: how long to wait while another\n"
    "                         Quillmend command runs (default 60; 0: not at all)\n"
    "  --json                 one JSON document (UTF-8) on standard output instead of lines\n"
    "  --quiet                errors only\n"
    "  --help, /?             this text\n"
    "  --version              the version\n"
    "\n"
    "Exit codes:\n"
    "  0  what was asked now holds (patch: each fix is applied; uninstall: each fix is\n"
    "     removed or was not there; status: each fix is applied)\n"
    "  1  a command failed\n"
    "  2  a usage error\n"
    "  3  no installation: no system folder, or no usable RootDir\n"
    "  4  status only: a fix is not applied, or only partly\n"
    "  5  another Quillmend command was running for as long as --wait: retry later\n";

}  // namespace quillmend::cli
