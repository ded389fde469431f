#pragma once
// The system's two answers as a test sets them, with a record of what was
// asked: the system directory, and the RootDir value under any key.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_info.h"

namespace quillmend::testing {

class FakeSystemInfo final : public SystemInfo {
 public:
  explicit FakeSystemInfo(std::string systemDir = "C:\\WINDOWS\\system32",
                          std::optional<std::string> rootDirValue = "C:\\RAD")
      : systemDirs{std::move(systemDir)}, rootDir(std::move(rootDirValue)) {}

  // The directory each successive query finds (the last one repeats); an
  // empty text makes the query fail.
  std::vector<std::string> systemDirs;
  bool keyExists = true;               // false: the key cannot be opened
  std::optional<std::string> rootDir;  // nullopt: the key has no RootDir value
  bool rootDirIsText = true;           // false: the value is of another type
  bool elevated = true;                // an administrator's rights in force

  std::vector<unsigned> bufferSizesAsked;  // one per query of the system directory
  std::vector<std::string> keysOpened;
  int keysOpen = 0;  // keys opened and not yet closed

  unsigned GetSystemDirectoryA(char* buffer, unsigned size) override;
  std::unique_ptr<RegistryKey> OpenLocalMachineKeyReadOnly(const std::string& path) override;
  bool IsElevated() override { return elevated; }
};

}  // namespace quillmend::testing
