#pragma once
// Finding the installation at start-up: the Windows system directory and the
// RAD Studio 2007 root directory. Needs nothing of the window, only the
// system's answers.

#include <string>

#include "fixes/install_dirs.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/system_info.h"

namespace quillmend {

// Fills dirs.SystemDir, then dirs.RootDir, each without one trailing
// backslash. Returns the text of the fatal start-up error when a directory
// cannot be obtained, and an empty text when both were found. The registry is
// not read when the system directory is missing. A RootDir counts as none
// unless it is fully qualified (a drive letter, a colon and a backslash, or
// "\\server\share") and RootDir + "\Lib", the folder of the library targets,
// is an existing folder; one that cannot be looked at is kept, and the fixes
// report why.
std::string DiscoverInstallDirs(SystemInfo& system, FileSystem& files, TInstallDirs& dirs,
                                LeadByteTest isLeadByte = IsAnsiLeadByte);

}  // namespace quillmend
