#include "fixes/commands.h"

#include "fixes/default_handler_patch.h"
#include "fixes/patch_status.h"
#include "fixes/system_pas_workaround.h"

namespace quillmend {
namespace {

void HideBothStatusLabels(const FixControls& controls) {
  ShowStatus(controls.lblDefaultHandlerPatchStatus, psHidden);
  ShowStatus(controls.lblSystemPasPatchStatus, psHidden);
}

}  // namespace

// Each box is read when its fix is reached, the second only after the first
// fix has finished.
void RunPatchCommand(const TInstallDirs& dirs, const FixControls& controls, FileSystem& fs) {
  HideBothStatusLabels(controls);
  if (controls.chkDefaultHandlerPatch.Checked())
    ApplyDefaultHandlerPatch(dirs, controls.lblDefaultHandlerPatchStatus, fs);
  if (controls.chkSystemPasPatch.Checked())
    ApplySystemPasWorkaround(dirs, controls.chkSystemPasPatch, controls.lblSystemPasPatchStatus, fs);
}

void RunUninstallCommand(const TInstallDirs& dirs, const FixControls& controls, FileSystem& fs) {
  HideBothStatusLabels(controls);
  if (controls.chkDefaultHandlerPatch.Checked())
    RemoveDefaultHandlerPatch(dirs, controls.lblDefaultHandlerPatchStatus, fs);
  if (controls.chkSystemPasPatch.Checked()) RemoveSystemPasWorkaround(dirs, controls.lblSystemPasPatchStatus, fs);
}

}  // namespace quillmend
