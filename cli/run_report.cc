#include "cli/run_report.h"

#include <cstdio>

namespace quillmend::cli {
namespace {

constexpr FixId kFixes[] = {FixId::kDefaultHandler, FixId::kSystemPas};

#ifndef QUILLMEND_VERSION_TEXT
#error "the build gives the project version"
#endif

constexpr int kJsonSchemaVersion = 1;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string TargetLine(const TargetInspection& target, bool systemPasSourceExists) {
  std::string line = Quoted(target.path) + ": " + StateName(target.state);
  if (!target.backup.empty()) line += "; backup " + Quoted(target.backup);
  for (const std::string& leftover : target.leftovers) line += "; leftover " + Quoted(leftover);
  for (const std::string& kept : target.kept) line += "; kept " + Quoted(kept);
  if (target.fix == FixId::kSystemPas) line += systemPasSourceExists ? "; System.pas exists" : "; no System.pas";
  return line + "\n";
}

std::string SummaryLine(const InstallationState& state) {
  std::string line;
  for (const FixId fix : kFixes) {
    if (!line.empty()) line += "; ";
    line += std::string(FixName(fix)) + ": " + SummaryName(SummaryOf(state, fix));
  }
  return line + "\n";
}

class Json {
 public:
  explicit Json(const AnsiToUtf8& toUtf8) : toUtf8_(toUtf8) {}
  std::string Text(const std::string& ansi) const { return JsonString(toUtf8_(ansi)); }
  std::string TextOrNull(const std::optional<std::string>& ansi) const { return ansi ? Text(*ansi) : "null"; }

 private:
  const AnsiToUtf8& toUtf8_;
};

std::string JsonTarget(const Json& json, const TargetInspection& target, bool systemPasSourceExists) {
  std::string out = "{\"fix\": " + JsonString(FixName(target.fix)) + ", \"path\": " + json.Text(target.path) +
                    ", \"state\": " + JsonString(StateName(target.state)) +
                    ", \"backup\": " + (target.backup.empty() ? "null" : json.Text(target.backup)) +
                    ", \"leftovers\": [";
  for (std::size_t i = 0; i < target.leftovers.size(); ++i) out += (i ? ", " : "") + json.Text(target.leftovers[i]);
  out += "], \"kept\": [";
  for (std::size_t i = 0; i < target.kept.size(); ++i) out += (i ? ", " : "") + json.Text(target.kept[i]);
  out += "]";
  if (target.fix == FixId::kSystemPas)
    out += std::string(", \"systemPasExists\": ") + (systemPasSourceExists ? "true" : "false");
  return out + "}";
}

}  // namespace

const char* CommandName(Command command) {
  switch (command) {
    case Command::kStatus: return "status";
    case Command::kPatch: return "patch";
    case Command::kUninstall: return "uninstall";
  }
  return "?";
}

const char* FixName(FixId fix) { return fix == FixId::kDefaultHandler ? "default-handler" : "system-pas"; }

const char* ResultName(FixResultKind result) {
  switch (result) {
    case FixResultKind::kApplied: return "applied";
    case FixResultKind::kAlreadyApplied: return "already-applied";
    case FixResultKind::kRemoved: return "removed";
    case FixResultKind::kNothingToDo: return "nothing-to-do";
    case FixResultKind::kFailed: return "failed";
    case FixResultKind::kSkipped: return "skipped";
    case FixResultKind::kWithdrawn: return "withdrawn";
  }
  return "?";
}

const char* SummaryName(FixSummary summary) {
  switch (summary) {
    case FixSummary::kApplied: return "applied";
    case FixSummary::kPartlyApplied: return "partly applied";
    case FixSummary::kNotApplied: return "not applied";
  }
  return "?";
}

std::string TextReport(const RunReport& report) {
  std::string text;
  if (report.command == Command::kStatus) {
    if (!report.state) return text;
    for (const TargetInspection& target : report.state->targets)
      text += TargetLine(target, report.state->systemPasSourceExists);
    return text + SummaryLine(*report.state);
  }
  for (const FixResult& result : report.results)
    if (result.text) text += std::string(FixName(result.fix)) + ": " + *result.text + "\n";
  for (const FixFinding& finding : report.findings)
    text += std::string(FixName(finding.fix)) + ": " + finding.text + "\n";
  return text;
}

std::string ErrorText(const RunError& error) {
  std::string text = error.message + "\n";
  if (!error.reason.empty()) text += error.reason + "\n";
  if (error.adviseElevation) text += "Access was denied: run quillmend-cli elevated, as an administrator.\n";
  return text;
}

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string JsonReport(const RunReport& report, const AnsiToUtf8& toUtf8) {
  const Json json(toUtf8);
  const auto line = [](const char* key, const std::string& value, bool last = false) {
    return std::string("  ") + JsonString(key) + ": " + value + (last ? "\n" : ",\n");
  };
  std::string out = "{\n";
  out += line("schemaVersion", std::to_string(kJsonSchemaVersion));
  out += line("version", JsonString(QUILLMEND_VERSION_TEXT));
  out += line("command", report.command ? JsonString(CommandName(*report.command)) : "null");
  std::string fixes;
  for (const FixId fix : report.fixes) fixes += (fixes.empty() ? "" : ", ") + JsonString(FixName(fix));
  out += line("fixes", "[" + fixes + "]");
  out += line("changed", report.changed ? "true" : "false");
  out += line("exitCode", std::to_string(report.exitCode));
  const bool hasCode = report.error && report.error->code != 0;
  out += line("errorCode", hasCode ? std::to_string(report.error->code) : "null");
  out += line("error", report.error ? json.Text(report.error->message) : "null");
  const bool hasReason = report.error && !report.error->reason.empty();
  out += line("reason", hasReason ? json.Text(report.error->reason) : "null");
  out += line("note", json.TextOrNull(report.note));
  out += line("rootDir", json.TextOrNull(report.rootDir));
  out += line("systemDir", json.TextOrNull(report.systemDir));
  std::string targets;
  if (report.state) {
    for (const TargetInspection& target : report.state->targets)
      targets +=
          (targets.empty() ? "\n    " : ",\n    ") + JsonTarget(json, target, report.state->systemPasSourceExists);
    if (!targets.empty()) targets += "\n  ";
  }
  const bool status = report.command == Command::kStatus;
  out += line("targets", "[" + targets + "]", !report.command);
  if (!report.command) return out + "}\n";
  if (status) {
    std::string summary;
    if (report.state) {
      for (const FixId fix : kFixes)
        summary += (summary.empty() ? "" : ", ") + JsonString(FixName(fix)) + ": " +
                   JsonString(SummaryName(SummaryOf(*report.state, fix)));
    }
    return out + line("summary", "{" + summary + "}", true) + "}\n";
  }
  std::string results;
  for (const FixResult& result : report.results) {
    results += (results.empty() ? "" : ", ") + JsonString(FixName(result.fix)) +
               ": {\"result\": " + JsonString(ResultName(result.result)) +
               ", \"text\": " + json.TextOrNull(result.text) + "}";
  }
  out += line("results", "{" + results + "}");
  std::string findings;
  for (const FixFinding& finding : report.findings)
    findings += (findings.empty() ? "" : ", ") + JsonString(FixName(finding.fix)) + ": " + json.Text(finding.text);
  return out + line("findings", "{" + findings + "}", true) + "}\n";
}

}  // namespace quillmend::cli
