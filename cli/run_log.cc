#include "cli/run_log.h"

#include "platform/exception.h"

namespace quillmend::cli {
namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// An argument as a command line would carry it: quoted when it holds a space
// or a quote, or is empty, its quotes escaped.
std::string Argument(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string quoted = "\"";
  for (const char c : arg) quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

std::string LoggedReason(const SystemReason& reason) {
  if (reason.code == 0 && reason.text.empty()) return "";
  return " (error " + std::to_string(reason.code) + (reason.text.empty() ? "" : ": " + reason.text) + ")";
}

void RunLog::Event(const std::string& ansi) {
  if (writeFailure_) return;
  std::string line = UtcTimeNow() + " " + toUtf8_(ansi);
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  try {
    file_->Append(line + "\r\n");
  } catch (const Exception& error) {
    writeFailure_ = error.what() + std::string(" The run went on without its log.");
  }
}

void RunLog::Start(const std::string& version, const std::vector<std::string>& args) {
  std::string commandLine = "quillmend-cli";
  for (const std::string& arg : args) commandLine += " " + Argument(arg);
  Event("start: quillmend-cli " + version + "; command line: " + commandLine);
}

void RunLog::Folders(const TInstallDirs& dirs) {
  Event("folders: RootDir " + Quoted(dirs.RootDir) + ", system folder " + Quoted(dirs.SystemDir));
}

void RunLog::End(const RunReport& report) {
  for (const FixResult& result : report.results) {
    Event("result " + std::string(FixName(result.fix)) + ": " + ResultName(result.result) +
          (result.text ? " (" + *result.text + ")" : ""));
  }
  for (const FixFinding& finding : report.findings)
    Event("finding " + std::string(FixName(finding.fix)) + ": " + finding.text);
  if (report.note) Event("note: " + *report.note);
  if (report.error) {
    Event("error: " + report.error->message + LoggedReason({report.error->code, report.error->reason}));
  }
  Event("exit " + std::to_string(report.exitCode) + "; changed: " + (report.changed ? "yes" : "no"));
}

}  // namespace quillmend::cli
