#pragma once
// The Patch and Uninstall commands: clear both statuses, then run the
// matching direction of each ticked fix, the DefaultHandler patch first. They
// catch nothing: a failing first fix also skips the second. A file kept for
// good on the way (it may hold the only copy of a file's former content) is
// returned once both have run (the statuses stay as the fixes showed them),
// or named after a failure's message.

#include "fixes/fix_reporter.h"
#include "fixes/install_dirs.h"
#include "fixes/interrupted_swap.h"
#include "platform/file_system.h"

namespace quillmend {

// What a command kept for good, for its front end to name (DescribeKept);
// empty when it kept nothing.
KeptFiles RunPatchCommand(const TInstallDirs& dirs, const FixReporters& fixes, FileSystem& fs);
KeptFiles RunUninstallCommand(const TInstallDirs& dirs, const FixReporters& fixes, FileSystem& fs);

}  // namespace quillmend
