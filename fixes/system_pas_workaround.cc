#include "fixes/system_pas_workaround.h"

#include <string>

#include "engine/patch_engine.h"
#include "engine/row_file_system.h"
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

const char kForeignBackupMessage[] =
    "\"%s\" is not the debug unit that the workaround set aside: the workaround is installed only while \"%s\" is "
    "the release unit \"%s\" byte for byte, and it is not (a RAD Studio update may have replaced either unit "
    "since). Move \"%s\" away, then try again.";
const char kFolderMessage[] = "\"%s\" is a folder, not a file";

// What a run cut short left under the transient names beside the debug unit:
// each copy of the release unit goes, anything else is kept for good.
void ClearParkedCopies(const SystemPasFiles& files, FileSystem& fs, KeptFiles& kept) {
  const std::string& unit = files.debugUnit;
  ClearTransients(unit, files.releaseUnit, Derivation::kCopy,
                  {unit + kTemporaryCopySuffix, unit + kRemovalParkingSuffix, unit + kScratchSuffix}, fs, kept);
}

// The debug backup takes the debug unit's name again; the release copy it
// replaces is parked under `parkingSuffix` and then dropped. Without a debug
// unit a swap was cut short: the backup just gets its name back, and what the
// cut-short run left under the transient names goes if it is a copy of the
// release unit.
void PutDebugUnitBack(const SystemPasFiles& files, const char* parkingSuffix, FileSystem& fs, KeptFiles& kept) {
  const std::string& unit = files.debugUnit;
  if (IsNameEmpty(unit, fs)) {
    FinishCutShortSwap(unit, files.debugBackup, files.releaseUnit, Derivation::kCopy,
                       {unit + kTemporaryCopySuffix, unit + kRemovalParkingSuffix, unit + kScratchSuffix}, fs, kept);
    return;
  }
  ClearParkedCopies(files, fs, kept);
  const std::string parked = unit + parkingSuffix;
  ReplaceFile(files.debugBackup, unit, parked, fs);
  // The swap is done; a copy that stays goes with the next swap of the name.
  fs.Delete(parked);
}

// The source file has appeared while the workaround is installed: the debug
// unit comes back and the fix is not offered again in this run.
void RemoveAutomatically(const SystemPasFiles& files, FixReporter& report, FileSystem& fs, KeptFiles& kept) {
  try {
    PutDebugUnitBack(files, kRemovalParkingSuffix, fs, kept);
    report.ShowStatus(psRemoved);
    report.Withdraw();
  } catch (...) {
    report.ShowStatus(psUninstallFailed);
    throw;
  }
}

