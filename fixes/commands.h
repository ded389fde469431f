#pragma once
// The Patch and Uninstall commands: hide both status labels, then run the
// matching direction of each ticked fix, the DefaultHandler patch first. They
// catch nothing: a failing first fix also skips the second.

#include "fixes/install_dirs.h"
#include "platform/file_system.h"
#include "widgets/controls.h"

namespace quillmend {

// The window's controls that the commands read and the fixes report on.
struct FixControls {
  widgets::TCheckBox& chkDefaultHandlerPatch;
  widgets::TLabel& lblDefaultHandlerPatchStatus;
  widgets::TCheckBox& chkSystemPasPatch;
  widgets::TLabel& lblSystemPasPatchStatus;
};

void RunPatchCommand(const TInstallDirs& dirs, const FixControls& controls, FileSystem& fs);
void RunUninstallCommand(const TInstallDirs& dirs, const FixControls& controls, FileSystem& fs);

}  // namespace quillmend
