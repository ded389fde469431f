#pragma once
// The System.pas workaround: on installations without the System.pas source,
// the debug System.dcu is replaced by the release one and kept beside it as
// ".debugdcu". It counts as installed exactly while that backup exists and the
// debug unit is the release unit byte for byte, and takes itself back once the
// source is present.

#include <string>

#include "fixes/fix_reporter.h"
#include "fixes/install_dirs.h"
#include "fixes/interrupted_swap.h"
#include "platform/file_system.h"

namespace quillmend {

// The workaround's files in an installation.
struct SystemPasFiles {
  std::string sourceFile;   // System.pas: with it, the workaround is not needed
  std::string releaseUnit;  // the release System.dcu, copied over the debug one
  std::string debugUnit;    // the debug System.dcu
  std::string debugBackup;  // the debug unit kept while the workaround is installed
};
SystemPasFiles SystemPasFilesOf(const TInstallDirs& dirs);

// Installs the workaround ("Patch applied"), or reports it installed already
// ("Already applied"), or, when the source file has appeared since, removes it
// ("Patch removed") and withdraws the fix for this run. A failure shows
// "Patch failed" (or "Uninstall failed" for the removal) and goes on unchanged;
// a ".debugdcu" beside a debug unit that is not the release unit, or a folder
// in the debug unit's place, is one that changes nothing. Copies of the
// release unit that a run cut short left under the transient names go; what
// else stands there is kept for good and added to `kept`.
void ApplySystemPasWorkaround(const TInstallDirs& dirs, FixReporter& report, FileSystem& fs, KeptFiles* kept = nullptr);

// Puts the debug unit back ("Patch removed"), or "Nothing to do" when the
// workaround is not installed; a failure shows "Uninstall failed" and goes on.
// The ".debugdcu" is put back only over the release unit's copy. The transient
// names and `kept` as for the install.
void RemoveSystemPasWorkaround(const TInstallDirs& dirs, FixReporter& report, FileSystem& fs,
                               KeptFiles* kept = nullptr);

// For a command over the workaround withdrawn where System.pas is: a run stopped after a swap's last rename leaves the
// release copy it parked beside the debug unit, and after the automatic
// removal no direction looks there again. Each that is the release unit byte
// for byte goes; anything else stays. Raises nothing: what cannot be looked at
// or deleted stays for a later command, and status names it.
void RemoveParkedReleaseCopies(const TInstallDirs& dirs, FileSystem& fs);

// Run once at start-up, after RootDir is known; it only reads. With the source
// present it finds "Uninstall" when the workaround's backup is there, or else
// withdraws the fix and finds "System.pas exists". Raises nothing of its own:
// when a name cannot be looked at, the fix stays offered and the commands
// report it.
void ProbeSystemPasWorkaround(const TInstallDirs& dirs, FixReporter& report, FileSystem& fs);

}  // namespace quillmend
