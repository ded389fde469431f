// The exe's load configuration: its DependentLoadFlags make Windows 10 (1607)
// and later resolve the exe's own imports from the system folder alone, before
// any of the program's code runs. Linked into Quillmend.exe by name
// (_load_config_used is what linkers and Windows know the structure by); the
// build writes its address into the exe's data directory.

#include <cstddef>
#include <cstdint>

#include "platform/win32/windows_api.h"

namespace quillmend::win32 {

// The first 64 bytes of IMAGE_LOAD_CONFIG_DIRECTORY32, through SecurityCookie:
// the size that every 32-bit Windows accepts, and DependentLoadFlags within
// it. Spelt out here because older headers name that field Reserved1.
struct LoadConfigDirectory32 {
  std::uint32_t Size;
  std::uint32_t TimeDateStamp;
  std::uint16_t MajorVersion;
  std::uint16_t MinorVersion;
  std::uint32_t GlobalFlagsClear;
  std::uint32_t GlobalFlagsSet;
  std::uint32_t CriticalSectionDefaultTimeout;
  std::uint32_t DeCommitFreeBlockThreshold;
  std::uint32_t DeCommitTotalFreeThreshold;
  std::uint32_t LockPrefixTable;
  std::uint32_t MaximumAllocationSize;
  std::uint32_t VirtualMemoryThreshold;
  std::uint32_t ProcessHeapFlags;
  std::uint32_t ProcessAffinityMask;
  std::uint16_t CSDVersion;
  std::uint16_t DependentLoadFlags;
  std::uint32_t EditList;
  std::uint32_t SecurityCookie;
};

static_assert(sizeof(LoadConfigDirectory32) == 64);
static_assert(offsetof(LoadConfigDirectory32, DependentLoadFlags) == 0x36);
static_assert(offsetof(LoadConfigDirectory32, CSDVersion) == offsetof(IMAGE_LOAD_CONFIG_DIRECTORY32, CSDVersion));
static_assert(offsetof(LoadConfigDirectory32, SecurityCookie) ==
              offsetof(IMAGE_LOAD_CONFIG_DIRECTORY32, SecurityCookie));

}  // namespace quillmend::win32

// Everything else zero: no SafeSEH table, no security cookie, no heap or
// critical-section settings; the loader's defaults hold as without a directory.
// clang-format off
extern "C" const quillmend::win32::LoadConfigDirectory32 _load_config_used = {
    sizeof(quillmend::win32::LoadConfigDirectory32),
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // TimeDateStamp to CSDVersion
    LOAD_LIBRARY_SEARCH_SYSTEM32,              // DependentLoadFlags
    0, 0,                                      // EditList, SecurityCookie
};
// clang-format on
