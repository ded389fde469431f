#include "cli/run.h"

#include <exception>
#include <memory>

#include "cli/changes_recorder.h"
#include "cli/console_fix.h"
#include "cli/exit_codes.h"
#include "cli/logging_file_system.h"
#include "cli/offline_image.h"
#include "cli/run_log.h"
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

// A failure of the tool's own, with no call of the system behind it.
RunError MessageOnly(const std::string& message) { return {message, {}, 0, false}; }

RunError ErrorOf(const Exception& error, SystemInfo& system) {
  const SystemReason& reason = error.Reason();
  const bool inMessage = std::string(error.what()).find(reason.text) != std::string::npos;
  // Elevation brings the rights, but cures nothing where a file or folder
  // stands in the way.
  const bool advise = reason.code == kAccessDenied && !error.StandsInTheWay() && !system.IsElevated();
  return {error.what(), inMessage ? std::string() : reason.text, reason.code, advise};
}

// The installation's folders as the window finds them, each replaced by its
// option when given and then checked as the system's answer is. Empty when
// both are usable, else the error.
std::string FindInstallDirs(const CommandLine& line, Environment& env, FileSystem& files, TInstallDirs& dirs,
                            RunReport& report) {
  if (line.imageDir) {
    // The image's own system folder: the system is not asked.
    const std::string systemDir = ImageSystemDir(*line.imageDir, files);
    if (!AcceptNamedSystemDir(systemDir, files, dirs).empty()) {
      const std::string windows = systemDir.substr(0, systemDir.rfind('\\'));
      return Format(kNoImageSystemDir, {*line.imageDir, windows + "\\SysWOW64", windows + "\\System32"});
    }
  } else if (line.systemDir) {
    // Checked as --root is: a typo must not let the runtime package pass as missing.
    if (!AcceptNamedSystemDir(*line.systemDir, files, dirs).empty()) return Format(kBadSystemDir, {*line.systemDir});
  } else {
    const std::string systemDirError = AcceptSystemDir(QuerySystemDirectory(env.system), dirs);
    if (!systemDirError.empty()) return systemDirError;
  }
  report.systemDir = dirs.SystemDir;
  // The registry is read only when no folder is given instead (--image needs one).
  const std::string rootDirError =
      AcceptRootDir(line.rootDir ? *line.rootDir : ReadRootDirValue(env.system), files, dirs);
  if (!rootDirError.empty()) return line.rootDir ? Format(kBadRootDir, {*line.rootDir}) : rootDirError;
  report.rootDir = dirs.RootDir;
  return {};
}

FixResultKind ResultOf(TPatchStatus status) {
  switch (status) {
    case psApplied: return FixResultKind::kApplied;
    case psAlreadyApplied: return FixResultKind::kAlreadyApplied;
    case psRemoved: return FixResultKind::kRemoved;
    case psNothingToDo: return FixResultKind::kNothingToDo;
    case psHidden: return FixResultKind::kSkipped;
    default: return FixResultKind::kFailed;
  }
}

void AddResult(RunReport& report, FixId fix, const ConsoleFix& reporter) {
  const TPatchStatus status = reporter.Status();
  FixResultKind result = ResultOf(status);
  if (reporter.Withdrawn() && result != FixResultKind::kFailed) result = FixResultKind::kWithdrawn;
  std::optional<std::string> text;
  if (status != psHidden) text = DisplayOf(status).text;
  report.results.push_back({fix, result, text});
}

bool Holds(Command command, TPatchStatus status) {
  if (command == Command::kPatch) return status == psApplied || status == psAlreadyApplied;
  return status == psRemoved || status == psNothingToDo;
}

