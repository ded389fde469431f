#include "fixes/system_pas_workaround.h"

#include <string>

#include "engine/patch_engine.h"
#include "fixes/interrupted_swap.h"
#include "fixes/patch_status.h"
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

struct SystemPasFiles {
  std::string sourceFile, releaseUnit, debugUnit, debugBackup;
};

SystemPasFiles FilesOf(const TInstallDirs& dirs) {
  const std::string debugUnit = dirs.RootDir + kDebugUnit;
  return {dirs.RootDir + kSourceFile, dirs.RootDir + kReleaseUnit, debugUnit, debugUnit + kDebugBackupSuffix};
}

// The debug backup takes the debug unit's name again; the release copy it
// replaces is parked under `parkingSuffix` and then dropped. Without a debug
// unit a swap was cut short: the backup just gets its name back, and what the
// cut-short run left under the transient names goes if it is a copy of the
// release unit.
void PutDebugUnitBack(const SystemPasFiles& files, const char* parkingSuffix, FileSystem& fs) {
  const std::string& unit = files.debugUnit;
  if (IsNameEmpty(unit, fs)) {
    FinishCutShortSwap(unit, files.debugBackup, files.releaseUnit, Derivation::kCopy,
                       {unit + kTemporaryCopySuffix, unit + kRemovalParkingSuffix, unit + kScratchSuffix}, fs);
    return;
  }
  const std::string parked = unit + parkingSuffix;
  ReplaceFile(files.debugBackup, unit, parked, fs);
  RemoveTransient(parked, fs);
}

// The source file has appeared while the workaround is installed: the debug
// unit comes back and the fix is not offered again in this run.
void RemoveAutomatically(const SystemPasFiles& files, widgets::TCheckBox& chkSystemPasPatch,
                         widgets::TLabel& lblSystemPasPatchStatus, FileSystem& fs) {
  try {
    PutDebugUnitBack(files, kRemovalParkingSuffix, fs);
    ShowStatus(lblSystemPasPatchStatus, psRemoved);
    chkSystemPasPatch.SetChecked(false);  // its click handler greys the description
    chkSystemPasPatch.SetEnabled(false);
  } catch (...) {
    ShowStatus(lblSystemPasPatchStatus, psUninstallFailed);
    throw;
  }
}

void Install(const SystemPasFiles& files, widgets::TLabel& lblSystemPasPatchStatus, FileSystem& fs) {
  const std::string temporaryCopy = files.debugUnit + kTemporaryCopySuffix;
  try {
    // The copy is always a new file: a leftover goes first, and whatever
    // takes its name meanwhile is never written through.
    RemoveTransient(temporaryCopy, fs);
  } catch (...) {
    ShowStatus(lblSystemPasPatchStatus, psFailed);
    throw;
  }
  if (!fs.Copy(files.releaseUnit, temporaryCopy)) {
    ShowStatus(lblSystemPasPatchStatus, psFailed);
    throw Exception::CreateFmt("Cannot copy file \"%s\" to \"%s\"", {files.releaseUnit, temporaryCopy});
  }
  try {
    ReplaceFile(temporaryCopy, files.debugUnit, files.debugBackup, fs);
    ShowStatus(lblSystemPasPatchStatus, psApplied);
  } catch (...) {
    fs.Delete(temporaryCopy);
    ShowStatus(lblSystemPasPatchStatus, psFailed);
    throw;
  }
}

enum class Installed { kNo, kYes, kSourceBack, kCutShort };

// Whether the workaround is installed, and if so whether the source file has
// appeared since, or whether its debug unit is missing (a swap cut short).
// A failure to find out shows "Patch failed" and goes on.
Installed StateOf(const SystemPasFiles& files, widgets::TLabel& lblSystemPasPatchStatus, FileSystem& fs) {
  try {
    if (!fs.Exists(files.debugBackup)) return Installed::kNo;
    if (fs.Exists(files.sourceFile)) return Installed::kSourceBack;
    return fs.Exists(files.debugUnit) ? Installed::kYes : Installed::kCutShort;
  } catch (...) {
    ShowStatus(lblSystemPasPatchStatus, psFailed);
    throw;
  }
}

}  // namespace

void ApplySystemPasWorkaround(const TInstallDirs& dirs, widgets::TCheckBox& chkSystemPasPatch,
                              widgets::TLabel& lblSystemPasPatchStatus, FileSystem& fs) {
  const SystemPasFiles files = FilesOf(dirs);
  const Installed state = StateOf(files, lblSystemPasPatchStatus, fs);
  if (state == Installed::kNo) {
    Install(files, lblSystemPasPatchStatus, fs);
  } else if (state == Installed::kSourceBack) {
    RemoveAutomatically(files, chkSystemPasPatch, lblSystemPasPatchStatus, fs);
  } else if (state == Installed::kCutShort) {
    ShowStatus(lblSystemPasPatchStatus, psFailed);
    ThrowCutShort(files.debugUnit, files.debugBackup);
  } else {
    ShowStatus(lblSystemPasPatchStatus, psAlreadyApplied);
  }
}

void RemoveSystemPasWorkaround(const TInstallDirs& dirs, widgets::TLabel& lblSystemPasPatchStatus, FileSystem& fs) {
  const SystemPasFiles files = FilesOf(dirs);
  try {
    if (!fs.Exists(files.debugBackup)) {
      ShowStatus(lblSystemPasPatchStatus, psNothingToDo);
      return;
    }
    PutDebugUnitBack(files, kUninstallParkingSuffix, fs);
    ShowStatus(lblSystemPasPatchStatus, psRemoved);
  } catch (...) {
    ShowStatus(lblSystemPasPatchStatus, psUninstallFailed);
    throw;
  }
}

void ProbeSystemPasWorkaround(const TInstallDirs& dirs, widgets::TCheckBox& chkSystemPasPatch,
                              widgets::TLabel& lblSystemPasPatchStatus, FileSystem& fs) {
  const SystemPasFiles files = FilesOf(dirs);
  bool installed = false;
  try {
    if (!fs.Exists(files.sourceFile)) return;
    installed = fs.Exists(files.debugBackup);
  } catch (const Exception&) {
    // A name that cannot be looked at leaves the controls as designed: the
    // fix stays offered, and the commands meet the same failure and report it.
    return;
  }
  if (installed) {
    lblSystemPasPatchStatus.SetCaption("Uninstall");
  } else {
    chkSystemPasPatch.SetChecked(false);  // its click handler greys the description
    chkSystemPasPatch.SetEnabled(false);
    lblSystemPasPatchStatus.SetCaption("System.pas exists");
  }
  lblSystemPasPatchStatus.SetVisible(true);
}

}  // namespace quillmend
