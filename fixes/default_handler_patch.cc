#include "fixes/default_handler_patch.h"

#include "engine/patch_engine.h"
#include "engine/row_file_system.h"
#include "fixes/interrupted_swap.h"
#include "platform/exception.h"

namespace quillmend {
namespace {

const char kNothingPatchedMessage[] =
    "No file could be patched: neither the library folder \"%s\" nor the system folder \"%s\" holds a file with "
    "the code that this patch changes.";
const char kOriginalGoneMessage[] =
    "\"%s\" holds the patch, but its original \"%s\" is gone: Uninstall cannot put it back.";
const char kFolderTargetMessage[] = "\"%s\" is a folder, not a file";

// Where the install paths begin below RootDir.
constexpr const char* kLibraryFolder = "\\lib";
constexpr const char* kBackupSuffix = ".org";

// A row that the direction refuses and leaves as it is: the walk goes on to
// the other rows, and the direction fails after it, naming each such row.
class RefusedRows {
 public:
  void Add(const std::string& message) { messages_ += (messages_.empty() ? "" : "\n\n") + message; }
  void ThrowIfAny() const {
    if (!messages_.empty()) throw Exception(messages_);
  }

 private:
  std::string messages_;
};

// Makes FileName + ".org" the file again, dropping the current file, when that
// is the ".org" patched (or the ".org" itself). False when there is nothing to
// put back; raises when the swap fails. Once the ".org" is the file again, a
// parked copy that cannot be deleted stays unreported.
bool RestoreFile(const std::string& fileName, FileSystem& fs, KeptFiles& kept, RefusedRows& refused);

}  // namespace

void ApplyDefaultHandlerPatch(const TInstallDirs& dirs, FixReporter& report, FileSystem& inner, KeptFiles* kept) {
  KeptFiles keptHere;
  KeptFiles& keptFiles = kept ? *kept : keptHere;
  try {
    bool changed = false;
    bool holdsPatch = false;  // some target has the patched byte now
    RefusedRows refused;
    for (const DefaultHandlerTarget& target : DefaultHandlerTargets) {
      const std::string fileName = dirs.*target.baseDir + target.installPath;
      const std::string backup = fileName + kBackupSuffix;
      if (report.StopRequested()) ThrowStopped(fileName);
      RowFileSystem fs(inner);  // each name of the row asked once
      if (!fs.Exists(fileName)) {
        if (fs.FolderExists(fileName)) {
          refused.Add(Format(kFolderTargetMessage, {fileName}));
        } else if (fs.Exists(backup)) {
          // A missing file beside its backup is a swap cut short, not a file absent.
          ThrowCutShort(fileName, backup);
        }
        continue;
      }
      // What a run cut short left under the names this swap writes.
      ClearTransients(fileName, fileName, Derivation::kEither,
                      {fileName + ".patch.tmp", fileName + ".delete_temporary.tmp"}, fs, keptFiles);
      const PatchOutcome outcome = PatchFileOutcome(fileName, fs);  // every row runs
      if (outcome == PatchOutcome::kForeignBackup) refused.Add(NotOriginalMessage(backup, fileName, fs));
      changed = outcome == PatchOutcome::kPatched || changed;
      holdsPatch = holdsPatch || outcome == PatchOutcome::kPatched || outcome == PatchOutcome::kAlreadyPatched;
    }
    refused.ThrowIfAny();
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

void RemoveDefaultHandlerPatch(const TInstallDirs& dirs, FixReporter& report, FileSystem& inner, KeptFiles* kept) {
  KeptFiles keptHere;
  KeptFiles& keptFiles = kept ? *kept : keptHere;
  try {
    bool restored = false;
    RefusedRows refused;
    for (const DefaultHandlerTarget& target : DefaultHandlerTargets) {
      const std::string fileName = dirs.*target.baseDir + target.uninstallPath;
      if (report.StopRequested()) ThrowStopped(fileName);
      RowFileSystem fs(inner);                                               // each name of the row asked once
      restored = RestoreFile(fileName, fs, keptFiles, refused) || restored;  // every row runs
    }
    refused.ThrowIfAny();
    report.ShowStatus(restored ? psRemoved : psNothingToDo);
  } catch (...) {
    report.ShowStatus(psUninstallFailed);
    throw;
  }
}

namespace {

bool RestoreFile(const std::string& fileName, FileSystem& fs, KeptFiles& kept, RefusedRows& refused) {
  const std::string original = fileName + kBackupSuffix;
  if (!fs.Exists(original)) {
    if (fs.FolderExists(original)) {
      refused.Add(NotOriginalMessage(original, fileName, fs));
    } else if (fs.Exists(fileName) && InspectFile(fileName, fs) == FileState::kPatched) {
      refused.Add(Format(kOriginalGoneMessage, {fileName, original}));
    }
    return false;
  }
  // The patched file is parked here while the original takes its name.
  const std::string parked = fileName + ".restorefile";
  const std::string scratch = fileName + ".delete_temporary.tmp";
  if (IsNameEmpty(fileName, fs)) {
    // A patch or an uninstall stopped between its renames: what it left under
    // the transient names is the original (with its jump byte patched), or
    // else kept for good.
    FinishCutShortSwap(fileName, original, fileName, Derivation::kEither, {fileName + ".patch.tmp", parked, scratch},
                       fs, kept);
    return true;
  }
  if (fs.FolderExists(fileName)) {
    refused.Add(Format(kFolderTargetMessage, {fileName}));
    return false;
  }
  // Dropping the file loses nothing only where it is what a Patch made of the
  // ".org" (or, not patched, the ".org" itself): anything else (an update's
  // new library) stays.
  if (!InspectFileAndBackup(fileName, original, fs).backupIsOriginal) {
    refused.Add(NotOriginalMessage(original, fileName, fs));
    return false;
  }
  ClearTransients(fileName, original, Derivation::kEither, {parked, scratch}, fs, kept);
  ReplaceFile(original, fileName, parked, fs);
  // The swap is done; a copy that stays goes with the next swap of the name.
  fs.Delete(parked);
  return true;
}

}  // namespace
}  // namespace quillmend
