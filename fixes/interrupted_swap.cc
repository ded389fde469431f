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
    "\"%s\" may hold what \"%s\" held before a run that was cut short, and is no copy that Quillmend can make "
    "again: Quillmend keeps it under that name, which it never writes, reuses or deletes. Delete it once you no "
    "longer need it.";
const char kNoKeptNameMessage[] = "Cannot keep \"%s\": every name from \"%s\" to \"%s\" is taken";

// More kept files than this beside one library is no run the tool was part of.
constexpr int kMostKeptNames = 1000;

std::string KeptName(const std::string& fileName, int number) {
  return fileName + ".kept" + (number == 1 ? std::string() : "-" + std::to_string(number));
}

// Moves `left` to the first free kept name beside `fileName`, never replacing
// anything, and returns that name.
std::string KeepForGood(const std::string& left, const std::string& fileName, FileSystem& fs) {
  for (int number = 1; number <= kMostKeptNames; ++number) {
    const std::string name = KeptName(fileName, number);
    if (!IsNameEmpty(name, fs)) continue;
    if (fs.Rename(left, name)) return name;
    // Taken meanwhile: the next number. Any other refusal is a failure.
    if (IsNameEmpty(name, fs)) RenameFile(left, name, fs);
  }
  throw Exception::CreateFmt(kNoKeptNameMessage, {left, KeptName(fileName, 1), KeptName(fileName, kMostKeptNames)});
}

}  // namespace

bool IsNameEmpty(const std::string& name, FileSystem& fs) { return !fs.Exists(name) && !fs.FolderExists(name); }

void ClearTransients(const std::string& fileName, const std::string& source, Derivation how,
                     std::initializer_list<std::string> transients, FileSystem& fs, KeptFiles& kept) {
  bool sourceThere = false, sourceLooked = false;
  for (const std::string& transient : transients) {
    if (!fs.Exists(transient)) continue;
    if (!sourceLooked) {
      sourceThere = fs.Exists(source);
      sourceLooked = true;
    }
    if (sourceThere && IsMadeFrom(transient, source, how, fs)) {
      // A copy the tool can make again; one that cannot be deleted stays for
      // the swap that needs its name, which clears it or says what to do.
      fs.Delete(transient);
    } else {
      kept.push_back({KeepForGood(transient, fileName, fs), fileName});
    }
  }
}

void FinishCutShortSwap(const std::string& fileName, const std::string& backupName, const std::string& source,
                        Derivation how, std::initializer_list<std::string> transients, FileSystem& fs,
                        KeptFiles& kept) {
  if (!fs.Rename(backupName, fileName)) {
    // Named as they are now: another program may have moved either meanwhile.
    if (IsNameEmpty(fileName, fs) && fs.Exists(backupName)) {
      throw Exception::CreateFmt(kNotFinishedMessage, {backupName, ExtractFileName(fileName), fileName, backupName});
    }
    RenameFile(backupName, fileName, fs);  // once more, failing with the plain rename message
  }
  ClearTransients(fileName, source, how, transients, fs, kept);
}

std::vector<std::string> SuffixesBeside(const std::string& backupSuffix) {
  std::vector<std::string> suffixes = {"", backupSuffix};
  for (const char* transient : kTransientSuffixes) suffixes.push_back(transient);
  suffixes.push_back(KeptName("", 1));
  return suffixes;
}

std::vector<std::string> KeptFilesBeside(const std::string& fileName, FileSystem& fs) {
  std::vector<std::string> found;
  for (int number = 1; number <= kMostKeptNames; ++number) {
    const std::string name = KeptName(fileName, number);
    if (fs.Exists(name)) {
      found.push_back(name);
    } else if (!fs.FolderExists(name)) {
      break;
    }
  }
  return found;
}

std::string DescribeKept(const KeptFiles& kept) {
  std::string message;
  for (const KeptFile& k : kept) {
    if (!message.empty()) message += "\n\n";
    message += Format(kKeptMessage, {k.kept, k.file});
  }
  return message;
}

void ThrowCutShort(const std::string& fileName, const std::string& backupName) {
  throw Exception::CreateFmt(kCutShortMessage, {fileName, backupName});
}

void ThrowStopped(const std::string& fileName) { throw Exception::CreateFmt(kStoppedMessage, {fileName}); }

}  // namespace quillmend
