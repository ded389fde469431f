#include "fixes/commands.h"

#include "fixes/default_handler_patch.h"
#include "fixes/system_pas_workaround.h"

namespace quillmend {
namespace {

void HideBothStatuses(const FixReporters& fixes) {
  fixes.defaultHandler.ShowStatus(psHidden);
  fixes.systemPas.ShowStatus(psHidden);
}

}  // namespace

// Each fix is asked whether it is selected when it is reached, the second only
// after the first has finished.
void RunPatchCommand(const TInstallDirs& dirs, const FixReporters& fixes, FileSystem& fs) {
  HideBothStatuses(fixes);
  if (fixes.defaultHandler.Selected()) ApplyDefaultHandlerPatch(dirs, fixes.defaultHandler, fs);
  if (fixes.systemPas.Selected()) ApplySystemPasWorkaround(dirs, fixes.systemPas, fs);
}

void RunUninstallCommand(const TInstallDirs& dirs, const FixReporters& fixes, FileSystem& fs) {
  HideBothStatuses(fixes);
  if (fixes.defaultHandler.Selected()) RemoveDefaultHandlerPatch(dirs, fixes.defaultHandler, fs);
  if (fixes.systemPas.Selected()) RemoveSystemPasWorkaround(dirs, fixes.systemPas, fs);
}

}  // namespace quillmend
