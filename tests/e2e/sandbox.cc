#include "tests/e2e/sandbox.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/win32/scoped_hkey.h"
#include "platform/win32/windows_api.h"
#include "tests/support/installation_layout.h"
#include "tests/support/signature_content.h"
#include "tests/support/temp_dir.h"

namespace quillmend::e2e {
namespace {

using testing::ContentWithSignature;
using testing::JumpByteOffset;
using testing::SignatureForm;

constexpr std::size_t KiB = 1024;

// The targets in their order (tests/support/installation_layout.h names them,
// as the tool spells them), with sizes in the range of the real files; the
// optimised release code carries the register form, the debug builds the
// stack-frame form.
struct TargetRow {
  bool inSystemDir;
  const char* relativeName;
  std::size_t size;
  std::size_t signatureAt;
  SignatureForm form;
};
constexpr TargetRow Row(int row, std::size_t size, std::size_t signatureAt, SignatureForm form) {
  return {testing::kTargetLayout[row].inSystemDir, testing::kTargetLayout[row].install, size, signatureAt, form};
}
const TargetRow kTargets[] = {
    Row(0, 612 * KiB + 37, 0x41A3C, SignatureForm::kRegister),
    Row(1, 845 * KiB + 113, 0x5B20E, SignatureForm::kStackFrame),
    Row(2, 2301 * KiB, 0x1137F5, SignatureForm::kRegister),
    Row(3, 3150 * KiB + 9, 0x1C8E41, SignatureForm::kRegister),
    Row(4, 3674 * KiB + 501, 0x2403A7, SignatureForm::kStackFrame),
};

// The files beside the targets, after them in Sandbox()'s order.
const char* const kReleaseUnit = testing::kReleaseUnitPath;
const char* const kDebugUnit = testing::kDebugUnitPath;
const char* const kSourceFile = testing::kSourceFilePath;
const char* const kSourceText = "{ Stands in for the System unit's source; only its presence counts. }\r\n";

// Written first into every sandbox; without it nothing is overwritten or removed.
const char* const kMarker = "\\quillmend-sandbox.txt";

// A file itself, its backups, the transient names the tool may leave, and the
// first of the names it keeps files under for good.
const char* const kLeftoverSuffixes[] = {
    "", ".org", ".debugdcu", ".patch.tmp", ".restorefile", ".delete_temporary.tmp", ".kept", ".kept-2", ".kept-3"};

// The content Sandbox() gives the target in `row`.
std::string TargetContent(const TargetRow& row) {
  const auto seed = static_cast<std::uint32_t>(11 + (&row - kTargets));
  return ContentWithSignature(row.size, row.signatureAt, row.form, '\x75', seed);
}

// True when `name` holds `content`, with its jump byte patched or not, or
// TargetWithoutCode(): a sandbox's file, its backups and what the tool or a
// test made of it, but no file of a real installation that lies in the system
// folder under the same name.
bool HoldsOwnContent(const std::string& name, const std::string& content, std::size_t jumpByteAt) {
  bool exists = false;
  const std::string found = testing::ReadFileBytes(name, &exists);
  if (exists && found == TargetWithoutCode()) return true;
  if (!exists || found.size() != content.size()) return false;
  if (jumpByteAt >= content.size()) return found == content;
  return found.compare(0, jumpByteAt, content, 0, jumpByteAt) == 0 &&
         found.compare(jumpByteAt + 1, std::string::npos, content, jumpByteAt + 1, std::string::npos) == 0;
}

std::string RegistryError(const char* what, LONG code) {
  return std::string(what) + " HKLM\\Software\\Borland\\BDS\\5.0 failed with error " + std::to_string(code);
}

}  // namespace

std::string TargetWithoutCode() { return std::string(4096, '\x90'); }

std::vector<SandboxFile> Sandbox(bool withSystemPas) {
  std::vector<SandboxFile> files;
  for (const TargetRow& row : kTargets)
    files.push_back(
        {row.inSystemDir, row.relativeName, TargetContent(row), row.signatureAt + JumpByteOffset(row.form)});
  files.push_back({false, kReleaseUnit, testing::CodeLikeFiller(47 * KiB + 211, 101), std::string::npos});
  files.push_back({false, kDebugUnit, testing::CodeLikeFiller(73 * KiB + 5, 202), std::string::npos});
  if (withSystemPas) files.push_back({false, kSourceFile, kSourceText, std::string::npos});
  return files;
}

std::string FullName(const Installation& installation, const SandboxFile& file) {
  return (file.inSystemDir ? installation.systemDir : installation.rootDir) + file.relativeName;
}

bool IsSandbox(const Installation& installation) { return testing::FileIsThere(installation.rootDir + kMarker); }

bool IsForeign(const Installation& installation, const SandboxFile& file) {
  const std::string name = FullName(installation, file);
  if (!testing::FileIsThere(name)) return false;
  if (!file.inSystemDir) return !IsSandbox(installation);
  for (const TargetRow& row : kTargets) {
    if (row.inSystemDir && file.relativeName == row.relativeName)
      return !HoldsOwnContent(name, TargetContent(row), row.signatureAt + JumpByteOffset(row.form));
  }
  return !HoldsOwnContent(name, file.content, file.jumpByteAt);
}

void WriteSandbox(const Installation& installation, const std::vector<SandboxFile>& files) {
  const std::string marker = installation.rootDir + kMarker;
  for (const SandboxFile& file : files) {
    if (IsForeign(installation, file))
      throw std::runtime_error(FullName(installation, file) + " exists and is not part of a sandbox");
  }
  testing::WriteFileBytes(marker, "A generated RAD Studio 2007 installation for trying Quillmend.\r\n");
  for (const SandboxFile& file : files) testing::WriteFileBytes(FullName(installation, file), file.content);
}

void RemoveSandbox(const Installation& installation) {
  // Only a sandbox, and only what it holds: a real installation named by
  // mistake loses nothing. The mark lies in the root folder and vouches for
  // nothing in the system folder: a file there goes only when it holds the
  // sandbox's own content.
  if (!IsSandbox(installation)) return;
  std::error_code ec;
  for (const TargetRow& row : kTargets) {
    if (!row.inSystemDir) continue;
    const std::string name = installation.systemDir + row.relativeName, content = TargetContent(row);
    for (const char* suffix : kLeftoverSuffixes) {
      if (HoldsOwnContent(name + suffix, content, row.signatureAt + JumpByteOffset(row.form)))
        std::filesystem::remove(name + suffix, ec);
    }
  }
  std::vector<std::string> names;
  for (const TargetRow& row : kTargets)
    if (!row.inSystemDir) names.push_back(installation.rootDir + row.relativeName);
  for (const char* unit : {kReleaseUnit, kDebugUnit, kSourceFile}) names.push_back(installation.rootDir + unit);
  for (const std::string& name : names)
    for (const char* suffix : kLeftoverSuffixes) std::filesystem::remove(name + suffix, ec);
  std::filesystem::remove(installation.rootDir + kMarker, ec);
  // The emptied folders, from each file's own up to the root folder.
  for (std::string folder : names) {
    for (std::size_t cut = folder.rfind('\\'); cut != std::string::npos && cut >= installation.rootDir.size();
         cut = folder.rfind('\\')) {
      folder.resize(cut);
      std::filesystem::remove(folder, ec);
    }
  }
}

void SetRootDirValue(const std::string& rootDir) {
  HKEY key = nullptr;
  const LONG created = RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Borland\\BDS\\5.0", 0, nullptr, 0,
                                       KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &key, nullptr);
  if (created != ERROR_SUCCESS) throw std::runtime_error(RegistryError("Creating", created));
  const win32::ScopedHKey owned(key);
  const LONG set = RegSetValueExA(key, "RootDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(rootDir.c_str()),
                                  static_cast<DWORD>(rootDir.size() + 1));
  if (set != ERROR_SUCCESS) throw std::runtime_error(RegistryError("Setting RootDir under", set));
}

void DeleteRootDirValue() {
  HKEY key = nullptr;
  const LONG opened =
      RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Borland\\BDS\\5.0", 0, KEY_SET_VALUE | KEY_WOW64_32KEY, &key);
  if (opened == ERROR_FILE_NOT_FOUND) return;
  if (opened != ERROR_SUCCESS) throw std::runtime_error(RegistryError("Opening", opened));
  const win32::ScopedHKey owned(key);
  const LONG deleted = RegDeleteValueA(key, "RootDir");
  if (deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND)
    throw std::runtime_error(RegistryError("Deleting RootDir under", deleted));
}

std::string SystemDirectory() {
  char buffer[MAX_PATH];
  const UINT length = GetSystemDirectoryA(buffer, sizeof buffer);
  if (length == 0 || length >= sizeof buffer) throw std::runtime_error("cannot obtain the system directory");
  std::string dir(buffer, length);
  if (dir.back() == '\\') dir.pop_back();
  return dir;
}

}  // namespace quillmend::e2e
