#pragma once
// Windows' own DLLs, and only those from the system folder. The tool is started
// as an administrator, often straight from a downloads folder: a DLL lying
// beside the exe or in the current directory must never be loaded in place of
// the system's, or it would run with those rights. The exe imports KnownDLLs
// alone (the loader takes those from the system folder by name); everything
// else is loaded at run time through here.

namespace quillmend::win32 {

// How a DLL is kept to the system folder: by the loader's search flags where
// the system has them (SetDefaultDllDirectories: Windows 8 on, and Windows 7
// with its 2011 loader update), else by loading it by its full path.
enum class DllSearch { kSearchFlags, kFullPaths };

DllSearch SupportedDllSearch();

// The program's first call, before anything loads a DLL. With the search
// flags, every DLL search of the process, also for what loaded DLLs import,
// looks in the system folder alone. Without them the current directory leaves
// the search, and the DLLs that the window pulls in and that are no KnownDLLs
// are loaded by full path up front, so that later loads by name find them
// already loaded. Throws Exception when this cannot be done.
void RestrictDllSearchToSystemFolder(DllSearch how = SupportedDllSearch());

// The address of an exported function of a DLL of the system folder (or of
// the side-by-side assembly the process manifest asks for, as the common
// controls 6); the DLL stays loaded for the life of the process. Throws
// Exception naming the DLL, and the function, when either is missing.
using SystemDllProc = void (*)();
SystemDllProc SystemDllProcAddress(const char* dll, const char* function, DllSearch how = SupportedDllSearch());

template <typename Function>
Function* SystemDllFunction(const char* dll, const char* function) {
  return reinterpret_cast<Function*>(SystemDllProcAddress(dll, function));
}

}  // namespace quillmend::win32
