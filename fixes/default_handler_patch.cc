#include "fixes/default_handler_patch.h"

#include "engine/patch_engine.h"
#include "fixes/interrupted_swap.h"
#include "platform/exception.h"

namespace quillmend {
namespace {

const char kNothingPatchedMessage[] =
    "No file could be patched: neither the library folder \"%s\" nor the system folder \"%s\" holds a file with "
    "the code that this patch changes.";

// Where the install paths begin below RootDir.
constexpr const char* kLibraryFolder = "\\lib";

// Makes FileName + ".org" the file again, dropping the current file whatever it
// holds. False when there is no ".org"; raises when the swap fails. Once the
// ".org" is the file again, a parked copy that cannot be deleted stays unreported.
bool RestoreFile(const std::string& fileName, FileSystem& fs, KeptFiles* kept);

}  // namespace

void ApplyDefaultHandlerPatch(const TInstallDirs& dirs, FixReporter& report, FileSystem& fs) {
  try {
    bool changed = false;
    bool holdsPatch = false;  // some target has the patched byte now
    for (const DefaultHandlerTarget& target : DefaultHandlerTargets) {
      const std::string fileName = dirs.*target.baseDir + target.installPath;
      if (report.StopRequested()) ThrowStopped(fileName);
      const PatchOutcome outcome = PatchFileOutcome(fileName, fs);  // every row runs
      // A missing file beside its backup is a swap cut short, not a file absent.
      if (outcome == PatchOutcome::kNoFile && fs.Exists(fileName + ".org")) ThrowCutShort(fileName, fileName + ".org");
      changed = outcome == PatchOutcome::kPatched || changed;
      holdsPatch = holdsPatch || outcome == PatchOutcome::kPatched || outcome == PatchOutcome::kAlreadyPatched;
    }
    if (!holdsPatch) {
      // Another run finds the same files: only leaving this fix out lets the workaround run.
      const std::string message = Format(kNothingPatchedMessage, {dirs.RootDir + kLibraryFolder, dirs.SystemDir});
      const std::string advice = report.RunTheLaterFixAloneAdvice();
      throw Exception(advice.empty() ? message : message + " " + advice);
    }
    report.ShowStatus(changed ? psApplied : psAlreadyApplied);
  } catch (...) {
    report.ShowStatus(psFailed);
    throw;
  }
}

void RemoveDefaultHandlerPatch(const TInstallDirs& dirs, FixReporter& report, FileSystem& fs, KeptFiles* kept) {
  try {
    bool restored = false;
    for (const DefaultHandlerTarget& target : DefaultHandlerTargets) {
      const std::string fileName = dirs.*target.baseDir + target.uninstallPath;
      if (report.StopRequested()) ThrowStopped(fileName);
      restored = RestoreFile(fileName, fs, kept) || restored;  // every row runs
    }
    report.ShowStatus(restored ? psRemoved : psNothingToDo);
  } catch (...) {
    report.ShowStatus(psUninstallFailed);
    throw;
  }
}

namespace {

bool RestoreFile(const std::string& fileName, FileSystem& fs, KeptFiles* kept) {
  const std::string original = fileName + ".org";
  if (!fs.Exists(original)) return false;
  // The patched file is parked here while the original takes its name; a copy
  // left by an interrupted run stays until it is removed below.
  const std::string parked = fileName + ".restorefile";
  if (IsNameEmpty(fileName, fs)) {
    // A patch or an uninstall stopped between its renames: what it left under
    // the transient names is the original with its jump byte patched, or else
    // not the tool's to delete.
    const std::string scratch = fileName + ".delete_temporary.tmp";
    for (const std::string& left : FinishCutShortSwap(fileName, original, fileName, Derivation::kPatched,
                                                      {fileName + ".patch.tmp", parked, scratch}, fs)) {
      // Where a swap parks the file it replaces: its former content.
      if (kept && (left == parked || left == scratch)) kept->push_back({left, fileName, original});
    }
    return true;
  }
  ReplaceFile(original, fileName, parked, fs);
  // The swap is done; a copy that stays goes with the next swap of the name.
  fs.Delete(parked);
  return true;
}

}  // namespace
}  // namespace quillmend
