#include "bench/patch_engine/real_code.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace quillmend::bench {

const char* const kCodeFolders[] = {
    "/usr/lib/i386-linux-gnu/wine/i386-windows",  // Wine's own DLLs (package wine32)
    "/usr/lib/gcc/i686-w64-mingw32/12-posix",     // the MinGW-w64 i686 runtime
    "/usr/i686-w64-mingw32/lib",
};

namespace {

constexpr std::uint32_t kI386 = 0x14C;

// The raw bytes of the PE image's .text section, or nothing.
std::string TextSection(const std::string& image) {
  const auto u16 = [&](std::size_t at) -> std::uint32_t {
    return at + 2 <= image.size() ? std::uint32_t{static_cast<unsigned char>(image[at])} |
                                        std::uint32_t{static_cast<unsigned char>(image[at + 1])} << 8
                                  : 0;
  };
  const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  if (image.compare(0, 2, "MZ") != 0) return {};
  const std::size_t pe = u32(0x3C);
  if (image.compare(pe, 4, std::string_view("PE\0\0", 4)) != 0 || u16(pe + 4) != kI386) return {};
  const std::size_t sections = u16(pe + 6);
  const std::size_t table = pe + 24 + u16(pe + 20);
  for (std::size_t i = 0; i < sections; ++i) {
    const std::size_t header = table + 40 * i;
    if (image.compare(header, 8, std::string_view(".text\0\0\0", 8)) != 0) continue;
    const std::size_t length = std::min(u32(header + 16), u32(header + 8));  // raw size, at most the virtual size
    const std::size_t at = u32(header + 20);
    return at <= image.size() && image.size() - at >= length ? image.substr(at, length) : std::string();
  }
  return {};
}

}  // namespace

std::string RealCode(std::size_t size) {
  std::string code;
  for (const char* folder : kCodeFolders) {
    std::error_code error;
    std::vector<std::filesystem::path> dlls;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      if (entry.path().extension() == ".dll") dlls.push_back(entry.path());
    }
    std::sort(dlls.begin(), dlls.end());
    for (const auto& dll : dlls) {
      std::ifstream in(dll, std::ios::binary);
      code += TextSection(std::string(std::istreambuf_iterator<char>(in), {}));
      if (code.size() >= size) break;
    }
    if (code.size() >= size) break;
  }
  if (code.empty()) {
    throw std::runtime_error("no i386 DLL found (install wine32 or the MinGW-w64 i686 runtime)");
  }
  std::string content;
  content.reserve(size);
  while (content.size() < size) content.append(code, 0, std::min(code.size(), size - content.size()));
  return content;
}

}  // namespace quillmend::bench