void Install(const SystemPasFiles& files, FixReporter& report, FileSystem& fs, KeptFiles& kept) {
  const std::string temporaryCopy = files.debugUnit + kTemporaryCopySuffix;
  try {
    // The copy is always a new file: a leftover goes first (or is kept for
    // good), and whatever takes its name meanwhile is never written through.
    ClearParkedCopies(files, fs, kept);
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

enum class Installed { kNo, kYes, kSourceBack, kCutShort, kForeignBackup, kFolder };

// Whether the workaround is installed: its backup is there and the debug unit
// is the release unit byte for byte. If so, whether the source file has
// appeared since; else whether the debug unit is missing (a swap cut short),
// a folder, or other content beside a backup the workaround did not make.
Installed StateOf(const SystemPasFiles& files, FileSystem& fs) {
  if (!fs.Exists(files.debugBackup)) return Installed::kNo;
  const bool unitThere = !IsNameEmpty(files.debugUnit, fs);
  if (unitThere) {
    if (fs.FolderExists(files.debugUnit)) return Installed::kFolder;
    if (!fs.Exists(files.releaseUnit) || !IsMadeFrom(files.debugUnit, files.releaseUnit, Derivation::kCopy, fs))
      return Installed::kForeignBackup;
  }
  if (fs.Exists(files.sourceFile)) return Installed::kSourceBack;
  return unitThere ? Installed::kYes : Installed::kCutShort;
}

// Whether the source file is there, for the status of a failure already on
// its way: a name that cannot be looked at counts as absent here.
bool SourceSeen(const SystemPasFiles& files, FileSystem& fs) {
  try {
    return fs.Exists(files.sourceFile);
  } catch (const Exception&) {
    return false;
  }
}

// The failure of a direction over a state it refuses, changing nothing.
[[noreturn]] void ThrowRefused(const SystemPasFiles& files, Installed state) {
  if (state == Installed::kCutShort) ThrowCutShort(files.debugUnit, files.debugBackup);
  if (state == Installed::kFolder) throw Exception::CreateFmt(kFolderMessage, {files.debugUnit});
  throw Exception::CreateFmt(kForeignBackupMessage,
                             {files.debugBackup, files.debugUnit, files.releaseUnit, files.debugBackup});
}

}  // namespace

SystemPasFiles SystemPasFilesOf(const TInstallDirs& dirs) {
  const std::string debugUnit = dirs.RootDir + kDebugUnit;
  return {dirs.RootDir + kSourceFile, dirs.RootDir + kReleaseUnit, debugUnit, debugUnit + kDebugBackupSuffix};
}

void ApplySystemPasWorkaround(const TInstallDirs& dirs, FixReporter& report, FileSystem& inner, KeptFiles* kept) {
  RowFileSystem fs(inner);  // each name asked once
  KeptFiles keptHere;
  KeptFiles& keptFiles = kept ? *kept : keptHere;
  const SystemPasFiles files = SystemPasFilesOf(dirs);
  Installed state = Installed::kNo;
  try {
    state = StateOf(files, fs);
    if (state == Installed::kCutShort || state == Installed::kFolder || state == Installed::kForeignBackup)
      ThrowRefused(files, state);
    if (state == Installed::kYes) ClearParkedCopies(files, fs, keptFiles);
  } catch (...) {
    // With the source there, the command was to take the workaround back.
    const bool refused = state != Installed::kNo && state != Installed::kYes;
    report.ShowStatus(refused && SourceSeen(files, fs) ? psUninstallFailed : psFailed);
    throw;
  }
  if (state == Installed::kNo) {
    Install(files, report, fs, keptFiles);
  } else if (state == Installed::kSourceBack) {
    RemoveAutomatically(files, report, fs, keptFiles);
  } else {
    report.ShowStatus(psAlreadyApplied);
  }
}

void RemoveSystemPasWorkaround(const TInstallDirs& dirs, FixReporter& report, FileSystem& inner, KeptFiles* kept) {
  RowFileSystem fs(inner);  // each name asked once
  KeptFiles keptHere;
  KeptFiles& keptFiles = kept ? *kept : keptHere;
  const SystemPasFiles files = SystemPasFilesOf(dirs);
  try {
    const Installed state = StateOf(files, fs);
    if (state == Installed::kNo) {
      if (fs.Exists(files.debugUnit)) ClearParkedCopies(files, fs, keptFiles);
      report.ShowStatus(psNothingToDo);
      return;
    }
    // The backup is put back only over the release unit's copy, or where the
    // debug unit's name is empty.
    if (state == Installed::kFolder || state == Installed::kForeignBackup) ThrowRefused(files, state);
    PutDebugUnitBack(files, kUninstallParkingSuffix, fs, keptFiles);
    report.ShowStatus(psRemoved);
  } catch (...) {
    report.ShowStatus(psUninstallFailed);
    throw;
  }
}

void RemoveParkedReleaseCopies(const TInstallDirs& dirs, FileSystem& inner) {
  RowFileSystem fs(inner);  // each name asked once
  const SystemPasFiles files = SystemPasFilesOf(dirs);
  const std::string& unit = files.debugUnit;
  try {
    if (!fs.Exists(unit) || !fs.Exists(files.releaseUnit)) return;
    for (const char* suffix : {kTemporaryCopySuffix, kRemovalParkingSuffix, kScratchSuffix}) {
      const std::string parked = unit + suffix;
      if (fs.Exists(parked) && IsMadeFrom(parked, files.releaseUnit, Derivation::kCopy, fs)) fs.Delete(parked);
    }
  } catch (const Exception&) {
    // What cannot be looked at or deleted stays, and status names it.
  }
}

void ProbeSystemPasWorkaround(const TInstallDirs& dirs, FixReporter& report, FileSystem& fs) {
  const SystemPasFiles files = SystemPasFilesOf(dirs);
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
