#include "fixes/commands.h"

#include <functional>
#include <string>

#include "fixes/default_handler_patch.h"
#include "fixes/interrupted_swap.h"
#include "fixes/system_pas_workaround.h"
#include "platform/exception.h"

namespace quillmend {
namespace {

void HideBothStatuses(const FixReporters& fixes) {
  fixes.defaultHandler.ShowStatus(psHidden);
  fixes.systemPas.ShowStatus(psHidden);
}

// Runs a command's directions. A file kept on the way, which may hold the only
// copy of a file's former content, is named in the command's box: once both
// fixes have run, or after the message of a failure that stopped them.
void NamingKeptFiles(const std::function<void(KeptFiles&)>& directions) {
  KeptFiles kept;
  try {
    directions(kept);
  } catch (const Exception& e) {
    if (kept.empty()) throw;
    throw e.Extended("\n\n" + DescribeKept(kept));
  }
  if (!kept.empty()) throw KeptFilesNote(DescribeKept(kept));
}

}  // namespace

// Each fix is asked whether it is selected when it is reached, the second only
// after the first has finished.
void RunPatchCommand(const TInstallDirs& dirs, const FixReporters& fixes, FileSystem& fs) {
  HideBothStatuses(fixes);
  NamingKeptFiles([&](KeptFiles& kept) {
    if (fixes.defaultHandler.Selected()) ApplyDefaultHandlerPatch(dirs, fixes.defaultHandler, fs);
    if (fixes.systemPas.Selected()) ApplySystemPasWorkaround(dirs, fixes.systemPas, fs, &kept);
  });
}

void RunUninstallCommand(const TInstallDirs& dirs, const FixReporters& fixes, FileSystem& fs) {
  HideBothStatuses(fixes);
  NamingKeptFiles([&](KeptFiles& kept) {
    if (fixes.defaultHandler.Selected()) RemoveDefaultHandlerPatch(dirs, fixes.defaultHandler, fs, &kept);
    if (fixes.systemPas.Selected()) RemoveSystemPasWorkaround(dirs, fixes.systemPas, fs, &kept);
  });
}

}  // namespace quillmend
