#pragma once
// A generated RAD Studio 2007 installation for running Quillmend against: the
// five library files that carry TWinControl.DefaultHandler, the release and
// the debug System.dcu, optionally System.pas, and the registry value through
// which the tool finds the installation.

#include <cstddef>
#include <string>
#include <vector>

namespace quillmend::e2e {

struct Installation {
  std::string rootDir;    // Windows form, no trailing backslash
  std::string systemDir;  // likewise
};

struct SandboxFile {
  bool inSystemDir;
  std::string relativeName;  // begins with a backslash
  std::string content;
  std::size_t jumpByteAt;  // the byte the DefaultHandler patch changes; npos for other files
};

// Row numbers of Sandbox() for the tests' checks.
enum SandboxRow : std::size_t {
  // clang-format off
  kReleaseControls, kDebugControls, kVcl100Bpl, kReleaseVclLib, kDebugVclLib,  // the five targets, in order
  kReleaseSystemDcu, kDebugSystemDcu,
  kSystemPas,  // present only when asked for
  // clang-format on
};

// Deterministic contents; the same call gives the same bytes.
std::vector<SandboxFile> Sandbox(bool withSystemPas);

// A target's stand-in that holds no code the patch changes; in the system
// folder a sandbox's own, like the targets' contents patched or not.
std::string TargetWithoutCode();

std::string FullName(const Installation& installation, const SandboxFile& file);
bool IsSandbox(const Installation& installation);
// True when `file` exists but is not the sandbox's: in the root folder of no
// sandbox, or in the system folder with content other than the sandbox's own
// (patched or not).
bool IsForeign(const Installation& installation, const SandboxFile& file);
// Marks the root folder as a sandbox and writes the files. Throws
// std::runtime_error, writing nothing, when one of them is foreign.
void WriteSandbox(const Installation& installation, const std::vector<SandboxFile>& files);
// In a sandbox only: its files with the tool's backups and leftovers beside
// them (in the system folder only those with the sandbox's own content), its
// mark, and the folders that are empty then; nothing else.
void RemoveSandbox(const Installation& installation);

// HKEY_LOCAL_MACHINE\Software\Borland\BDS\5.0, value RootDir, in the 32-bit
// view, as a 32-bit Delphi 2007 installer leaves it. Throws std::runtime_error.
void SetRootDirValue(const std::string& rootDir);
void DeleteRootDirValue();

// The system directory as a 32-bit program sees it, without a trailing backslash.
std::string SystemDirectory();

}  // namespace quillmend::e2e
