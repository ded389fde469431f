#pragma once
// Off Windows, the tool still names files the Windows way ("X\lib\Controls.dcu").
// This maps such a name onto the local file system the way Windows would
// resolve it: backslashes (and slashes) separate components, and each
// component matches an existing entry whatever its letter case.

#include <string>

namespace quillmend {

// The local path for a Windows-form name. Each component is matched against
// what exists: an exact match wins, else an entry equal but for ASCII letter
// case (the first in byte order when several are), else the component is kept
// as given so that new files can be created. A leading separator keeps the
// name absolute ("/tmp/x\lib\a.dcu" stays under /tmp/x).
std::string LocalName(const std::string& windowsName);

}  // namespace quillmend
