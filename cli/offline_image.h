#pragma once
// An offline Windows image (a mounted .wim or .vhdx, another machine's disk):
// the installation and the system folder both come from inside it, so that a
// run on it reaches nothing of the machine it runs on.

#include <string>

#include "platform/file_system.h"
#include "platform/paths.h"

namespace quillmend::cli {

// Whether `path` names a folder below `folder` by its text alone: `folder`
// followed by a separator and at least one part, letters compared in any
// case. A part of dots and blanks alone (".", "..", ". ") could lead back out,
// so it rules the path out; '/' counts as '\' as it does for Windows.
bool LiesInside(const std::string& path, const std::string& folder, LeadByteTest isLeadByte = IsAnsiLeadByte);

// The folder a 32-bit program's system files lie in on the image's Windows:
// "IMAGE\Windows\SysWOW64" where that is there (a 64-bit Windows), else
// "IMAGE\Windows\System32". Only a SysWOW64 known to be missing gives way: one
// that cannot be looked at is kept, and the fixes report why.
std::string ImageSystemDir(const std::string& image, FileSystem& files, LeadByteTest isLeadByte = IsAnsiLeadByte);

}  // namespace quillmend::cli
