#include "fixes/commands.h"

#include <functional>
#include <string>

#include "fixes/default_handler_patch.h"
#include "fixes/system_pas_workaround.h"
#include "platform/exception.h"

namespace quillmend {
namespace {

void HideBothStatuses(const FixReporters& fixes) {
  fixes.defaultHandler.ShowStatus(psHidden);
  fixes.systemPas.ShowStatus(psHidden);
}

// Runs a command's directions and returns what they kept; a failure that
// stopped them carries the kept files after its own message.
KeptFiles KeepingTrack(const std::function<void(KeptFiles&)>& directions) {
  KeptFiles kept;
  try {
    directions(kept);
  } catch (const Exception& e) {
    if (kept.empty()) throw;
    throw e.Extended("\n\n" + DescribeKept(kept));
  }
  return kept;
}

}  // namespace

// Each fix is asked whether it is selected when it is reached, the second only
// after the first has finished. Where the workaround is withdrawn (System.pas
// is there) no direction of it runs again, so the command itself clears the
// release unit's copies that a stopped run left beside the debug unit.
KeptFiles RunPatchCommand(const TInstallDirs& dirs, const FixReporters& fixes, FileSystem& fs) {
  HideBothStatuses(fixes);
  return KeepingTrack([&](KeptFiles& kept) {
    if (fixes.defaultHandler.Selected()) ApplyDefaultHandlerPatch(dirs, fixes.defaultHandler, fs, &kept);
    if (fixes.systemPas.Selected()) {
      ApplySystemPasWorkaround(dirs, fixes.systemPas, fs, &kept);
    } else if (fixes.systemPas.Withdrawn()) {
      RemoveParkedReleaseCopies(dirs, fs);
    }
  });
}

KeptFiles RunUninstallCommand(const TInstallDirs& dirs, const FixReporters& fixes, FileSystem& fs) {
  HideBothStatuses(fixes);
  return KeepingTrack([&](KeptFiles& kept) {
    if (fixes.defaultHandler.Selected()) RemoveDefaultHandlerPatch(dirs, fixes.defaultHandler, fs, &kept);
    if (fixes.systemPas.Selected()) {
      RemoveSystemPasWorkaround(dirs, fixes.systemPas, fs, &kept);
    } else if (fixes.systemPas.Withdrawn()) {
      RemoveParkedReleaseCopies(dirs, fs);
    }
  });
}

}  // namespace quillmend
