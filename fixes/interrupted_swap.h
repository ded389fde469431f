#pragma once
// A swap of a file with its backup is two renames. A run stopped between them
// (power loss, a killed process) leaves the file's name empty while its
// original is safe in the backup; the uninstall directions finish such a swap,
// and the install directions refuse to call that state applied.
//
// What stands under the tool's transient names and is no copy the tool can
// make again is kept for good under a name of its own (FileName + ".kept",
// ".kept-2", ...), which the tool never writes, reuses or deletes.

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/patch_engine.h"
#include "platform/file_system.h"

namespace quillmend {

// The tool's transient names beside a file: its new content before the swap,
// the parked file of an uninstall, the scratch name of a replaced target.
inline constexpr const char* kTransientSuffixes[] = {".patch.tmp", ".restorefile", ".delete_temporary.tmp"};

// Whether nothing at all is under the name: a swap cut short there leaves it
// empty, while a folder there is a failure of the swap itself.
bool IsNameEmpty(const std::string& name, FileSystem& fs);

// A file moved out of a transient name beside `file` to the kept name `kept`:
// it is no copy the tool can make again, and may hold the only copy of what
// `file` held before a run that was cut short.
struct KeptFile {
  std::string kept, file;
};
using KeptFiles = std::vector<KeptFile>;

// Deletes each of `transients` that holds only what the tool makes from
// `source` in the way `how` says (one that cannot be deleted stays), and
// keeps anything else for good, adding it to `kept`. Nothing proves a file a copy while `source` is missing: then
// every one is kept.
void ClearTransients(const std::string& fileName, const std::string& source, Derivation how,
                     std::initializer_list<std::string> transients, FileSystem& fs, KeptFiles& kept);

// Gives the backup its file's name back, then clears the transient names as
// ClearTransients does.
void FinishCutShortSwap(const std::string& fileName, const std::string& backupName, const std::string& source,
                        Derivation how, std::initializer_list<std::string> transients, FileSystem& fs, KeptFiles& kept);

// The suffixes of the names that status looks at beside a file, "" for the
// file itself: its backup, the transient names and the first kept name.
std::vector<std::string> SuffixesBeside(const std::string& backupSuffix);

// The kept files beside `fileName`, from ".kept" on up to the first number
// that holds none (a later one after a gap that the user made is not found).
std::vector<std::string> KeptFilesBeside(const std::string& fileName, FileSystem& fs);

// The message naming each kept file, for the note of the command that kept
// it; empty when none was kept.
std::string DescribeKept(const KeptFiles& kept);

// The failure of an install direction that finds the file cut short.
[[noreturn]] void ThrowCutShort(const std::string& fileName, const std::string& backupName);

// The failure of a walk asked to stop before it reaches `fileName`.
[[noreturn]] void ThrowStopped(const std::string& fileName);

}  // namespace quillmend
