#pragma once
// The Patch and Uninstall commands: clear both statuses, then run the
// matching direction of each ticked fix, the DefaultHandler patch first. They
// catch nothing: a failing first fix also skips the second.

#include "fixes/fix_reporter.h"
#include "fixes/install_dirs.h"
#include "platform/file_system.h"

namespace quillmend {

void RunPatchCommand(const TInstallDirs& dirs, const FixReporters& fixes, FileSystem& fs);
void RunUninstallCommand(const TInstallDirs& dirs, const FixReporters& fixes, FileSystem& fs);

}  // namespace quillmend
