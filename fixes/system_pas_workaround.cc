#include "fixes/system_pas_workaround.h"

#include <string>

#include "engine/patch_engine.h"
#include "fixes/interrupted_swap.h"
#include "platform/exception.h"

namespace quillmend {
namespace {

constexpr const char* kSourceFile = "\\source\\Win32\\rtl\\sys\\System.pas";
constexpr const char* kReleaseUnit = "\\Lib\\System.dcu";
constexpr const char* kDebugUnit = "\\Lib\\Debug\\System.dcu";
constexpr const char* kDebugBackupSuffix = ".debugdcu";
constexpr const char* kTemporaryCopySuffix = ".patch.tmp";
constexpr const char* kRemovalParkingSuffix = ".restorefile";
constexpr const char* kScratchSuffix = ".delete_temporary.tmp";
// The uninstall parks the release copy under the temporary copy's name.
constexpr const char* kUninstallParkingSuffix = kTemporaryCopySuffix;

// The debug backup takes the debug unit's name again; the release copy it
// replaces is parked under `parkingSuffix` and then dropped. Without a debug
// unit a swap was cut short: the backup just gets its name back, and what the
// cut-short run left under the transient names goes if it is a copy of the
// release unit.
void PutDebugUnitBack(const SystemPasFiles& files, const char* parkingSuffix, FileSystem& fs, KeptFiles* kept) {
  const std::string& unit = files.debugUnit;
  if (IsNameEmpty(unit, fs)) {
    const std::string removalParking = unit + kRemovalParkingSuffix, scratch = unit + kScratchSuffix;
    for (const std::string& left : FinishCutShortSwap(unit, files.debugBackup, files.releaseUnit, Derivation::kCopy,
                                                      {unit + kTemporaryCopySuffix, removalParking, scratch}, fs)) {
      // Where the swap parks the debug unit it replaces (the temporary
      // copy's name also holds the install's new content: not named).
      if (kept && (left == removalParking || left == scratch)) kept->push_back({left, unit, files.debugBackup});
    }
    return;
  }
  const std::string parked = unit + parkingSuffix;
  ReplaceFile(files.debugBackup, unit, parked, fs);
  // The swap is done; a copy that stays goes with the next swap of the name.
  fs.Delete(parked);
}

// The source file has appeared while the workaround is installed: the debug
// unit comes back and the fix is not offered again in this run.
void RemoveAutomatically(const SystemPasFiles& files, FixReporter& report, FileSystem& fs, KeptFiles* kept) {
  try {
    PutDebugUnitBack(files, kRemovalParkingSuffix, fs, kept);
    report.ShowStatus(psRemoved);
    report.Withdraw();
  } catch (...) {
    report.ShowStatus(psUninstallFailed);
    throw;
  }
}

void Install(const SystemPasFiles& files, FixReporter& report, FileSystem& fs) {
  const std::string temporaryCopy = files.debugUnit + kTemporaryCopySuffix;
  try {
    // The copy is always a new file: a leftover goes first, and whatever
    // takes its name meanwhile is never written through.
    RemoveTransient(temporaryCopy, fs);
  } catch (...) {
    report.ShowStatus(psFailed);
    throw;
  }
  if (!fs.Copy(files.releaseUnit, temporaryCopy)) {
    report.ShowStatus(psFailed);
    throw Exception::CreateFmt("Cannot copy file \"%s\" to \"%s\"", {files.releaseUnit, temporaryCopy})
        .WithReason(fs.LastFailure());
  }
  try {
    ReplaceFile(temporaryCopy, files.debugUnit, files.debugBackup, fs);
    report.ShowStatus(psApplied);
  } catch (...) {
    fs.Delete(temporaryCopy);
    report.ShowStatus(psFailed);
    throw;
  }
}

// A run stopped after a swap's last rename leaves the release copy it parked
// beside the debug unit; after the automatic removal no command looks there
// again. While the debug unit is there no swap needs them: each that is the
// release unit byte for byte goes, anything else stays. Raises nothing: what
// cannot be looked at or deleted stays for a later start.
void RemoveParkedReleaseCopies(const SystemPasFiles& files, FileSystem& fs) {
  const std::string& unit = files.debugUnit;
  try {
    if (!fs.Exists(unit) || !fs.Exists(files.releaseUnit)) return;
    for (const char* suffix : {kTemporaryCopySuffix, kRemovalParkingSuffix, kScratchSuffix}) {
      const std::string parked = unit + suffix;
      if (fs.Exists(parked) && IsMadeFrom(parked, files.releaseUnit, Derivation::kCopy, fs)) fs.Delete(parked);
    }
  } catch (const Exception&) {
  }
}

enum class Installed { kNo, kYes, kSourceBack, kCutShort };

// Whether the workaround is installed, and if so whether the source file has
// appeared since, or whether its debug unit is missing (a swap cut short).
// A failure to find out shows "Patch failed" and goes on.
Installed StateOf(const SystemPasFiles& files, FixReporter& report, FileSystem& fs) {
  try {
    if (!fs.Exists(files.debugBackup)) return Installed::kNo;
    if (fs.Exists(files.sourceFile)) return Installed::kSourceBack;
    return fs.Exists(files.debugUnit) ? Installed::kYes : Installed::kCutShort;
  } catch (...) {
    report.ShowStatus(psFailed);
    throw;
  }
}

}  // namespace

SystemPasFiles SystemPasFilesOf(const TInstallDirs& dirs) {
  const std::string debugUnit = dirs.RootDir + kDebugUnit;
  return {dirs.RootDir + kSourceFile, dirs.RootDir + kReleaseUnit, debugUnit, debugUnit + kDebugBackupSuffix};
}

void ApplySystemPasWorkaround(const TInstallDirs& dirs, FixReporter& report, FileSystem& fs, KeptFiles* kept) {
  const SystemPasFiles files = SystemPasFilesOf(dirs);
  const Installed state = StateOf(files, report, fs);
  if (state == Installed::kNo) {
    Install(files, report, fs);
  } else if (state == Installed::kSourceBack) {
    RemoveAutomatically(files, report, fs, kept);
  } else if (state == Installed::kCutShort) {
    report.ShowStatus(psFailed);
    ThrowCutShort(files.debugUnit, files.debugBackup);
  } else {
    report.ShowStatus(psAlreadyApplied);
  }
}

void RemoveSystemPasWorkaround(const TInstallDirs& dirs, FixReporter& report, FileSystem& fs, KeptFiles* kept) {
  const SystemPasFiles files = SystemPasFilesOf(dirs);
  try {
    if (!fs.Exists(files.debugBackup)) {
      report.ShowStatus(psNothingToDo);
      return;
    }
    PutDebugUnitBack(files, kUninstallParkingSuffix, fs, kept);
    report.ShowStatus(psRemoved);
  } catch (...) {
    report.ShowStatus(psUninstallFailed);
    throw;
  }
}

void ProbeSystemPasWorkaround(const TInstallDirs& dirs, FixReporter& report, FileSystem& fs) {
  const SystemPasFiles files = SystemPasFilesOf(dirs);
  RemoveParkedReleaseCopies(files, fs);
  bool installed = false;
  try {
    if (!fs.Exists(files.sourceFile)) return;
    installed = fs.Exists(files.debugBackup);
  } catch (const Exception&) {
    // A name that cannot be looked at leaves the fix offered; the commands
    // meet the same failure and report it.
    return;
  }
  if (installed) {
    report.ShowFinding("Uninstall");
  } else {
    report.Withdraw();
    report.ShowFinding("System.pas exists");
  }
}

}  // namespace quillmend
