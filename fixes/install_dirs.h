#pragma once
// Where the installation lies: found once at start-up by each front end, which
// owns the value and hands it to the fixes.

#include <string>

namespace quillmend {

struct TInstallDirs {
  std::string RootDir;    // RAD Studio 2007 root directory, no trailing delimiter
  std::string SystemDir;  // Windows system directory, no trailing delimiter
};

}  // namespace quillmend
