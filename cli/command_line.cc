#include "cli/command_line.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

#include "cli/offline_image.h"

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

std::string AsciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Commands and option names in any letter case, as Windows tools take
// theirs; a folder after '=' keeps its own.
std::string FoldedName(const std::string& arg) {
  const std::size_t equals = arg.find('=');
  return equals == std::string::npos ? AsciiLower(arg) : AsciiLower(arg.substr(0, equals)) + arg.substr(equals);
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// One option of the form --name=VALUE: its value, or the error.
struct ValueOption {
  const char* name;  // with the leading dashes, without the '='
  std::optional<std::string> CommandLine::*field;
  const char* needs;  // what the value names, and its placeholder
};
constexpr ValueOption kValueOptions[] = {
    {"--root", &CommandLine::rootDir, "a folder: --root=DIR"},
    {"--system-dir", &CommandLine::systemDir, "a folder: --system-dir=DIR"},
    {"--image", &CommandLine::imageDir, "a folder: --image=DIR"},
    {"--log", &CommandLine::logFile, "a file: --log=FILE"},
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

std::string TakeWait(const std::string& given, const std::string& arg, CommandLine& line) {
  if (arg == "--wait" || arg == "--wait=") return Quoted(given) + " needs a number of seconds: --wait=SECONDS";
  if (line.waitSeconds) return Quoted(given) + ": --wait is given twice";
  line.waitSeconds = Seconds(arg.substr(7));
  if (line.waitSeconds) return {};
  return Quoted(given) + ": --wait takes a whole number of seconds from 0 to " +
         std::to_string(CommandLine::kLongestWaitSeconds);
}

// No folder name holds '"': in --root="D:\RAD\5.0\" the runtime takes the
// backslash as escaping the closing quote, which then ends up in the value
// with anything after it swallowed.
// The message shows the value as it was meant, quoted only where a blank
// needs it.
std::string QuoteInFolder(const std::string& arg, const std::string& name, const std::string& value) {
  std::string meant = value.substr(0, value.find('"'));
  if (meant.find(' ') != std::string::npos) {
    while (!meant.empty() && meant.back() == '\\') meant.pop_back();
    meant = Quoted(meant);
  }
  return Quoted(arg) + ": " + name + " holds a double quote, which no folder name can: a backslash right before " +
         "a closing quote escapes it, so leave the trailing backslash out: " + name + "=" + meant;
}

// The error of one argument, or empty; fills `line` and `commandGiven`.
// Messages quote the argument as given.
std::string Take(const std::string& given, CommandLine& line, std::string& commandGiven) {
  const std::string arg = FoldedName(given);
  for (const NamedCommand& named : kCommands) {
    if (arg != named.name) continue;
    if (!commandGiven.empty()) return "more than one command: " + Quoted(given) + " after " + Quoted(commandGiven);
    commandGiven = given;
    line.command = named.command;
    return {};
  }
  for (const FlagOption& flag : kFlagOptions) {
    if (arg == flag.name) {
      line.*flag.field = true;
      return {};
    }
    if (StartsWith(arg, flag.name) && arg[std::string(flag.name).size()] == '=')
      return Quoted(given) + ": " + flag.name + " takes no value";
  }
  if (arg == "--fix") return Quoted(given) + " needs a value: --fix=default-handler or --fix=system-pas";
  if (StartsWith(arg, "--fix=")) {
    const std::string value = AsciiLower(arg.substr(6));
    for (const FixOption& fix : kFixes) {
      if (value != fix.value) continue;
      line.*fix.field = true;
      return {};
    }
    return Quoted(given) + ": no such fix; there are default-handler and system-pas";
  }
  if (arg == "--wait" || StartsWith(arg, "--wait=")) return TakeWait(given, arg, line);
  for (const ValueOption& option : kValueOptions) {
    const std::string name = option.name;
    if (arg == name || arg == name + "=") return Quoted(given) + " needs " + option.needs;
    if (!StartsWith(arg, (name + "=").c_str())) continue;
    if (line.*option.field) return Quoted(given) + ": " + name + " is given twice";
    const std::string value = arg.substr(name.size() + 1);
    if (value.find('"') != std::string::npos) return QuoteInFolder(given, name, value);
    line.*option.field = value;
    return {};
  }
  if (StartsWith(arg, "-") || StartsWith(arg, "/")) return Quoted(given) + ": no such option";
  return Quoted(given) + ": no such command; there are status, patch and uninstall";
}

// With --image both folders come from the image, so the installation must be
// one inside it: the error, or empty.
std::string ImageError(const CommandLine& line, LeadByteTest isLeadByte) {
  if (!line.rootDir) return "--image needs --root: the installation's folder as this machine sees it, inside the image";
  if (line.systemDir) return "--image and --system-dir exclude each other: the system folder comes from the image";
  if (!LiesInside(*line.rootDir, *line.imageDir, isLeadByte))
    return "--root=" + *line.rootDir + " is not inside --image=" + *line.imageDir +
           ": with --image, nothing outside the image is read or written";
  return {};
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args, LeadByteTest isLeadByte) {
  ParsedCommandLine parsed;
  const auto isHelp = [](const std::string& arg) {
    return std::find(std::begin(kHelpArguments), std::end(kHelpArguments), AsciiLower(arg)) != std::end(kHelpArguments);
  };
  if (std::any_of(args.begin(), args.end(), isHelp)) {
    parsed.line.request = Request::kHelp;
    return parsed;
  }
  if (std::any_of(args.begin(), args.end(), [](const std::string& arg) { return AsciiLower(arg) == "--version"; })) {
    parsed.line.request = Request::kVersion;
    return parsed;
  }
  std::string commandGiven;
  for (const std::string& arg : args) {
    parsed.error = Take(arg, parsed.line, commandGiven);
    parsed.commandGiven = !commandGiven.empty();
    if (!parsed.error.empty()) {
      parsed.line.json =
          std::any_of(args.begin(), args.end(), [](const std::string& a) { return AsciiLower(a) == "--json"; });
      return parsed;
    }
  }
  if (commandGiven.empty()) {
    parsed.error = "no command; give status, patch or uninstall";
  } else if (parsed.line.json && parsed.line.quiet) {
    parsed.error = "--json and --quiet exclude each other";
  } else if (parsed.line.imageDir) {
    parsed.error = ImageError(parsed.line, isLeadByte);
  }
  return parsed;
}

const char kUsage[] =
    "Usage: quillmend-cli COMMAND [OPTIONS]\n"
    "\n"
    "Applies Quillmend's fixes to RAD Studio 2007, or removes them, without a\n"
    "window: patch and uninstall change the disk exactly as Quillmend.exe's Patch\n"
    "and Uninstall buttons do. Commands and options are taken in any letter case.\n"
    "\n"
    "Commands:\n"
    "  status     shows where each fix stands; changes nothing\n"
    "  patch      applies the fixes\n"
    "  uninstall  removes the fixes\n"
    "\n"
    "Options:\n"
    "  --fix=default-handler  the DefaultHandler patch\n"
    "  --fix=system-pas       the System.pas workaround\n"
    "                         (one or both; without --fix, the fixes that\n"
    "                         Quillmend.exe ticks at start)\n"
    "  --root=DIR             RAD Studio 2007's root folder, instead of the\n"
    "                         registry's: another installation on this machine\n"
    "                         (its system folder stays this machine's)\n"
    "  --system-dir=DIR       the Windows system folder, instead of the system's\n"
    "  --image=DIR            an offline image of Windows (a mounted .wim or .vhdx,\n"
    "                         another machine's disk): the system folder is the\n"
    "                         image's (DIR\\Windows\\SysWOW64, else\n"
    "                         DIR\\Windows\\System32), --root names the installation\n"
    "                         inside DIR, and nothing outside DIR is read or written\n"
    "  --wait=SECONDS         patch and uninstall: how long to wait while another\n"
    "                         Quillmend command runs (default 60; 0: not at all)\n"
    "  --log=FILE             appends a line per step to FILE (UTF-8)\n"
    "  --json                 one JSON document (UTF-8) on standard output instead\n"
    "                         of lines\n"
    "  --quiet                errors only\n"
    "  --help, /?             this text\n"
    "  --version              the version\n"
    "\n"
    "Exit codes:\n"
    "  0  what was asked now holds (patch: each fix is applied; uninstall: each fix\n"
    "     is removed or was not there; status: each fix is applied)\n"
    "  1  a command failed\n"
    "  2  a usage error\n"
    "  3  no installation: no system folder, or no usable RootDir\n"
    "  4  status only: a fix is not applied, or only partly\n"
    "  5  another Quillmend command is running: try again later\n"
    "  6  stopped (Ctrl+C, the console closed) before every asked fix was done\n";

}  // namespace quillmend::cli
