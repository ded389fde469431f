#pragma once
// Off Windows, the tool still names files the Windows way ("X\lib\Controls.dcu").
// This maps such a name onto the local file system the way Windows would
// resolve it: backslashes (and slashes) separate components, and each
// component matches an existing entry whatever its letter case.

#include <string>

namespace quillmend {

// The local path for a Windows-form name. Each component is matched against
// what exists: the one entry equal to it but for ASCII letter case, else the
// component as given so that new files can be created. A folder holding two
// such entries ("lib" and "Lib") is a layout that Windows cannot have, where
// each spelling would reach another file: Exception, naming both. A leading
// separator keeps the name absolute ("/tmp/x\lib\a.dcu" stays under /tmp/x).
std::string LocalName(const std::string& windowsName);

}  // namespace quillmend
