#pragma once
// A PE32 file's bytes, with just enough of the format to follow its tables:
// what Quillmend.exe asks of the Windows loader before any of its code runs.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/windows_api.h"

namespace quillmend::testing {

// One DLL of the import table and what is taken from it, as the file names them.
struct PeImport {
  std::string dll;
  std::vector<std::string> functions;
  std::vector<WORD> ordinals;
};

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

  const IMAGE_OPTIONAL_HEADER32& OptionalHeader() const { return headers_.OptionalHeader; }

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

  // The import table in its order; empty when there is none.
  std::vector<PeImport> Imports() const {
    std::vector<PeImport> imports;
    const IMAGE_DATA_DIRECTORY directory = Directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
    if (directory.VirtualAddress == 0) return imports;
    for (std::size_t offset = Offset(directory.VirtualAddress);; offset += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
      const auto descriptor = At<IMAGE_IMPORT_DESCRIPTOR>(offset);
      if (descriptor.Name == 0) break;
      PeImport import{StringAt(descriptor.Name), {}, {}};
      // The lookup table, or where a linker left none, the address table before binding.
      const DWORD lookup = descriptor.OriginalFirstThunk != 0 ? descriptor.OriginalFirstThunk : descriptor.FirstThunk;
      for (std::size_t thunk = Offset(lookup);; thunk += sizeof(DWORD)) {
        const auto entry = At<DWORD>(thunk);
        if (entry == 0) break;
        if (entry & IMAGE_ORDINAL_FLAG32)
          import.ordinals.push_back(static_cast<WORD>(entry & 0xFFFF));
        else
          import.functions.push_back(StringAt(entry + offsetof(IMAGE_IMPORT_BY_NAME, Name)));
      }
      imports.push_back(std::move(import));
    }
    return imports;
  }

 private:
  std::string bytes_;
  IMAGE_NT_HEADERS32 headers_{};
};

inline std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace quillmend::testing
