#pragma once
// The Patch and Uninstall commands: clear both statuses, then run the
// matching direction of each ticked fix, the DefaultHandler patch first. They
// catch nothing: a failing first fix also skips the second. A file that
// finishing a swap cut short kept, because it may hold the only copy of a
// file's former content, is named in an Exception once both have run (the
// statuses stay as the fixes showed them), or after a failure's message.

#include "fixes/fix_reporter.h"
#include "fixes/install_dirs.h"
#include "platform/file_system.h"

namespace quillmend {

void RunPatchCommand(const TInstallDirs& dirs, const FixReporters& fixes, FileSystem& fs);
void RunUninstallCommand(const TInstallDirs& dirs, const FixReporters& fixes, FileSystem& fs);

}  // namespace quillmend
