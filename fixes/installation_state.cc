#include "fixes/installation_state.h"

#include "engine/patch_engine.h"
#include "engine/row_file_system.h"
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

TargetInspection InspectDefaultHandlerTarget(const std::string& fileName, FileSystem& inner) {
  // Every name beside the file is looked at: one listing answers them all.
  RowFileSystem fs(inner, fileName, SuffixesBeside(kDefaultHandlerBackup));
  TargetInspection target{FixId::kDefaultHandler,        fileName,
                          TargetState::kMissing,         {},
                          LeftoversBeside(fileName, fs), KeptFilesBeside(fileName, fs)};
  const std::string backup = fileName + kDefaultHandlerBackup;
  const bool backupFile = fs.Exists(backup);
  const bool backupFolder = !backupFile && fs.FolderExists(backup);
  if (backupFile || backupFolder) target.backup = backup;
  // As the commands judge it: a missing file beside its backup is a swap cut
  // short; a folder in the file's place is refused.
  if (!fs.Exists(fileName)) {
    if (fs.FolderExists(fileName)) {
      target.state = TargetState::kUnsafe;
    } else {
      target.state = target.backup.empty() ? TargetState::kMissing : TargetState::kInterrupted;
    }
    return target;
  }
  if (backupFolder) {
    target.state = TargetState::kForeignBackup;
  } else if (target.backup.empty()) {
    target.state = StateOf(InspectFile(fileName, fs));
  } else {
    // A backup that the commands would not trust: a patched file is not that
    // backup patched (Uninstall), any other is not that backup byte for byte
    // (Patch).
    const BackupInspection inspection = InspectFileAndBackup(fileName, backup, fs);
    target.state = inspection.backupIsOriginal ? StateOf(inspection.state) : TargetState::kForeignBackup;
  }
  return target;
}

// The workaround counts as installed exactly while the debug backup exists and
// the debug unit is the release unit byte for byte.
TargetInspection InspectSystemPasTarget(const SystemPasFiles& files, FileSystem& inner) {
  const std::string& unit = files.debugUnit;
  RowFileSystem fs(inner, unit, SuffixesBeside(files.debugBackup.substr(unit.size())));
  TargetInspection target{FixId::kSystemPas,        unit, TargetState::kMissing, {}, LeftoversBeside(unit, fs),
                          KeptFilesBeside(unit, fs)};
  const bool backupThere = fs.Exists(files.debugBackup);
  const bool backupFolder = !backupThere && fs.FolderExists(files.debugBackup);
  if (backupThere || backupFolder) target.backup = files.debugBackup;
  if (fs.FolderExists(unit)) {
    target.state = TargetState::kUnsafe;
  } else if (backupFolder) {
    target.state = TargetState::kForeignBackup;  // an install would fail on it
  } else if (!fs.Exists(unit)) {
    target.state = backupThere ? TargetState::kInterrupted : TargetState::kMissing;
  } else if (!backupThere) {
    target.state = TargetState::kUnpatched;
  } else {
    const bool releaseCopy = fs.Exists(files.releaseUnit) && IsMadeFrom(unit, files.releaseUnit, Derivation::kCopy, fs);
    target.state = releaseCopy ? TargetState::kPatched : TargetState::kForeignBackup;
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

}  // namespace quillmend
