#pragma once
// What the tool asks of the system: its system directory and one registry
// value at start-up, and whether the process has an administrator's rights. Behind an interface, so that discovery can be tested with
// answers of the test's own.

#include <cstddef>
#include <memory>
#include <string>

namespace quillmend {

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;

  // As GetSystemDirectoryA: writes the directory and its terminating null into
  // buffer and returns its length; returns the size needed (null included) when
  // it does not fit; returns 0 on failure.
  virtual unsigned GetSystemDirectoryA(char* buffer, unsigned size) = 0;

  // An open registry key, read-only, closed when destroyed.
  class RegistryKey {
   public:
    virtual ~RegistryKey() = default;
    virtual bool ValueExists(const std::string& name) = 0;
    // The text of a string or expandable-string value, unexpanded; throws
    // Exception for a value of any other type.
    virtual std::string ReadString(const std::string& name) = 0;
  };

  // Opens a key of HKEY_LOCAL_MACHINE for reading only, in the 32-bit view of
  // the registry; null when it is missing or cannot be opened.
  virtual std::unique_ptr<RegistryKey> OpenLocalMachineKeyReadOnly(const std::string& path) = 0;

  // Whether this process runs with an administrator's rights in force: on
  // Windows, the Administrators group is enabled in its token (an elevated
  // process, SYSTEM, an administrator on Windows XP); off Windows, root.
  virtual bool IsElevated() = 0;
};

// The running system's answers (off Windows: no registry, and no system directory).
SystemInfo& NativeSystemInfo();

}  // namespace quillmend
