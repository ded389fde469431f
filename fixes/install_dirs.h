#pragma once
// Where the installation lies: written once at start-up, read by the fixes.

#include <string>

namespace quillmend {

struct TInstallDirs {
  std::string RootDir;    // RAD Studio 2007 root directory, no trailing delimiter
  std::string SystemDir;  // Windows system directory, no trailing delimiter
};

// The process-wide value.
TInstallDirs& InstallDirs();

}  // namespace quillmend
