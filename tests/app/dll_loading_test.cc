// Quillmend.exe as the Windows loader reads it before any of its code runs:
// the DLLs it imports (KnownDLLs only, which the loader never looks for beside
// the exe) and its load configuration (imports resolved from the system
// folder). Read from the file itself, since no loader under test shows either.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

#include "platform/win32/windows_api.h"
// After it: the checksum calls of the image help library.
#include <imagehlp.h>

#include "tests/support/this_program.h"

namespace {

std::string QuillmendExe() { return quillmend::testing::BesideThisProgram(QUILLMEND_EXE_FROM_TESTS); }

// The file's bytes, with just enough of the PE32 format to follow its tables.
class PeFile {
 public:
  explicit PeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes_.empty()) throw std::runtime_error("cannot read " + path);
    headers_ = At<IMAGE_NT_HEADERS32>(At<IMAGE_DOS_HEADER>(0).e_lfanew);
    if (headers_.Signature != IMAGE_NT_SIGNATURE || headers_.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC)
      throw std::runtime_error(path + " is no PE32 image");
  }

  template <typename T>
  T At(std::size_t offset) const {
    if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T)) throw std::out_of_range("past the file's end");
    T value;
    std::memcpy(&value, bytes_.data() + offset, sizeof(T));
    return value;
  }

  IMAGE_DATA_DIRECTORY Directory(int index) const {
    if (static_cast<DWORD>(index) >= headers_.OptionalHeader.NumberOfRvaAndSizes) return {};
    return headers_.OptionalHeader.DataDirectory[index];
  }

  // Where an address relative to the image lies in the file.
  std::size_t Offset(DWORD rva) const {
    const std::size_t table = static_cast<std::size_t>(At<IMAGE_DOS_HEADER>(0).e_lfanew) +
                              offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + headers_.FileHeader.SizeOfOptionalHeader;
    for (WORD i = 0; i < headers_.FileHeader.NumberOfSections; ++i) {
      const auto section = At<IMAGE_SECTION_HEADER>(table + i * sizeof(IMAGE_SECTION_HEADER));
      if (rva >= section.VirtualAddress && rva - section.VirtualAddress < section.SizeOfRawData)
        return section.PointerToRawData + (rva - section.VirtualAddress);
    }
    throw std::out_of_range("address outside every section");
  }

  std::string StringAt(DWORD rva) const {
    const std::size_t offset = Offset(rva);
    const auto end = std::find(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), bytes_.end(), '\0');
    return std::string(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), end);
  }

 private:
  std::string bytes_;
  IMAGE_NT_HEADERS32 headers_{};
};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// KnownDLLs on every Windows from 7 on (the KnownDLLs and KnownDLLs32 lists
// of the session manager); ntdll is in every process before any search.
const std::set<std::string> kKnownDlls = {
    "advapi32.dll", "comdlg32.dll", "gdi32.dll",   "imagehlp.dll", "imm32.dll",    "kernel32.dll", "msvcrt.dll",
    "normaliz.dll", "nsi.dll",      "ntdll.dll",   "ole32.dll",    "oleaut32.dll", "psapi.dll",    "rpcrt4.dll",
    "sechost.dll",  "setupapi.dll", "shell32.dll", "shlwapi.dll",  "user32.dll",   "wldap32.dll",  "ws2_32.dll",
};

TEST(QuillmendExeDllLoadingTest, ImportsKnownDllsOnly) {
  const PeFile exe(QuillmendExe());
  const IMAGE_DATA_DIRECTORY imports = exe.Directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
  ASSERT_NE(imports.VirtualAddress, 0u) << "no import table";
  std::set<std::string> imported;
  for (std::size_t offset = exe.Offset(imports.VirtualAddress);; offset += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    const auto descriptor = exe.At<IMAGE_IMPORT_DESCRIPTOR>(offset);
    if (descriptor.Name == 0) break;
    imported.insert(Lower(exe.StringAt(descriptor.Name)));
  }
  EXPECT_EQ(imported.count("kernel32.dll"), 1u) << "the import table was not read";
  for (const std::string& dll : imported) EXPECT_EQ(kKnownDlls.count(dll), 1u) << dll << " is no KnownDLL";
  EXPECT_EQ(exe.Directory(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT).Size, 0u) << "delay-loaded DLLs";
}

// The first 64 bytes of IMAGE_LOAD_CONFIG_DIRECTORY32 are what every 32-bit
// Windows reads; DependentLoadFlags is the 16-bit field at 0x36 (Windows 10
// 1607 on: the flags the loader resolves the exe's imports with).
TEST(QuillmendExeDllLoadingTest, LoadConfigurationResolvesImportsFromTheSystemFolder) {
  constexpr std::size_t kDependentLoadFlags = 0x36;
  const PeFile exe(QuillmendExe());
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
TEST(QuillmendExeDllLoadingTest, HeaderChecksumMatchesTheFile) {
  std::string path = QuillmendExe();
  DWORD inHeader = 0;
  DWORD computed = 0;
  ASSERT_EQ(MapFileAndCheckSumA(path.data(), &inHeader, &computed), static_cast<DWORD>(CHECKSUM_SUCCESS));
  EXPECT_EQ(inHeader, computed);
}

}  // namespace
