#include "bench/support/real_installation.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/win32/scoped_hkey.h"
#include "platform/win32/windows_api.h"

namespace quillmend::bench {
namespace {

// The RootDir value under HKEY_LOCAL_MACHINE\Software\Borland\BDS\5.0 in the
// 32-bit view that Quillmend reads; "registered" false when there is none.
struct RegisteredRootDir {
  bool registered = false;
  std::string value;
};

RegisteredRootDir ReadRootDirValue() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Borland\\BDS\\5.0", 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &key) !=
      ERROR_SUCCESS) {
    return {};
  }
  const win32::ScopedHKey owned(key);
  DWORD size = 0;
  if (RegQueryValueExA(key, "RootDir", nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return {};
  std::string value(size, '\0');
  DWORD type = 0;
  if (RegQueryValueExA(key, "RootDir", nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return {true, {}};
  }
  value.resize(std::min<std::size_t>(size, value.size()));
  while (!value.empty() && value.back() == '\0') value.pop_back();
  return {true, value};
}

}  // namespace

void RefuseARealInstallation(const e2e::Installation& installation, const std::string& bench) {
  using namespace quillmend::e2e;
  const std::string hint =
      ": this Wine prefix holds a RAD Studio 2007 installation, which the benchmark must leave alone; run it in a "
      "prefix without one (" +
      bench + " --help)";
  const bool ownSandbox = IsSandbox(installation);
  const RegisteredRootDir rootDir = ReadRootDirValue();
  if (rootDir.registered && !(ownSandbox && rootDir.value == installation.rootDir))
    throw std::runtime_error("HKLM\\Software\\Borland\\BDS\\5.0 has the RootDir value \"" + rootDir.value + "\"" +
                             hint);
  for (const SandboxFile& file : Sandbox(false)) {
    if (IsForeign(installation, file)) throw std::runtime_error(FullName(installation, file) + " exists" + hint);
  }
}

}  // namespace quillmend::bench
