#pragma once
// The exes of the release, as the exe-level tests check each of them: where
// it lies from the test program (the build puts both at fixed places, so the
// path holds under Wine and on Windows), and what its headers and resources
// must say where the two differ.

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/windows_api.h"
#include "tests/support/this_program.h"

namespace quillmend::testing {

// One manifest resource: its ID, whether it names its own assembly, the
// architecture of its common controls 6 dependency (null: none), the
// execution level it asks for.
struct ManifestResource {
  int id;
  bool ownIdentity;
  const char* commonControlsArchitecture;
  const char* executionLevel;
};

struct ShippedExe {
  const char* name;  // the test parameter's name
  const char* fromTests;
  WORD subsystem;
  // The operating system and subsystem versions (major << 8 | minor) it must
  // carry exactly; 0 for any up to Windows XP's.
  unsigned exactVersion;
  const char* fileDescription;
  const char* internalName;
  const char* originalFilename;
  std::vector<ManifestResource> manifests;
  // The DLLs it imports, in lower case: only what every run needs. The rest
  // (the registry's advapi32, the common controls) is loaded when needed.
  std::set<std::string> imports;
};

// clang-format off
inline const ShippedExe kShippedExes[] = {
    {"Quillmend", QUILLMEND_EXE_FROM_TESTS, IMAGE_SUBSYSTEM_WINDOWS_GUI, 0,
     "Binary Patcher for RAD Studio 2007", "Quillmend", "Quillmend.exe",
     {{1, true, "*", "asInvoker"}, {20, false, "X86", "requireAdministrator"}},
     {"gdi32.dll", "kernel32.dll", "msvcrt.dll", "user32.dll"}},
    // A console program: no window, so no visual styles to ask for.
    {"QuillmendCli", QUILLMEND_CLI_EXE_FROM_TESTS, IMAGE_SUBSYSTEM_WINDOWS_CUI, 0x0501,
     "Binary Patcher for RAD Studio 2007, console program", "quillmend-cli", "quillmend-cli.exe",
     {{1, true, nullptr, "asInvoker"}},
     {"kernel32.dll", "msvcrt.dll"}},
};
// clang-format on

inline std::string PathOf(const ShippedExe& exe) { return BesideThisProgram(exe.fromTests); }

// The exe's name in a failure message and in the test's name.
inline void PrintTo(const ShippedExe& exe, std::ostream* out) { *out << exe.name; }

inline std::string ShippedExeName(const ::testing::TestParamInfo<ShippedExe>& info) { return info.param.name; }

}  // namespace quillmend::testing
