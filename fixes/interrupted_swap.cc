#include "fixes/interrupted_swap.h"

#include "platform/exception.h"
#include "platform/paths.h"

namespace quillmend {
namespace {

const char kCutShortMessage[] = "\"%s\" is missing; its original is kept in \"%s\". Uninstall puts it back.";
const char kNotFinishedMessage[] =
    "Cannot rename file \"%s\" to \"%s\": \"%s\" is still missing, and its original is kept in \"%s\"";

}  // namespace

bool IsNameEmpty(const std::string& name, FileSystem& fs) { return !fs.Exists(name) && !fs.FolderExists(name); }

void FinishCutShortSwap(const std::string& fileName, const std::string& backupName, const std::string& source,
                        Derivation how, std::initializer_list<std::string> transients, FileSystem& fs) {
  if (!fs.Rename(backupName, fileName)) {
    // Named as they are now: another program may have moved either meanwhile.
    if (IsNameEmpty(fileName, fs) && fs.Exists(backupName)) {
      throw Exception::CreateFmt(kNotFinishedMessage, {backupName, ExtractFileName(fileName), fileName, backupName});
    }
    RenameFile(backupName, fileName, fs);  // once more, failing with the plain rename message
  }
  // Without its source, nothing proves a transient file a copy: all stay.
  if (!fs.Exists(source)) return;
  for (const std::string& transient : transients)
    if (fs.Exists(transient) && IsMadeFrom(transient, source, how, fs)) fs.Delete(transient);  // the swap is done
}

void ThrowCutShort(const std::string& fileName, const std::string& backupName) {
  throw Exception::CreateFmt(kCutShortMessage, {fileName, backupName});
}

}  // namespace quillmend
