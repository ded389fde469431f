#pragma once
// The DefaultHandler patch: one jump byte of TWinControl.DefaultHandler in the
// five library files that hold it compiled, each patched file keeping its
// unpatched copy as FileName + ".org".

#include <array>
#include <string>

#include "fixes/fix_reporter.h"
#include "fixes/install_dirs.h"
#include "fixes/interrupted_swap.h"
#include "platform/file_system.h"

namespace quillmend {

struct DefaultHandlerTarget {
  std::string TInstallDirs::*baseDir;
  // Both begin with a backslash and differ in letter case only: the same file.
  const char* installPath;
  const char* uninstallPath;
};

// Walked from the first row to the last by both directions.
inline constexpr std::array<DefaultHandlerTarget, 5> DefaultHandlerTargets = {{
    {&TInstallDirs::RootDir, "\\lib\\Controls.dcu", "\\Lib\\Controls.dcu"},                // release Controls.dcu
    {&TInstallDirs::RootDir, "\\lib\\Debug\\Controls.dcu", "\\Lib\\Debug\\Controls.dcu"},  // debug Controls.dcu
    {&TInstallDirs::SystemDir, "\\vcl100.bpl", "\\vcl100.bpl"},                            // runtime package
    {&TInstallDirs::RootDir, "\\lib\\release\\vcl.lib", "\\lib\\release\\vcl.lib"},        // release vcl.lib
    {&TInstallDirs::RootDir, "\\lib\\debug\\vcl.lib", "\\lib\\debug\\vcl.lib"},            // debug vcl.lib
}};

// Patches every target and shows "Patch applied" when any changed, else
// "Already applied" when some target holds the patch. A failure stops the walk
// at its row, shows "Patch failed" and goes on to the caller unchanged; rows
// patched before it stay patched. A target missing beside its ".org" (a swap
// cut short) is a failure, and so is a walk after which no target holds the
// patch. A row the patch refuses (a folder in the file's place, a ".org" that
// is not the unpatched file byte for byte) is left as it is while the walk
// goes on; the direction fails after it, naming each. What a run cut short
// left under the swap's names that is no copy of the file is kept for good
// and added to `kept`.
void ApplyDefaultHandlerPatch(const TInstallDirs& dirs, FixReporter& report, FileSystem& fs, KeptFiles* kept = nullptr);

// Puts every target's ".org" back and shows "Patch removed" when any was
// restored, else "Nothing to do"; a failure shows "Uninstall failed" and goes on.
// A ".org" is put back only over the file a Patch made of it; a row where the
// file is anything else, or holds the patch without its ".org", is refused as
// above. A swap cut short is finished: the ".org" takes the missing file's
// name, and what it keeps that may hold the file's former content is added to
// `kept`.
void RemoveDefaultHandlerPatch(const TInstallDirs& dirs, FixReporter& report, FileSystem& fs,
                               KeptFiles* kept = nullptr);

}  // namespace quillmend
