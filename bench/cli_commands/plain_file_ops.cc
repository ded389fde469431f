// plain_file_ops: the yardstick of cli_bench, a program doing nothing but the
// file operations that quillmend-cli's patch and uninstall make on the disk,
// in plain Win32 calls: no search, no checks, no discovery.
//
//   plain_file_ops patch FILE OFFSET [FILE OFFSET]...
//     each FILE read whole, the byte at OFFSET made the patched jump, the
//     content written to FILE.patch.tmp (a new file), flushed and closed, then
//     FILE -> FILE.org and FILE.patch.tmp -> FILE
//   plain_file_ops uninstall FILE...
//     FILE and FILE.org each read whole (the comparison that tells the
//     backup the file's original), FILE -> FILE.restorefile, FILE.org -> FILE,
//     FILE.restorefile deleted
//
// Exit status 0, or 1 with the failing call on standard error.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/windows_api.h"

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
  std::fprintf(stderr, "plain_file_ops: %s \"%s\" failed: error %lu\n", what, name.c_str(), GetLastError());
  std::exit(1);
}

void Rename(const std::string& from, const std::string& to) {
  if (!MoveFileExA(from.c_str(), to.c_str(), 0)) Fail("MoveFileExA to", to);
}

std::vector<char> ReadWhole(const std::string& name) {
  std::vector<char> content;
  const Handle file(
      CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size;
  if (!file.Valid() || !GetFileSizeEx(file.Get(), &size)) Fail("reading", name);
  content.resize(static_cast<std::size_t>(size.QuadPart));
  DWORD got = 0;
  if (!ReadFile(file.Get(), content.data(), static_cast<DWORD>(content.size()), &got, nullptr) || got != content.size())
    Fail("reading", name);
  return content;
}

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

void Uninstall(const std::string& name) {
  if (ReadWhole(name).size() != ReadWhole(name + ".org").size()) Fail("comparing", name);
  const std::string parked = name + ".restorefile";
  Rename(name, parked);
  Rename(name + ".org", name);
  if (!DeleteFileA(parked.c_str())) Fail("deleting", parked);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "patch" && argc >= 4 && argc % 2 == 0) {
    for (int i = 2; i < argc; i += 2) Patch(argv[i], std::strtoul(argv[i + 1], nullptr, 10));
    return 0;
  }
  if (command == "uninstall" && argc >= 3) {
    for (int i = 2; i < argc; ++i) Uninstall(argv[i]);
    return 0;
  }
  std::fputs("Usage: plain_file_ops patch FILE OFFSET [FILE OFFSET]...\n       plain_file_ops uninstall FILE...\n",
             stderr);
  return 2;
}
