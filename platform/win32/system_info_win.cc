// The system directory and the registry, through the ANSI Win32 calls. The
// registry's and the elevation query's come from advapi32, loaded from the
// system folder when first needed: the console program's --version, --help
// and runs given their folders that succeed never load it.

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/exception.h"
#include "platform/system_info.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/system_dlls.h"
#include "platform/win32/system_info_win.h"
#include "platform/win32/windows_api.h"

namespace quillmend {
namespace {

// Reading only, which a standard user may; in the 32-bit view, where a 32-bit
// RAD Studio registers itself, whatever the word size of this build.
constexpr REGSAM kKeyAccess = KEY_READ | KEY_WOW64_32KEY;

// The registry's and the security functions' DLL.
constexpr const char* kRegistryDll = "advapi32.dll";

struct RegistryFunctions {
  decltype(::RegOpenKeyExA)* openKey;
  decltype(::RegQueryValueExA)* queryValue;
  decltype(::RegCloseKey)* closeKey;
};

// Loaded at the first call, once for the process; throws Exception when
// advapi32 or a function is missing.
const RegistryFunctions& Registry() {
  static const RegistryFunctions functions{
      win32::SystemDllFunction<decltype(::RegOpenKeyExA)>(kRegistryDll, "RegOpenKeyExA"),
      win32::SystemDllFunction<decltype(::RegQueryValueExA)>(kRegistryDll, "RegQueryValueExA"),
      win32::SystemDllFunction<decltype(::RegCloseKey)>(kRegistryDll, "RegCloseKey"),
  };
  return functions;
}

struct TokenFunctions {
  decltype(::AllocateAndInitializeSid)* allocateSid;
  decltype(::CheckTokenMembership)* checkMembership;
  decltype(::FreeSid)* freeSid;
};

// Loaded at the first call, as the registry's: only a failed run asks.
const TokenFunctions& Token() {
  static const TokenFunctions functions{
      win32::SystemDllFunction<decltype(::AllocateAndInitializeSid)>(kRegistryDll, "AllocateAndInitializeSid"),
      win32::SystemDllFunction<decltype(::CheckTokenMembership)>(kRegistryDll, "CheckTokenMembership"),
      win32::SystemDllFunction<decltype(::FreeSid)>(kRegistryDll, "FreeSid"),
  };
  return functions;
}

// A key opened through Registry(), closed through it.
struct LoadedHKeyTraits {
  using Handle = HKEY;
  static Handle Invalid() noexcept { return nullptr; }
  static bool IsValid(Handle key) noexcept { return key != nullptr; }
  static void Close(Handle key) noexcept { Registry().closeKey(key); }
};
using ScopedLoadedHKey = win32::ScopedHandle<LoadedHKeyTraits>;

// RegOpenKeyExA of the loaded advapi32: what NativeSystemInfo() opens keys with.
LONG WINAPI OpenKeyOfSystem(HKEY root, LPCSTR path, DWORD options, REGSAM access, PHKEY opened) {
  return Registry().openKey(root, path, options, access, opened);
}

class Win32RegistryKey final : public SystemInfo::RegistryKey {
 public:
  explicit Win32RegistryKey(ScopedLoadedHKey key) : key_(std::move(key)) {}

  bool ValueExists(const std::string& name) override {
    return Registry().queryValue(key_.Get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  }

  std::string ReadString(const std::string& name) override {
    DWORD type = 0;
    std::vector<BYTE> data = ReadData(name, type);
    if (type != REG_SZ && type != REG_EXPAND_SZ) throw Exception::CreateFmt("Invalid data type for '%s'", {name});
    return win32::RegistryText(data.data(), data.size());
  }

 private:
  // The value's raw bytes. The size is asked first; a value that grows in
  // between is asked for again.
  std::vector<BYTE> ReadData(const std::string& name, DWORD& type) {
    for (;;) {
      DWORD size = 0;
      LONG result = Registry().queryValue(key_.Get(), name.c_str(), nullptr, &type, nullptr, &size);
      if (result != ERROR_SUCCESS) break;
      std::vector<BYTE> data(size + 1u, 0);  // never empty, so data() is valid
      result = Registry().queryValue(key_.Get(), name.c_str(), nullptr, &type, data.data(), &size);
      if (result == ERROR_MORE_DATA) continue;
      if (result != ERROR_SUCCESS) break;
      data.resize(size);
      return data;
    }
    throw Exception::CreateFmt("Failed to get data for '%s'", {name});
  }

  ScopedLoadedHKey key_;
};

class Win32SystemInfo final : public SystemInfo {
 public:
  explicit Win32SystemInfo(win32::OpenKeyCall openKey) : openKey_(openKey) {}

  unsigned GetSystemDirectoryA(char* buffer, unsigned size) override { return ::GetSystemDirectoryA(buffer, size); }

  std::unique_ptr<RegistryKey> OpenLocalMachineKeyReadOnly(const std::string& path) override {
    HKEY opened = nullptr;
    if (openKey_(HKEY_LOCAL_MACHINE, path.c_str(), 0, kKeyAccess, &opened) != ERROR_SUCCESS) return nullptr;
    ScopedLoadedHKey key(opened);
    return std::make_unique<Win32RegistryKey>(std::move(key));
  }

  // CheckTokenMembership counts a group only where it is enabled: under UAC
  // a filtered token carries Administrators for denial only. It is there
  // from Windows 2000 on, unlike the token's elevation class (Vista).
  bool IsElevated() override {
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    const TokenFunctions* loaded = nullptr;
    try {
      loaded = &Token();
    } catch (const Exception&) {
      return false;  // asked while a failure is reported: that failure stays the news
    }
    const TokenFunctions& token = *loaded;
    if (!token.allocateSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                           &administrators))
      return false;
    BOOL member = FALSE;
    const BOOL checked = token.checkMembership(nullptr, administrators, &member);
    token.freeSid(administrators);
    return checked && member;
  }

 private:
  win32::OpenKeyCall openKey_;
};

}  // namespace

// Stored text need not carry its null: it ends at the first null or at the
// end of the data, whichever comes first.
std::string win32::RegistryText(const BYTE* data, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const void* null = std::memchr(text, '\0', size);
  return std::string(text, null ? static_cast<std::size_t>(static_cast<const char*>(null) - text) : size);
}

std::unique_ptr<SystemInfo> win32::CreateSystemInfo(win32::OpenKeyCall openKey) {
  return std::make_unique<Win32SystemInfo>(openKey);
}

SystemInfo& NativeSystemInfo() {
  static Win32SystemInfo info(OpenKeyOfSystem);
  return info;
}

}  // namespace quillmend
