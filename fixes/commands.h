#pragma once
// The Patch and Uninstall commands: clear both statuses, then run the
// matching direction of each ticked fix, the DefaultHandler patch first. They
// catch nothing: a failing first fix also skips the second. A file that
// finishing a swap cut short kept, because it may hold the only copy of a
// file's former content, is named in an Exception once both have run (the
// statuses stay as the fixes showed them), or after a failure's message.

#include "fixes/fix_reporter.h"
#include "fixes/install_dirs.h"
#include "platform/exception.h"
#include "platform/file_system.h"

namespace quillmend {

// Raised by a command whose fixes all did their work, but which kept a file
// that may hold the only copy of a file's former content: the message names
// it. The window shows it in its box; a console reports it without failing.
class KeptFilesNote : public Exception {
 public:
  using Exception::Exception;
};

void RunPatchCommand(const TInstallDirs& dirs, const FixReporters& fixes, FileSystem& fs);
void RunUninstallCommand(const TInstallDirs& dirs, const FixReporters& fixes, FileSystem& fs);

}  // namespace quillmend
