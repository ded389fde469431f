#pragma once
// Where each fix stands in an installation, found by looking alone: nothing
// is written, renamed or removed.

#include <cstdint>
#include <string>
#include <vector>

#include "fixes/install_dirs.h"
#include "platform/file_system.h"

namespace quillmend {

enum class FixId : std::uint8_t { kDefaultHandler, kSystemPas };

enum class TargetState : std::uint8_t {
  kPatched,      // holds the fix
  kUnpatched,    // the fix would change it
  kMissing,      // no file, no backup
  kNoSignature,  // holds no code the fix changes: the fix passes it by
  kUnsafe,       // the fix refuses it
  kInterrupted,  // the file is missing while its backup is there: a swap cut short
  // Something stands under the backup's name that is not the file's original
  // (DefaultHandler: no ".org" the file is made from; System.pas: a
  // ".debugdcu" beside a debug unit that is not the release unit): the fix
  // refuses the row until it is moved away.
  kForeignBackup,
};

// The state's name as status and the JSON give it: "patched", "unpatched",
// "missing", "no-signature", "unsafe", "interrupted", "foreign-backup".
const char* StateName(TargetState state);

struct TargetInspection {
  FixId fix;
  std::string path;
  TargetState state;
  std::string backup;                  // empty when there is none
  std::vector<std::string> leftovers;  // the tool's transient files beside it
  std::vector<std::string> kept;       // files kept for good beside it (".kept", ".kept-2", ...)
};

struct InstallationState {
  // The five DefaultHandler targets in their order, then the debug System.dcu.
  std::vector<TargetInspection> targets;
  // System.pas is there: the window's start-up takes the workaround back, or
  // does not offer it.
  bool systemPasSourceExists = false;
};

// Raises the file system's Exception when a name cannot be looked at or a
// target cannot be read.
InstallationState InspectInstallation(const TInstallDirs& dirs, FileSystem& fs);

enum class FixSummary : std::uint8_t { kApplied, kPartlyApplied, kNotApplied };

// Applied: some target holds the fix and every other one is missing or holds
// no code the fix changes, as a finished Patch leaves them. Not applied: no
// target holds the fix and none is cut short. Partly applied otherwise.
FixSummary SummaryOf(const InstallationState& state, FixId fix);

}  // namespace quillmend
