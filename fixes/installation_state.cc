#include "fixes/installation_state.h"

#include "engine/patch_engine.h"
#include "fixes/default_handler_patch.h"
#include "fixes/interrupted_swap.h"
#include "fixes/system_pas_workaround.h"

namespace quillmend {
namespace {

constexpr const char* kDefaultHandlerBackup = ".org";

std::vector<std::string> LeftoversBeside(const std::string& fileName, FileSystem& fs) {
  std::vector<std::string> leftovers;
  for (const char* suffix : kTransientSuffixes)
    if (fs.Exists(fileName + suffix)) leftovers.push_back(fileName + suffix);
  return leftovers;
}

TargetState StateOf(FileState state) {
  switch (state) {
    case FileState::kNoFile: return TargetState::kMissing;
    case FileState::kNoSignature: return TargetState::kNoSignature;
    case FileState::kUnsafe: return TargetState::kUnsafe;
    case FileState::kUnpatched: return TargetState::kUnpatched;
    case FileState::kPatched: return TargetState::kPatched;
  }
  return TargetState::kUnsafe;
}

TargetInspection InspectDefaultHandlerTarget(const std::string& fileName, FileSystem& fs) {
  TargetInspection target{FixId::kDefaultHandler, fileName, TargetState::kMissing, {}, LeftoversBeside(fileName, fs)};
  const std::string backup = fileName + kDefaultHandlerBackup;
  if (fs.Exists(backup)) target.backup = backup;
  // As the commands judge it: a missing file beside its backup is a swap cut short.
  if (IsNameEmpty(fileName, fs)) {
    target.state = target.backup.empty() ? TargetState::kMissing : TargetState::kInterrupted;
  } else {
    target.state = StateOf(InspectFile(fileName, fs));
  }
  return target;
}

// The workaround counts as installed exactly while the debug backup exists.
TargetInspection InspectSystemPasTarget(const SystemPasFiles& files, FileSystem& fs) {
  const std::string& unit = files.debugUnit;
  TargetInspection target{FixId::kSystemPas, unit, TargetState::kMissing, {}, LeftoversBeside(unit, fs)};
  const bool installed = fs.Exists(files.debugBackup);
  if (installed) target.backup = files.debugBackup;
  const bool unitThere = !IsNameEmpty(unit, fs);
  if (installed) {
    target.state = unitThere ? TargetState::kPatched : TargetState::kInterrupted;
  } else {
    target.state = unitThere ? TargetState::kUnpatched : TargetState::kMissing;
  }
  return target;
}

}  // namespace

InstallationState InspectInstallation(const TInstallDirs& dirs, FileSystem& fs) {
  InstallationState state;
  for (const DefaultHandlerTarget& target : DefaultHandlerTargets)
    state.targets.push_back(InspectDefaultHandlerTarget(dirs.*target.baseDir + target.installPath, fs));
  const SystemPasFiles files = SystemPasFilesOf(dirs);
  state.targets.push_back(InspectSystemPasTarget(files, fs));
  state.systemPasSourceExists = fs.Exists(files.sourceFile);
  return state;
}

FixSummary SummaryOf(const InstallationState& state, FixId fix) {
  bool holds = false, begun = false, rest = true;
  for (const TargetInspection& target : state.targets) {
    if (target.fix != fix) continue;
    holds = holds || target.state == TargetState::kPatched;
    begun = begun || target.state == TargetState::kPatched || target.state == TargetState::kInterrupted;
    rest = rest && (target.state == TargetState::kPatched || target.state == TargetState::kMissing ||
                    target.state == TargetState::kNoSignature);
  }
  if (holds && rest) return FixSummary::kApplied;
  return begun ? FixSummary::kPartlyApplied : FixSummary::kNotApplied;
}

}  // namespace quillmend
