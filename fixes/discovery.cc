#include "fixes/discovery.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "fixes/default_handler_patch.h"
#include "fixes/interrupted_swap.h"
#include "fixes/system_pas_workaround.h"
#include "platform/exception.h"

namespace quillmend {
namespace {

constexpr unsigned kSystemDirBufferSize = 260;  // MAX_PATH: 259 characters and the null
constexpr const char* kRegistryKey = "Software\\Borland\\BDS\\5.0";
constexpr const char* kRootDirValue = "RootDir";
constexpr const char* kNoSystemDir = "Cannot obtain System directory";
constexpr const char* kNoRootDir = "Cannot obtain Delphi root directory. Is Delphi 2007 installed?";
// The folder below RootDir that holds the library targets, joined to RootDir
// as the fixes join their relative names: by plain concatenation.
constexpr const char* kLibraryFolder = "\\Lib";
// MAX_PATH: the ANSI file functions take names of up to 259 characters.
constexpr std::size_t kLongestAnsiName = 259;
// Characters that no Windows name may hold, besides the control characters;
// a '?' is also what a code-page conversion leaves for a character the ANSI
// code page lacks.
constexpr const char* kNotInNames = "\"*<>?|";

}  // namespace

// A directory longer than the first buffer is asked for again with the size
// the system named, rather than taken as a truncated or garbage text.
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

// The key is closed on every path.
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

namespace {

bool IsDriveLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

// Windows takes '/' for '\\' in a file name.
bool IsSeparator(char ch) { return ch == '\\' || ch == '/'; }

// Where the part of a UNC name that begins at `from` ends: at the next
// separator that is no trail byte, or at the end.
std::size_t EndOfNamePart(const std::string& path, std::size_t from, LeadByteTest isLeadByte) {
  std::size_t i = from;
  while (i < path.size() && !IsSeparator(path[i])) i += isLeadByte(static_cast<unsigned char>(path[i])) ? 2 : 1;
  return std::min(i, path.size());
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

// The longest name the fixes build below a folder of the installation,
// counted without that folder: a target with the longest of the transient
// suffixes (the backups' ".org" and ".debugdcu" are shorter), or a file
// named as it is.
std::size_t LongestNameBelow(std::string TInstallDirs::*folder) {
  std::size_t suffix = 0;
  for (const char* transient : kTransientSuffixes) suffix = std::max(suffix, std::strlen(transient));
  std::size_t target = 0;
  for (const DefaultHandlerTarget& row : DefaultHandlerTargets) {
    if (row.baseDir != folder) continue;
    target = std::max({target, std::strlen(row.installPath), std::strlen(row.uninstallPath)});
  }
  if (folder != &TInstallDirs::RootDir) return target + suffix;
  const SystemPasFiles systemPas = SystemPasFilesOf(TInstallDirs{});  // relative to an empty RootDir
  target = std::max(target, systemPas.debugUnit.size());
  return std::max({target + suffix, systemPas.debugBackup.size(), systemPas.sourceFile.size()});
}

// Whether the ANSI file functions can take every name built below `dir`:
// short enough, and without a character that no name may hold. The trail
// byte of a double-byte character is none of them, even where it is '|'.
bool FitsTheAnsiFileApi(const std::string& dir, std::string TInstallDirs::*folder, LeadByteTest isLeadByte) {
  if (dir.size() + LongestNameBelow(folder) > kLongestAnsiName) return false;
  for (std::size_t i = 0; i < dir.size(); ++i) {
    const auto byte = static_cast<unsigned char>(dir[i]);
    if (isLeadByte(byte)) {
      ++i;
    } else if (byte < 0x20 || std::strchr(kNotInNames, byte) != nullptr) {
      return false;
    }
  }
  return true;
}

// "Q:": every name built from it ("Q:\lib\...") is absolute.
bool IsBareDrive(const std::string& path) { return path.size() == 2 && IsDriveLetter(path[0]) && path[1] == ':'; }

}  // namespace

bool IsFullyQualified(const std::string& path, LeadByteTest isLeadByte) {
  if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' && IsSeparator(path[2])) return true;
  if (path.size() < 2 || !IsSeparator(path[0]) || !IsSeparator(path[1])) return false;
  const std::size_t serverEnd = EndOfNamePart(path, 2, isLeadByte);
  if (serverEnd == 2 || serverEnd == path.size()) return false;
  return EndOfNamePart(path, serverEnd + 1, isLeadByte) > serverEnd + 1;
}

std::string AcceptSystemDir(const std::string& value, TInstallDirs& dirs, LeadByteTest isLeadByte) {
  if (value.empty()) return kNoSystemDir;
  dirs.SystemDir = ExcludeTrailingPathDelimiter(value, isLeadByte);
  return {};
}

std::string AcceptNamedSystemDir(const std::string& value, FileSystem& files, TInstallDirs& dirs,
                                 LeadByteTest isLeadByte) {
  const bool qualified = IsFullyQualified(value, isLeadByte);
  const std::string error = AcceptSystemDir(value, dirs, isLeadByte);
  if (!error.empty()) return error;
  if (!qualified || !FitsTheAnsiFileApi(dirs.SystemDir, &TInstallDirs::SystemDir, isLeadByte) ||
      IsMissingFolder(files, dirs.SystemDir))
    return kNoSystemDir;
  return {};
}

std::string AcceptRootDir(const std::string& value, FileSystem& files, TInstallDirs& dirs, LeadByteTest isLeadByte) {
  // The form is judged before the trailing backslash goes: a drive's root
  // "D:\\" is fully qualified, and every name built from "D:" + "\\lib..." is too.
  const bool qualified = IsFullyQualified(value, isLeadByte) || IsBareDrive(value);
  dirs.RootDir = ExcludeTrailingPathDelimiter(value, isLeadByte);
  // The library folder is looked for under the very name the targets are
  // built from: a RootDir the system resolves only when it is the last part
  // of a name (one with a trailing blank) reaches no target.
  // A name the ANSI file functions cannot take would fail every fix with a
  // temporary file's name: no usable RootDir either.
  if (!qualified || !FitsTheAnsiFileApi(dirs.RootDir, &TInstallDirs::RootDir, isLeadByte) ||
      IsMissingFolder(files, dirs.RootDir + kLibraryFolder))
    return kNoRootDir;
  return {};
}

std::string DiscoverInstallDirs(SystemInfo& system, FileSystem& files, TInstallDirs& dirs, LeadByteTest isLeadByte) {
  const std::string systemDirError = AcceptSystemDir(QuerySystemDirectory(system), dirs, isLeadByte);
  if (!systemDirError.empty()) return systemDirError;
  return AcceptRootDir(ReadRootDirValue(system), files, dirs, isLeadByte);
}

}  // namespace quillmend
