#pragma once
// The System.pas workaround: on installations without the System.pas source,
// the debug System.dcu is replaced by the release one and kept beside it as
// ".debugdcu". It counts as installed exactly while that backup exists, and
// takes itself back once the source is present.

#include "fixes/install_dirs.h"
#include "platform/file_system.h"
#include "widgets/controls.h"

namespace quillmend {

// Installs the workaround ("Patch applied"), or reports it installed already
// ("Already applied"), or, when the source file has appeared since, removes it
// ("Patch removed") and unticks and disables the check box. A failure shows
// "Patch failed" (or "Uninstall failed" for the removal) and goes on unchanged.
void ApplySystemPasWorkaround(const TInstallDirs& dirs, widgets::TCheckBox& chkSystemPasPatch,
                              widgets::TLabel& lblSystemPasPatchStatus, FileSystem& fs);

// Puts the debug unit back ("Patch removed"), or "Nothing to do" when the
// workaround is not installed; a failure shows "Uninstall failed" and goes on.
void RemoveSystemPasWorkaround(const TInstallDirs& dirs, widgets::TLabel& lblSystemPasPatchStatus, FileSystem& fs);

// Run once at start-up, after RootDir is known. With the source present it
// shows "Uninstall" when the workaround is installed, or else unticks and
// disables the check box and shows "System.pas exists". The text keeps the
// label's current colour. Raises nothing of its own: when a name cannot be
// looked at, the controls stay as designed and the commands report it.
void ProbeSystemPasWorkaround(const TInstallDirs& dirs, widgets::TCheckBox& chkSystemPasPatch,
                              widgets::TLabel& lblSystemPasPatchStatus, FileSystem& fs);

}  // namespace quillmend
