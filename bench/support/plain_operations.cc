#include "bench/support/plain_operations.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win32/windows_api.h"

namespace quillmend::bench {
namespace {

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE Get() const { return handle_; }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

[[noreturn]] void Fail(const char* what, const std::string& name) {
  throw std::runtime_error(std::string(what) + " \"" + name + "\" failed: error " + std::to_string(GetLastError()));
}

void Rename(const std::string& from, const std::string& to) {
  if (!MoveFileExA(from.c_str(), to.c_str(), 0)) Fail("MoveFileExA to", to);
}

std::vector<char> ReadWhole(const std::string& name) {
  const Handle file(
      CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size;
  if (!file.Valid() || !GetFileSizeEx(file.Get(), &size)) Fail("reading", name);
  std::vector<char> content(static_cast<std::size_t>(size.QuadPart));
  DWORD got = 0;
  if (!ReadFile(file.Get(), content.data(), static_cast<DWORD>(content.size()), &got, nullptr) || got != content.size())
    Fail("reading", name);
  return content;
}

// Reads the file through one buffer that every call reuses: the least a
// program does to read each byte once, where it need not keep the content.
// A target is read whole instead: the search and the patch need it whole.
void ReadThrough(const std::string& name) {
  static std::vector<char> buffer(1 << 18);
  const Handle file(
      CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) Fail("reading", name);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) Fail("reading", name);
    if (got == 0) return;
  }
}

}  // namespace

void Patch(const std::string& name, unsigned long offset) {
  std::vector<char> content = ReadWhole(name);
  if (offset >= content.size()) Fail("the offset is past the end of", name);
  content[offset] = '\xEB';
  const std::string temp = name + ".patch.tmp";
  {
    const Handle file(
        CreateFileA(temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD put = 0;
    if (!file.Valid() || !WriteFile(file.Get(), content.data(), static_cast<DWORD>(content.size()), &put, nullptr) ||
        put != content.size() || !FlushFileBuffers(file.Get()))
      Fail("writing", temp);
  }
  Rename(name, name + ".org");
  Rename(temp, name);
}

void Compare(const std::string& name) {
  ReadWhole(name);
  ReadThrough(name + ".org");
}

void Uninstall(const std::string& name) {
  Compare(name);
  const std::string parked = name + ".restorefile";
  Rename(name, parked);
  Rename(name + ".org", name);
  if (!DeleteFileA(parked.c_str())) Fail("deleting", parked);
}

}  // namespace quillmend::bench
