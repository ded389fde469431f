#include "fixes/interrupted_swap.h"

#include "platform/exception.h"
#include "platform/paths.h"

namespace quillmend {
namespace {

const char kCutShortMessage[] = "\"%s\" is missing; its original is kept in \"%s\". Uninstall puts it back.";
const char kStoppedMessage[] = "Stopped before \"%s\": that file and the ones after it were left as they were";
const char kNotFinishedMessage[] =
    "Cannot rename file \"%s\" to \"%s\": \"%s\" is still missing, and its original is kept in \"%s\"";
const char kKeptMessage[] =
    "\"%s\" is kept: it holds what \"%s\" held before a run that was cut short, and is no copy that Quillmend can "
    "make again. \"%s\" holds its original from \"%s\" again; delete the kept file once you no longer need it.";

}  // namespace

bool IsNameEmpty(const std::string& name, FileSystem& fs) { return !fs.Exists(name) && !fs.FolderExists(name); }

std::vector<std::string> FinishCutShortSwap(const std::string& fileName, const std::string& backupName,
                                            const std::string& source, Derivation how,
                                            std::initializer_list<std::string> transients, FileSystem& fs) {
  if (!fs.Rename(backupName, fileName)) {
    // Named as they are now: another program may have moved either meanwhile.
    if (IsNameEmpty(fileName, fs) && fs.Exists(backupName)) {
      throw Exception::CreateFmt(kNotFinishedMessage, {backupName, ExtractFileName(fileName), fileName, backupName});
    }
    RenameFile(backupName, fileName, fs);  // once more, failing with the plain rename message
  }
  // Without its source, nothing proves a transient file a copy: all stay.
  const bool sourceThere = fs.Exists(source);
  std::vector<std::string> kept;
  for (const std::string& transient : transients) {
    if (!fs.Exists(transient)) continue;
    if (sourceThere && IsMadeFrom(transient, source, how, fs)) {
      fs.Delete(transient);  // the swap is done
    } else {
      kept.push_back(transient);
    }
  }
  return kept;
}

std::string DescribeKept(const KeptFiles& kept) {
  std::string message;
  for (const KeptFile& k : kept) {
    if (!message.empty()) message += "\n\n";
    message += Format(kKeptMessage, {k.kept, k.file, k.file, k.backup});
  }
  return message;
}

void ThrowCutShort(const std::string& fileName, const std::string& backupName) {
  throw Exception::CreateFmt(kCutShortMessage, {fileName, backupName});
}

void ThrowStopped(const std::string& fileName) { throw Exception::CreateFmt(kStoppedMessage, {fileName}); }

}  // namespace quillmend
