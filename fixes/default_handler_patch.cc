#include "fixes/default_handler_patch.h"

#include "engine/patch_engine.h"
#include "fixes/patch_status.h"

namespace quillmend {

void ApplyDefaultHandlerPatch(const TInstallDirs& dirs, widgets::TLabel& lblDefaultHandlerPatchStatus, FileSystem& fs) {
  try {
    bool changed = false;
    for (const DefaultHandlerTarget& target : DefaultHandlerTargets)
      changed = PatchFile(dirs.*target.baseDir + target.installPath, fs) || changed;  // every row runs
    ShowStatus(lblDefaultHandlerPatchStatus, changed ? psApplied : psAlreadyApplied);
  } catch (...) {
    ShowStatus(lblDefaultHandlerPatchStatus, psFailed);
    throw;
  }
}

void RemoveDefaultHandlerPatch(const TInstallDirs& dirs, widgets::TLabel& lblDefaultHandlerPatchStatus,
                               FileSystem& fs) {
  try {
    bool restored = false;
    for (const DefaultHandlerTarget& target : DefaultHandlerTargets)
      restored = RestoreFile(dirs.*target.baseDir + target.uninstallPath, fs) || restored;  // every row runs
    ShowStatus(lblDefaultHandlerPatchStatus, restored ? psRemoved : psNothingToDo);
  } catch (...) {
    ShowStatus(lblDefaultHandlerPatchStatus, psUninstallFailed);
    throw;
  }
}

bool RestoreFile(const std::string& fileName, FileSystem& fs) {
  const std::string original = fileName + ".org";
  if (!fs.Exists(original)) return false;
  // The patched file is parked here while the original takes its name; a copy
  // left by an interrupted run stays until the deletion below.
  const std::string parked = fileName + ".restorefile";
  ReplaceFile(original, fileName, parked, fs);
  fs.Delete(parked);
  return true;
}

}  // namespace quillmend
