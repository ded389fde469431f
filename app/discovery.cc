#include "app/discovery.h"

#include <memory>

#include "platform/exception.h"

namespace quillmend {
namespace {

constexpr unsigned kSystemDirBufferSize = 260;  // MAX_PATH: 259 characters and the null
constexpr const char* kRegistryKey = "Software\\Borland\\BDS\\5.0";
constexpr const char* kRootDirValue = "RootDir";
constexpr const char* kNoSystemDir = "Cannot obtain System directory";
constexpr const char* kNoRootDir = "Cannot obtain Delphi root directory. Is Delphi 2007 installed?";

// The directory as the query gives it; empty on failure. A directory longer
// than the first buffer is asked for again with the size the system named,
// rather than taken as a truncated or garbage text.
std::string QuerySystemDirectory(SystemInfo& system) {
  std::string buffer(kSystemDirBufferSize, '\0');
  unsigned length = system.GetSystemDirectoryA(buffer.data(), kSystemDirBufferSize);
  if (length >= kSystemDirBufferSize) {
    const unsigned needed = length;
    buffer.assign(needed, '\0');
    length = system.GetSystemDirectoryA(buffer.data(), needed);
    if (length >= needed) return {};  // it grew in between: give up rather than guess
  }
  buffer.resize(length);
  return buffer;
}

// The value's text; empty when the key or the value is missing, or the value
// is not text. The key is closed on every path.
std::string ReadRootDirValue(SystemInfo& system) {
  const std::unique_ptr<SystemInfo::RegistryKey> key = system.OpenLocalMachineKeyReadOnly(kRegistryKey);
  if (!key || !key->ValueExists(kRootDirValue)) return {};
  try {
    return key->ReadString(kRootDirValue);
  } catch (const Exception&) {
    // A value of another type: the window cannot work without a root
    // directory, so this ends start-up exactly like a missing value.
    return {};
  }
}

// Only a folder that is known not to be there rules the installation out. One
// that cannot be looked at (a name too long, a folder that may not be
// entered) is kept, and every fix then reports that failure with its cause.
bool IsMissingFolder(FileSystem& files, const std::string& folder) {
  try {
    return !files.FolderExists(folder);
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace

std::string DiscoverInstallDirs(SystemInfo& system, FileSystem& files, TInstallDirs& dirs, LeadByteTest isLeadByte) {
  dirs.SystemDir = QuerySystemDirectory(system);
  if (dirs.SystemDir.empty()) return kNoSystemDir;
  dirs.SystemDir = ExcludeTrailingPathDelimiter(dirs.SystemDir, isLeadByte);

  dirs.RootDir = ExcludeTrailingPathDelimiter(ReadRootDirValue(system), isLeadByte);
  if (dirs.RootDir.empty() || IsMissingFolder(files, dirs.RootDir)) return kNoRootDir;
  return {};
}

}  // namespace quillmend
