#include "cli/run.h"

#include "cli/console_fix.h"
#include "cli/exit_codes.h"
#include "cli/offline_image.h"
#include "fixes/commands.h"
#include "fixes/discovery.h"
#include "fixes/system_pas_workaround.h"
#include "platform/command_lock.h"
#include "platform/exception.h"

#ifndef QUILLMEND_VERSION_TEXT
#error "the build gives the project version"
#endif

namespace quillmend::cli {
namespace {

constexpr std::uint32_t kAccessDenied = 5;  // ERROR_ACCESS_DENIED

const char kBadRootDir[] =
    "--root=%s is no RAD Studio 2007 root folder: it must be a full path, and the folder must hold \"Lib\"";
const char kBadSystemDir[] =
    "--system-dir=%s is no Windows system folder: it must be a full path to a folder that is there";
const char kNoImageSystemDir[] = "--image=%s holds no Windows system folder: neither \"%s\" nor \"%s\" is a folder";
const char kNotApplicable[] =
    "The System.pas workaround is not applied: \"%s\" exists, so RAD Studio compiles its own System unit";
const char kRunSystemPasAlone[] =
    "Leave the DefaultHandler patch out with --fix=system-pas to let the System.pas workaround run on its own: "
    "while this patch fails, the command stops before it.";
const char kStoppedBeforeFix[] = "Stopped before the %s: it was left as it was";
const char kAnotherCommandRunningText[] = "another Quillmend command is running";

RunError ErrorOf(const Exception& error) {
  const SystemReason& reason = error.Reason();
  const bool inMessage = std::string(error.what()).find(reason.text) != std::string::npos;
  return {error.what(), inMessage ? std::string() : reason.text, reason.code == kAccessDenied};
}

// The installation's folders as the window finds them, each replaced by its
// option when given and then checked as the system's answer is. Empty when
// both are usable, else the error.
std::string FindInstallDirs(const CommandLine& line, Environment& env, TInstallDirs& dirs, RunReport& report) {
  if (line.imageDir) {
    // The image's own system folder: the system is not asked.
    const std::string systemDir = ImageSystemDir(*line.imageDir, env.files);
    if (!AcceptNamedSystemDir(systemDir, env.files, dirs).empty()) {
      const std::string windows = systemDir.substr(0, systemDir.rfind('\\'));
      return Format(kNoImageSystemDir, {*line.imageDir, windows + "\\SysWOW64", windows + "\\System32"});
    }
  } else if (line.systemDir) {
    // Checked as --root is: a typo must not let the runtime package pass as missing.
    if (!AcceptNamedSystemDir(*line.systemDir, env.files, dirs).empty())
      return Format(kBadSystemDir, {*line.systemDir});
  } else {
    const std::string systemDirError = AcceptSystemDir(QuerySystemDirectory(env.system), dirs);
    if (!systemDirError.empty()) return systemDirError;
  }
  report.systemDir = dirs.SystemDir;
  // The registry is read only when no folder is given instead (--image needs one).
  const std::string rootDirError =
      AcceptRootDir(line.rootDir ? *line.rootDir : ReadRootDirValue(env.system), env.files, dirs);
  if (!rootDirError.empty()) return line.rootDir ? Format(kBadRootDir, {*line.rootDir}) : rootDirError;
  report.rootDir = dirs.RootDir;
  return {};
}

void AddResult(RunReport& report, FixId fix, const ConsoleFix& reporter) {
  if (reporter.Status() != psHidden) report.results.push_back({fix, DisplayOf(reporter.Status()).text});
}

bool Holds(Command command, TPatchStatus status) {
  if (command == Command::kPatch) return status == psApplied || status == psAlreadyApplied;
  return status == psRemoved || status == psNothingToDo;
}

// Patch or Uninstall as the window runs them, then what holds afterwards.
int RunFixes(const CommandLine& line, const TInstallDirs& dirs, ConsoleFix& defaultHandler, ConsoleFix& systemPas,
             Environment& env, RunReport& report) {
  const bool systemPasOffered = !systemPas.Withdrawn();
  try {
    const KeptFiles kept = line.command == Command::kPatch
                               ? RunPatchCommand(dirs, {defaultHandler, systemPas}, env.files)
                               : RunUninstallCommand(dirs, {defaultHandler, systemPas}, env.files);
    if (!kept.empty()) report.note = DescribeKept(kept);
  } catch (const Exception& error) {
    report.error = ErrorOf(error);
  }
  AddResult(report, FixId::kDefaultHandler, defaultHandler);
  AddResult(report, FixId::kSystemPas, systemPas);
  if (!systemPasOffered && !line.FixesGiven()) report.findings.push_back({FixId::kSystemPas, systemPas.Finding()});
  if (report.error) return kFailed;

  for (const ConsoleFix* fix : {&defaultHandler, &systemPas}) {
    if (!fix->LeftOutByStop()) continue;
    const char* what = fix == &defaultHandler ? "DefaultHandler patch" : "System.pas workaround";
    report.error = RunError{Format(kStoppedBeforeFix, {what}), {}, false};
    return kFailed;
  }
  if (defaultHandler.Asked() && !Holds(line.command, defaultHandler.Status())) return kFailed;
  if (!systemPas.Asked()) return kSucceeded;
  // The workaround is not offered where System.pas is, nor after it took
  // itself back there: an uninstall finds it not there, a patch asked for it
  // by name cannot give it, and one without --fix drops it as the window does.
  if (systemPas.Withdrawn()) {
    if (line.command != Command::kPatch || !line.FixesGiven()) return kSucceeded;
    report.error = RunError{Format(kNotApplicable, {SystemPasFilesOf(dirs).sourceFile}), {}, false};
    return kFailed;
  }
  return Holds(line.command, systemPas.Status()) ? kSucceeded : kFailed;
}

int RunStatus(const ConsoleFix& defaultHandler, const ConsoleFix& systemPas, RunReport& report) {
  bool holds = true;
  if (defaultHandler.Asked()) holds = SummaryOf(*report.state, FixId::kDefaultHandler) == FixSummary::kApplied;
  if (systemPas.Asked()) holds = holds && SummaryOf(*report.state, FixId::kSystemPas) == FixSummary::kApplied;
  return holds ? kSucceeded : kNotApplied;
}

int Run(const CommandLine& line, Environment& env, RunReport& report) {
  // Before anything is looked at: what another command is changing would be
  // read half done.
  std::unique_ptr<CommandLock::Hold> hold;
  if (line.command != Command::kStatus) {
    try {
      hold = env.commandLock.Take(line.WaitSeconds() * 1000u);
    } catch (const Exception& error) {
      report.error = ErrorOf(error);
      return kFailed;
    }
    if (!hold) {
      report.error = RunError{kAnotherCommandRunningText, {}, false};
      return kAnotherCommandRunning;
    }
  }
  TInstallDirs dirs;
  const std::string fatalError = FindInstallDirs(line, env, dirs, report);
  if (!fatalError.empty()) {
    report.error = RunError{fatalError, {}, false};
    return kNoInstallation;
  }
  // Without --fix, the boxes the window ticks at start: both, unless the
  // start-up probe withdraws the workaround.
  ConsoleFix defaultHandler(!line.FixesGiven() || line.defaultHandler, env.stopRequested);
  ConsoleFix systemPas(!line.FixesGiven() || line.systemPas, env.stopRequested);
  ProbeSystemPasWorkaround(dirs, systemPas, env.files);
  if (!line.FixesGiven() && systemPas.Withdrawn()) systemPas.SetAsked(false);
  // As the window advises only where the workaround's box is ticked and enabled.
  if (systemPas.Asked() && !systemPas.Withdrawn()) defaultHandler.SetLaterFixAloneAdvice(kRunSystemPasAlone);

  int code = kSucceeded;
  if (line.command != Command::kStatus) code = RunFixes(line, dirs, defaultHandler, systemPas, env, report);
  // The lines of patch and uninstall name no file's state: only status and the
  // JSON read the installation again, which costs a second read of every target.
  if (line.command != Command::kStatus && !line.json) return code;
  try {
    report.state = InspectInstallation(dirs, env.files);
  } catch (const Exception& error) {
    if (!report.error) report.error = ErrorOf(error);
    return kFailed;
  }
  return line.command == Command::kStatus ? RunStatus(defaultHandler, systemPas, report) : code;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, Environment& env) {
  const ParsedCommandLine parsed = ParseCommandLine(args);
  if (!parsed.error.empty()) {
    env.output.Err("quillmend-cli: " + parsed.error + "\nquillmend-cli --help gives the usage.\n");
    return kUsageError;
  }
  const CommandLine& line = parsed.line;
  if (line.request == Request::kHelp) {
    env.output.Out(kUsage);
    return kSucceeded;
  }
  if (line.request == Request::kVersion) {
    env.output.Out("quillmend-cli " QUILLMEND_VERSION_TEXT "\n");
    return kSucceeded;
  }
  RunReport report;
  report.command = line.command;
  const int code = Run(line, env, report);
  if (line.json) {
    env.output.OutUtf8(JsonReport(report, env.ansiToUtf8));
  } else if (!line.quiet) {
    env.output.Out(TextReport(report));
  }
  if (report.note) env.output.Err(*report.note + "\n");
  if (report.error) env.output.Err(ErrorText(*report.error));
  return code;
}

}  // namespace quillmend::cli
