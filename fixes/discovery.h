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

// Fills dirs.SystemDir, then dirs.RootDir (the registry's value), each
// without one trailing backslash. Returns the text of the fatal start-up error
// when a directory cannot be obtained, and an empty text when both were found.
// The registry is not read when the system directory is missing.
std::string DiscoverInstallDirs(SystemInfo& system, FileSystem& files, TInstallDirs& dirs,
                                LeadByteTest isLeadByte = IsAnsiLeadByte);

// The two answers DiscoverInstallDirs checks, for a front end that takes one
// of them from elsewhere: the system directory as the query gives it, and the
// registry's RootDir; each empty when it cannot be had (a RootDir value that
// is not text included).
std::string QuerySystemDirectory(SystemInfo& system);
std::string ReadRootDirValue(SystemInfo& system);

// The checks each value goes through, wherever it comes from. Each stores the
// value, without one trailing backslash, and returns the fatal start-up error
// when it is unusable, else an empty text. A system directory must not be
// empty. A RootDir counts as none unless it is fully qualified (a bare drive
// "Q:" is, as every name built from it), the ANSI file functions can take
// every name built below it (none longer than MAX_PATH allows, no '?' that a
// code-page conversion left), and RootDir + "\Lib", the folder of the library
// targets, is an existing folder; one that cannot be looked at is kept, and
// the fixes report why.
std::string AcceptSystemDir(const std::string& value, TInstallDirs& dirs, LeadByteTest isLeadByte = IsAnsiLeadByte);
// A system folder that a user named rather than the system answered: it must
// also be fully qualified and an existing folder (a typo must not let the
// runtime package's row pass as missing). One that cannot be looked at is kept.
std::string AcceptNamedSystemDir(const std::string& value, FileSystem& files, TInstallDirs& dirs,
                                 LeadByteTest isLeadByte = IsAnsiLeadByte);
std::string AcceptRootDir(const std::string& value, FileSystem& files, TInstallDirs& dirs,
                          LeadByteTest isLeadByte = IsAnsiLeadByte);

// A drive letter, a colon and a separator, or "\\server\share" with both
// parts non-empty; '/' counts as '\' as it does for Windows. Anything else
// (".", "RAD\5.0", "\RAD", "C:", "C:RAD") depends on the current drive or
// folder, so the fixes would reach files other than the ones looked at.
bool IsFullyQualified(const std::string& path, LeadByteTest isLeadByte = IsAnsiLeadByte);

}  // namespace quillmend
