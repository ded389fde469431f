#include "cli/run_report.h"

#include <cstdio>

namespace quillmend::cli {
namespace {

constexpr FixId kFixes[] = {FixId::kDefaultHandler, FixId::kSystemPas};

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

// A JSON string of UTF-8 text: quotes, backslashes and control characters escaped.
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

const char* FixName(FixId fix) { return fix == FixId::kDefaultHandler ? "default-handler" : "system-pas"; }

const char* StateName(TargetState state) {
  switch (state) {
    case TargetState::kPatched: return "patched";
    case TargetState::kUnpatched: return "unpatched";
    case TargetState::kMissing: return "missing";
    case TargetState::kNoSignature: return "no-signature";
    case TargetState::kUnsafe: return "unsafe";
    case TargetState::kInterrupted: return "interrupted";
    case TargetState::kForeignBackup: return "foreign-backup";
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
  for (const FixResult& result : report.results) text += std::string(FixName(result.fix)) + ": " + result.text + "\n";
  for (const FixResult& finding : report.findings)
    text += std::string(FixName(finding.fix)) + ": " + finding.text + "\n";
  return text;
}

std::string ErrorText(const RunError& error) {
  std::string text = error.message + "\n";
  if (!error.reason.empty()) text += error.reason + "\n";
  if (error.accessDenied) text += "Access was denied: run quillmend-cli elevated, as an administrator.\n";
  return text;
}

std::string JsonReport(const RunReport& report, const AnsiToUtf8& toUtf8) {
  const Json json(toUtf8);
  std::string out = "{\n";
  out += "  \"rootDir\": " + json.TextOrNull(report.rootDir) + ",\n";
  out += "  \"systemDir\": " + json.TextOrNull(report.systemDir) + ",\n";
  out += "  \"targets\": [";
  if (report.state) {
    const std::vector<TargetInspection>& targets = report.state->targets;
    for (std::size_t i = 0; i < targets.size(); ++i)
      out += std::string(i ? ",\n    " : "\n    ") + JsonTarget(json, targets[i], report.state->systemPasSourceExists);
    if (!targets.empty()) out += "\n  ";
  }
  out += "],\n";
  if (report.command == Command::kStatus) {
    out += "  \"summary\": {";
    if (report.state) {
      for (const FixId fix : kFixes) {
        out += std::string(fix == kFixes[0] ? "" : ", ") + JsonString(FixName(fix)) + ": " +
               JsonString(SummaryName(SummaryOf(*report.state, fix)));
      }
    }
    out += "},\n";
  } else {
    out += "  \"results\": {";
    for (std::size_t i = 0; i < report.results.size(); ++i) {
      out += std::string(i ? ", " : "") + JsonString(FixName(report.results[i].fix)) + ": " +
             JsonString(report.results[i].text);
    }
    out += "},\n";
  }
  out += "  \"error\": " + (report.error ? json.Text(report.error->message) : std::string("null")) + ",\n";
  const bool hasReason = report.error && !report.error->reason.empty();
  out += "  \"reason\": " + (hasReason ? json.Text(report.error->reason) : std::string("null")) + ",\n";
  out += "  \"note\": " + json.TextOrNull(report.note) + "\n";
  return out + "}\n";
}

}  // namespace quillmend::cli
