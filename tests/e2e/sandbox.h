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

std::string FullName(const Installation& installation, const SandboxFile& file);
bool IsSandbox(const Installation& installation);
// Marks the root folder as a sandbox and writes the files. Throws
// std::runtime_error, writing nothing, when one of them exists outside a sandbox.
void WriteSandbox(const Installation& installation, const std::vector<SandboxFile>& files);
// In a sandbox only: its files with the tool's backups and leftovers beside
// them, its mark, and the folders that are empty then; nothing else.
void RemoveSandbox(const Installation& installation);

// HKEY_LOCAL_MACHINE\Software\Borland\BDS\5.0, value RootDir, in the 32-bit
// view, as a 32-bit Delphi 2007 installer leaves it. Throws std::runtime_error.
void SetRootDirValue(const std::string& rootDir);
void DeleteRootDirValue();

// The system directory as a 32-bit program sees it, without a trailing backslash.
std::string SystemDirectory();

}  // namespace quillmend::e2e
