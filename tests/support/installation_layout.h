#pragma once
// Where the files of a RAD Studio 2007 installation lie, for every test that
// makes one (the fixes' temporary installations, the console program's drive
// Q:, the end-to-end sandboxes): written out from the design of the fixes
// rather than taken from the tool's own tables, so that a wrong name in those
// fails a test. Relative names begin with a backslash.

#include <functional>
#include <optional>
#include <string>

namespace quillmend::testing {

// One target of the DefaultHandler patch, in the patch's order, below RootDir
// or, for vcl100.bpl, the system folder.
struct TargetLayout {
  bool inSystemDir;
  const char* onDisk;     // as an installation spells it: one spelling per folder, "Lib" and "Debug"
  const char* install;    // as the install direction names it
  const char* uninstall;  // as the uninstall direction names it
  const char* fileName;
};

// clang-format off
inline constexpr TargetLayout kTargetLayout[5] = {
    {false, "\\Lib\\Controls.dcu",         "\\lib\\Controls.dcu",         "\\Lib\\Controls.dcu",         "Controls.dcu"},
    {false, "\\Lib\\Debug\\Controls.dcu",  "\\lib\\Debug\\Controls.dcu",  "\\Lib\\Debug\\Controls.dcu",  "Controls.dcu"},
    {true,  "\\vcl100.bpl",                "\\vcl100.bpl",                "\\vcl100.bpl",                "vcl100.bpl"},
    {false, "\\Lib\\release\\vcl.lib",     "\\lib\\release\\vcl.lib",     "\\lib\\release\\vcl.lib",     "vcl.lib"},
    {false, "\\Lib\\Debug\\vcl.lib",       "\\lib\\debug\\vcl.lib",       "\\lib\\debug\\vcl.lib",       "vcl.lib"},
};
// clang-format on

// The System.pas workaround's files below RootDir, spelt as the tool and an
// installation both do.
inline constexpr const char kReleaseUnitPath[] = "\\Lib\\System.dcu";
inline constexpr const char kDebugUnitPath[] = "\\Lib\\Debug\\System.dcu";
inline constexpr const char kSourceFilePath[] = "\\source\\Win32\\rtl\\sys\\System.pas";

// An installation's files with their contents.
struct InstallationFiles {
  std::function<std::string(int row)> target;  // rows 0 to 4, in kTargetLayout's order
  std::string releaseUnit = "release System.dcu";
  std::string debugUnit = "debug System.dcu";
  std::optional<std::string> sourceFile;  // System.pas, when there is one
};

// Writes them below `rootDir` and `systemDir` (names as WriteFileBytes takes
// them), each as an installation spells it.
void WriteInstallationFiles(const std::string& rootDir, const std::string& systemDir, const InstallationFiles& files);

}  // namespace quillmend::testing