// Patch or Uninstall as the window runs them, then what holds afterwards.
int RunFixes(const CommandLine& line, const TInstallDirs& dirs, ConsoleFix& defaultHandler, ConsoleFix& systemPas,
             Environment& env, FileSystem& files, RunReport& report) {
  const bool systemPasOffered = !systemPas.Withdrawn();
  try {
    const KeptFiles kept = line.command == Command::kPatch
                               ? RunPatchCommand(dirs, {defaultHandler, systemPas}, files)
                               : RunUninstallCommand(dirs, {defaultHandler, systemPas}, files);
    if (!kept.empty()) report.note = DescribeKept(kept);
  } catch (const Exception& error) {
    report.error = ErrorOf(error, env.system);
  }
  for (const FixId fix : report.fixes)
    AddResult(report, fix, fix == FixId::kDefaultHandler ? defaultHandler : systemPas);
  if (!systemPasOffered && !line.FixesGiven()) report.findings.push_back({FixId::kSystemPas, systemPas.Finding()});
  // A stop that came before every asked fix was done.
  const bool stopped = defaultHandler.StopSeen() || systemPas.StopSeen();
  if (report.error) return stopped ? kStopped : kFailed;

  for (const ConsoleFix* fix : {&defaultHandler, &systemPas}) {
    if (!fix->LeftOutByStop()) continue;
    const char* what = fix == &defaultHandler ? "DefaultHandler patch" : "System.pas workaround";
    report.error = MessageOnly(Format(kStoppedBeforeFix, {what}));
    return kStopped;
  }
  if (defaultHandler.Asked() && !Holds(line.command, defaultHandler.Status())) return kFailed;
  if (!systemPas.Asked()) return kSucceeded;
  // The workaround is not offered where System.pas is, nor after it took
  // itself back there: an uninstall finds it not there, a patch asked for it
  // by name cannot give it, and one without --fix drops it as the window does.
  if (systemPas.Withdrawn()) {
    if (line.command != Command::kPatch || !line.FixesGiven()) return kSucceeded;
    report.error = MessageOnly(Format(kNotApplicable, {SystemPasFilesOf(dirs).sourceFile}));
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

int Run(const CommandLine& line, Environment& env, FileSystem& files, RunLog* log, RunReport& report) {
  // Before anything is looked at: what another command is changing would be
  // read half done.
  std::unique_ptr<CommandLock::Hold> hold;
  if (line.command != Command::kStatus) {
    try {
      hold = env.commandLock.Take(line.WaitSeconds() * 1000u);
    } catch (const Exception& error) {
      report.error = ErrorOf(error, env.system);
      return kFailed;
    }
    if (!hold) {
      report.error = MessageOnly(kAnotherCommandRunningText);
      return kAnotherCommandRunning;
    }
  }
  TInstallDirs dirs;
  const std::string fatalError = FindInstallDirs(line, env, files, dirs, report);
  if (!fatalError.empty()) {
    report.error = MessageOnly(fatalError);
    return kNoInstallation;
  }
  if (log) log->Folders(dirs);
  // Without --fix, the boxes the window ticks at start: both, unless the
  // start-up probe withdraws the workaround.
  ConsoleFix defaultHandler(!line.FixesGiven() || line.defaultHandler, env.stopRequested);
  ConsoleFix systemPas(!line.FixesGiven() || line.systemPas, env.stopRequested);
  // The probe decides what the workaround's rows show and whether the commands
  // clear the release unit's parked copies: a status without the workaround
  // has neither, and skips its look-ups.
  if (systemPas.Asked() || line.command != Command::kStatus) ProbeSystemPasWorkaround(dirs, systemPas, files);
  if (!line.FixesGiven() && systemPas.Withdrawn()) {
    systemPas.SetAsked(false);
    // Status names only what it judges: its exit code leaves the workaround
    // out here, and no result says why, as those of patch and uninstall do.
    if (line.command == Command::kStatus) report.fixes = {FixId::kDefaultHandler};
  }
  // As the window advises only where the workaround's box is ticked and enabled.
  if (systemPas.Asked() && !systemPas.Withdrawn()) defaultHandler.SetLaterFixAloneAdvice(kRunSystemPasAlone);

  int code = kSucceeded;
  if (line.command != Command::kStatus) code = RunFixes(line, dirs, defaultHandler, systemPas, env, files, report);
  // The lines of patch and uninstall name no file's state: only status and the
  // JSON read the installation again, which costs a second read of every target.
  if (line.command != Command::kStatus && !line.json) return code;
  try {
    report.state = InspectInstallation(dirs, files);
  } catch (const Exception& error) {
    if (!report.error) report.error = ErrorOf(error, env.system);
    return kFailed;
  }
  return line.command == Command::kStatus ? RunStatus(defaultHandler, systemPas, report) : code;
}

// The fixes a command asks for, in the order they run: those named by --fix,
// else both, as the window ticks them at start.
std::vector<FixId> AskedFixes(const CommandLine& line) {
  std::vector<FixId> fixes;
  if (!line.FixesGiven() || line.defaultHandler) fixes.push_back(FixId::kDefaultHandler);
  if (!line.FixesGiven() || line.systemPas) fixes.push_back(FixId::kSystemPas);
  return fixes;
}

void Report(const CommandLine& line, const RunReport& report, Environment& env) {
  if (line.json) {
    env.output.OutUtf8(JsonReport(report, env.ansiToUtf8));
  } else if (!line.quiet) {
    env.output.Out(TextReport(report));
  }
  if (report.note) env.output.Err(*report.note + "\n");
  if (report.error) env.output.Err(ErrorText(*report.error));
}

}  // namespace

int RunCli(const std::vector<std::string>& args, Environment& env) {
  const ParsedCommandLine parsed = ParseCommandLine(args);
  if (!parsed.error.empty()) {
    env.output.Err("quillmend-cli: " + parsed.error + "\nquillmend-cli --help gives the usage.\n");
    if (parsed.line.json) {
      RunReport report;
      if (parsed.commandGiven) report.command = parsed.line.command;
      report.exitCode = kUsageError;
      report.error = MessageOnly(parsed.error);
      env.output.OutUtf8(JsonReport(report, env.ansiToUtf8));
    }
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
  report.fixes = AskedFixes(line);

  // A log that cannot be opened stops the run before it looks at anything.
  std::unique_ptr<RunLog> log;
  if (line.logFile) {
    try {
      log = std::make_unique<RunLog>(env.openLog(*line.logFile), env.ansiToUtf8);
    } catch (const Exception& error) {
      report.error = ErrorOf(error, env.system);
      report.exitCode = kFailed;
      Report(line, report, env);
      return kFailed;
    }
    log->Start(QUILLMEND_VERSION_TEXT, args);
  }
  // The run works through the environment's file system, logged with --log
  // and watched for changes.
  std::unique_ptr<LoggingFileSystem> logged;
  if (log) logged = std::make_unique<LoggingFileSystem>(env.files, *log);
  ChangesRecorder files(logged ? *logged : env.files);

  report.exitCode = Run(line, env, files, log.get(), report);
  report.changed = files.Changed();
  if (log) log->End(report);
  Report(line, report, env);
  if (log && log->WriteFailure()) env.output.Err(*log->WriteFailure() + "\n");
  return report.exitCode;
}

int RunCliGuarded(const std::vector<std::string>& args, Environment& env) {
  try {
    return RunCli(args, env);
  } catch (const std::exception& error) {
    env.output.Err(std::string(error.what()) + "\n");
    return kFailed;
  }
}

}  // namespace quillmend::cli
