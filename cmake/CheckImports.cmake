# Fails when an executable of the build imports a DLL that is not Windows' own
# (a MinGW runtime such as libwinpthread-1.dll, libstdc++-6.dll or
# libgcc_s_dw2-1.dll would be missing on a user's machine).
# Run as: cmake -DOBJDUMP=... -DBUILD_DIR=... -DREQUIRED=a.exe;b.exe -P CheckImports.cmake
cmake_minimum_required(VERSION 3.25)

set(windows_dlls
  advapi32.dll comctl32.dll comdlg32.dll gdi32.dll imagehlp.dll kernel32.dll msvcrt.dll
  ntdll.dll ole32.dll oleaut32.dll shell32.dll shlwapi.dll user32.dll
  uxtheme.dll version.dll ws2_32.dll)

foreach(required IN LISTS REQUIRED)
  if(NOT EXISTS "${required}")
    message(FATAL_ERROR "${required} has not been built")
  endif()
endforeach()

# The build's own executables; not the compiler checks, not a Wine prefix.
file(GLOB_RECURSE executables "${BUILD_DIR}/*.exe")
list(FILTER executables EXCLUDE REGEX "/CMakeFiles/|/wineprefix/|/drive_c/")
list(APPEND executables ${REQUIRED})
list(REMOVE_DUPLICATES executables)

set(failures "")
foreach(exe IN LISTS executables)
  execute_process(COMMAND "${OBJDUMP}" -p "${exe}" OUTPUT_VARIABLE dump RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    string(APPEND failures "\n  ${exe}: objdump failed")
    continue()
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
  if(NOT imports)
    string(APPEND failures "\n  ${exe}: no import table found")
  endif()
  foreach(import IN LISTS imports)
    string(REGEX REPLACE "^DLL Name: " "" dll "${import}")
    string(STRIP "${dll}" dll)
    string(TOLOWER "${dll}" dll_lower)
    if(NOT dll_lower IN_LIST windows_dlls AND NOT dll_lower MATCHES "^api-ms-win-")
      string(APPEND failures "\n  ${exe} imports ${dll}")
    endif()
  endforeach()
  message(STATUS "${exe}: imports checked")
endforeach()

if(failures)
  message(FATAL_ERROR "Executables importing DLLs that are not Windows' own:${failures}")
endif()
