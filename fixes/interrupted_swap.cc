#include "fixes/interrupted_swap.h"

#include "platform/exception.h"

namespace quillmend {
namespace {

const char kCutShortMessage[] = "\"%s\" is missing; its original is kept in \"%s\". Uninstall puts it back.";
const char kStoppedMessage[] = "Stopped before \"%s\": that file and the ones after it were left as they were";

}  // namespace

bool IsNameEmpty(const std::string& name, FileSystem& fs) { return !fs.Exists(name) && !fs.FolderExists(name); }

void FinishCutShortSwap(const std::string& fileName, const std::string& backupName, const std::string& source,
                        Derivation how, std::initializer_list<std::string> transients, FileSystem& fs) {
  RenameFile(backupName, fileName, fs);
  // Without its source, nothing proves a transient file a copy: all stay.
  if (!fs.Exists(source)) return;
  for (const std::string& transient : transients)
    if (fs.Exists(transient) && IsMadeFrom(transient, source, how, fs)) RemoveTransient(transient, fs);
}

void ThrowCutShort(const std::string& fileName, const std::string& backupName) {
  throw Exception::CreateFmt(kCutShortMessage, {fileName, backupName});
}

void ThrowStopped(const std::string& fileName) { throw Exception::CreateFmt(kStoppedMessage, {fileName}); }

}  // namespace quillmend
