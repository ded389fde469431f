// Each exe of the release as the Windows loader reads it before any of its code runs:
// the DLLs it imports (KnownDLLs only, which the loader never looks for beside
// the exe) and its load configuration (imports resolved from the system
// folder). Read from the file itself, since no loader under test shows either.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "platform/win32/windows_api.h"
// After it: the checksum calls of the image help library.
#include <imagehlp.h>

#include "tests/exe/pe_file.h"
#include "tests/exe/shipped_exes.h"

namespace {

using quillmend::testing::Lower;
using quillmend::testing::PathOf;
using quillmend::testing::PeFile;
using quillmend::testing::ShippedExe;

class ExeDllLoadingTest : public ::testing::TestWithParam<ShippedExe> {};

INSTANTIATE_TEST_SUITE_P(Exes, ExeDllLoadingTest, ::testing::ValuesIn(quillmend::testing::kShippedExes),
                         quillmend::testing::ShippedExeName);

// KnownDLLs on every Windows from 7 on (the KnownDLLs and KnownDLLs32 lists
// of the session manager); ntdll is in every process before any search.
const std::set<std::string> kKnownDlls = {
    "advapi32.dll", "comdlg32.dll", "gdi32.dll",   "imagehlp.dll", "imm32.dll",    "kernel32.dll", "msvcrt.dll",
    "normaliz.dll", "nsi.dll",      "ntdll.dll",   "ole32.dll",    "oleaut32.dll", "psapi.dll",    "rpcrt4.dll",
    "sechost.dll",  "setupapi.dll", "shell32.dll", "shlwapi.dll",  "user32.dll",   "wldap32.dll",  "ws2_32.dll",
};

TEST_P(ExeDllLoadingTest, ImportsKnownDllsOnly) {
  const PeFile exe(PathOf(GetParam()));
  std::set<std::string> imported;
  for (const auto& import : exe.Imports()) imported.insert(Lower(import.dll));
  EXPECT_EQ(imported.count("kernel32.dll"), 1u) << "the import table was not read";
  for (const std::string& dll : imported) EXPECT_EQ(kKnownDlls.count(dll), 1u) << dll << " is no KnownDLL";
  EXPECT_EQ(exe.Directory(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT).Size, 0u) << "delay-loaded DLLs";
}

// Each DLL the loader maps costs every start; the console program's
// --version, for one, needs neither a window nor the registry.
TEST_P(ExeDllLoadingTest, ImportsOnlyWhatEveryRunNeeds) {
  const PeFile exe(PathOf(GetParam()));
  std::set<std::string> imported;
  for (const auto& import : exe.Imports()) imported.insert(Lower(import.dll));
  EXPECT_EQ(imported, GetParam().imports);
}

// The first 64 bytes of IMAGE_LOAD_CONFIG_DIRECTORY32 are what every 32-bit
// Windows reads; DependentLoadFlags is the 16-bit field at 0x36 (Windows 10
// 1607 on: the flags the loader resolves the exe's imports with).
TEST_P(ExeDllLoadingTest, LoadConfigurationResolvesImportsFromTheSystemFolder) {
  constexpr std::size_t kDependentLoadFlags = 0x36;
  const PeFile exe(PathOf(GetParam()));
  const IMAGE_DATA_DIRECTORY directory = exe.Directory(IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG);
  ASSERT_NE(directory.VirtualAddress, 0u) << "no load configuration directory";
  EXPECT_EQ(directory.Size, 64u) << "the size 32-bit Windows expects";
  const std::size_t offset = exe.Offset(directory.VirtualAddress);
  const auto size = exe.At<std::uint32_t>(offset);
  EXPECT_GE(size, kDependentLoadFlags + 2) << "the structure ends before DependentLoadFlags";
  EXPECT_LE(size, directory.Size) << "the structure claims more than the directory holds";
  const auto flags = exe.At<std::uint16_t>(offset + kDependentLoadFlags);
  EXPECT_EQ(flags & LOAD_LIBRARY_SEARCH_SYSTEM32, LOAD_LIBRARY_SEARCH_SYSTEM32) << "DependentLoadFlags " << flags;
}

// The header's checksum still matches once the build has written the load
// configuration's entry into the header.
TEST_P(ExeDllLoadingTest, HeaderChecksumMatchesTheFile) {
  std::string path = PathOf(GetParam());
  DWORD inHeader = 0;
  DWORD computed = 0;
  ASSERT_EQ(MapFileAndCheckSumA(path.data(), &inHeader, &computed), static_cast<DWORD>(CHECKSUM_SUCCESS));
  EXPECT_EQ(inHeader, computed);
}

}  // namespace
