#pragma once
// A swap of a file with its backup is two renames. A run stopped between them
// (power loss, a killed process) leaves the file's name empty while its
// original is safe in the backup; the uninstall directions finish such a swap,
// and the install directions refuse to call that state applied.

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

// Gives the backup its file's name back, then removes each transient file
// that holds only what the tool can make again from `source` in the way
// `how` says; anything else under those names is kept, and returned.
std::vector<std::string> FinishCutShortSwap(const std::string& fileName, const std::string& backupName,
                                            const std::string& source, Derivation how,
                                            std::initializer_list<std::string> transients, FileSystem& fs);

// A file that finishing a swap kept under a name where the swap had parked
// the file's former content: it is no copy the tool can make again, and may
// hold the only copy of what `file` held before the run that was cut short.
struct KeptFile {
  std::string kept, file, backup;
};
using KeptFiles = std::vector<KeptFile>;

// The message naming each kept file, for the box of the command that kept it;
// empty when none was kept.
std::string DescribeKept(const KeptFiles& kept);

// The failure of an install direction that finds the file cut short.
[[noreturn]] void ThrowCutShort(const std::string& fileName, const std::string& backupName);

// The failure of a walk asked to stop before it reaches `fileName`.
[[noreturn]] void ThrowStopped(const std::string& fileName);

}  // namespace quillmend
