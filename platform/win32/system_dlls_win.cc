// Loading Windows' own DLLs from the system folder only.

#include <string>

#include "platform/exception.h"
#include "platform/win32/system_dlls.h"
#include "platform/win32/windows_api.h"

namespace quillmend::win32 {
namespace {

// The DLLs besides the common controls that the window is seen to load and
// that are no KnownDLLs: the visual styles, what they draw with, the version
// resources. Without the search flags these are loaded by full path before
// anything asks for them: a DLL already loaded is found by its name before any
// folder is searched, so no copy beside the exe takes their place.
constexpr const char* kDllsLoadedUpFront[] = {"uxtheme.dll", "version.dll", "msimg32.dll"};

using SetDefaultDllDirectoriesFunction = BOOL WINAPI(DWORD);

// Null where kernel32 lacks it (Windows 7 without its 2011 loader update).
SetDefaultDllDirectoriesFunction* SetDefaultDllDirectoriesOfSystem() {
  const FARPROC address = GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories");
  return reinterpret_cast<SetDefaultDllDirectoriesFunction*>(reinterpret_cast<SystemDllProc>(address));
}

std::string InSystemFolder(const char* dll) {
  char folder[MAX_PATH];
  const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) throw Exception::CreateFmt("Failed to load '%s'", {dll});
  return std::string(folder, length) + "\\" + dll;
}

// Whether the process manifest names the DLL's file itself, as it does for
// the common controls 6 in the side-by-side store; no folder is searched then.
bool RedirectedBySideBySide(const char* dll) {
  ACTCTX_SECTION_KEYED_DATA data{};
  data.cbSize = sizeof(data);
  return FindActCtxSectionStringA(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, dll, &data) != FALSE;
}

// Never freed: the process keeps using what it loads (windows of the common
// controls' classes live until it ends).
HMODULE LoadSystemDll(const char* dll, DllSearch how) {
  HMODULE module = nullptr;
  if (how == DllSearch::kSearchFlags) {
    module = LoadLibraryExA(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  } else if (RedirectedBySideBySide(dll)) {
    module = LoadLibraryA(dll);
  } else {
    // The altered search looks for what the DLL imports in its own folder,
    // the system folder, instead of the exe's.
    module = LoadLibraryExA(InSystemFolder(dll).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }
  if (!module) throw Exception::CreateFmt("Failed to load '%s'", {dll});
  return module;
}

}  // namespace

DllSearch SupportedDllSearch() {
  return SetDefaultDllDirectoriesOfSystem() ? DllSearch::kSearchFlags : DllSearch::kFullPaths;
}

void RestrictDllSearchToSystemFolder(DllSearch how) {
  if (how == DllSearch::kSearchFlags) {
    SetDefaultDllDirectoriesFunction* setDefaultDllDirectories = SetDefaultDllDirectoriesOfSystem();
    if (!setDefaultDllDirectories || !setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32))
      throw Exception("Failed to restrict the DLL search to the system folder");
    return;
  }
  if (!SetDllDirectoryA("")) throw Exception("Failed to restrict the DLL search to the system folder");
  for (const char* dll : kDllsLoadedUpFront) LoadSystemDll(dll, how);
}

SystemDllProc SystemDllProcAddress(const char* dll, const char* function, DllSearch how) {
  const FARPROC address = GetProcAddress(LoadSystemDll(dll, how), function);
  if (!address) throw Exception::CreateFmt("Failed to find %s in '%s'", {function, dll});
  return reinterpret_cast<SystemDllProc>(address);
}

}  // namespace quillmend::win32
