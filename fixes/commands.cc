#include "fixes/commands.h"

#include "fixes/default_handler_patch.h"
#include "fixes/interrupted_swap.h"
#include "fixes/system_pas_workaround.h"

namespace quillmend {
namespace {

void HideBothStatuses(const FixReporters& fixes) {
  fixes.defaultHandler.ShowStatus(psHidden);
  fixes.systemPas.ShowStatus(psHidden);
}

}  // namespace

// Each fix is asked whether it is selected when it is reached, the second only
// after the first has finished. A file kept while a swap cut short was
// finished is named once both fixes have run, their statuses shown.
void RunPatchCommand(const TInstallDirs& dirs, const FixReporters& fixes, FileSystem& fs) {
  HideBothStatuses(fixes);
  KeptFiles kept;
  if (fixes.defaultHandler.Selected()) ApplyDefaultHandlerPatch(dirs, fixes.defaultHandler, fs);
  if (fixes.systemPas.Selected()) ApplySystemPasWorkaround(dirs, fixes.systemPas, fs, &kept);
  ThrowIfKept(kept);
}

void RunUninstallCommand(const TInstallDirs& dirs, const FixReporters& fixes, FileSystem& fs) {
  HideBothStatuses(fixes);
  KeptFiles kept;
  if (fixes.defaultHandler.Selected()) RemoveDefaultHandlerPatch(dirs, fixes.defaultHandler, fs, &kept);
  if (fixes.systemPas.Selected()) RemoveSystemPasWorkaround(dirs, fixes.systemPas, fs, &kept);
  ThrowIfKept(kept);
}

}  // namespace quillmend
