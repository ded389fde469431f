// Links on Windows, and under Wine, whose CreateSymbolicLinkA makes nothing
// and says it did. A Unix symbolic link stands in there: Wine follows it in
// every call, deleting and renaming included, and never lists it while its
// target is missing.

#include <functional>
#include <string>

#include "platform/win32/windows_api.h"
#include "tests/support/links.h"

namespace quillmend::testing {
namespace {

using WineUnixFileName = char* CDECL(const WCHAR*);
using WineDosFileName = WCHAR* CDECL(const char*);

template <typename Function>
Function* KernelFunction(const char* name) {
  const FARPROC address = ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), name);
  return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(address));
}

std::wstring Wide(const std::string& ansi) {
  std::wstring wide(ansi.size() + 1, L'\0');
  wide.resize(static_cast<std::size_t>(
      ::MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, &wide[0], static_cast<int>(wide.size())) - 1));
  return wide;
}

// Under Wine, the Unix name of a Windows one; empty on Windows.
std::string UnixName(const std::string& name) {
  auto* const unixName = KernelFunction<WineUnixFileName>("wine_get_unix_file_name");
  char* const text = unixName ? unixName(Wide(name).c_str()) : nullptr;
  if (!text) return "";
  const std::string result = text;
  ::HeapFree(::GetProcessHeap(), 0, text);
  return result;
}

// Under Wine, starts a Unix program. Wine gives no handles to it: the caller
// awaits what it does.
bool StartUnixProgram(const char* program, std::string commandLine) {
  auto* const dosName = KernelFunction<WineDosFileName>("wine_get_dos_file_name");
  WCHAR* const wide = dosName ? dosName(program) : nullptr;
  if (!wide) return false;
  char name[MAX_PATH] = "";
  ::WideCharToMultiByte(CP_ACP, 0, wide, -1, name, MAX_PATH, nullptr, nullptr);
  ::HeapFree(::GetProcessHeap(), 0, wide);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  return ::CreateProcessA(name, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process) !=
         FALSE;
}

bool Awaited(const std::function<bool()>& done) {
  for (int tries = 0; tries < 500 && !done(); ++tries) ::Sleep(20);
  return done();
}

}  // namespace

bool MakeLink(Link kind, const std::string& target, const std::string& link) {
  if (kind == Link::kHard) return ::CreateHardLinkA(link.c_str(), target.c_str(), nullptr) != FALSE;
  if (UnixName(link).empty()) {
    return ::CreateSymbolicLinkA(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != FALSE;
  }
  return StartUnixProgram("/bin/ln", "ln -s \"" + UnixName(target) + "\" \"" + UnixName(link) + "\"") &&
         Awaited([&] { return Listed(link); });
}

bool Listed(const std::string& name) {
  WIN32_FIND_DATAA found;
  const HANDLE search = ::FindFirstFileA(name.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  ::FindClose(search);
  return true;
}

// A Unix link only while its target is there.
bool RemoveLink(Link kind, const std::string& link) {
  if (kind == Link::kHard || UnixName(link).empty()) return ::DeleteFileA(link.c_str()) != FALSE;
  return StartUnixProgram("/bin/rm", "rm \"" + UnixName(link) + "\"") && Awaited([&] { return !Listed(link); });
}

}  // namespace quillmend::testing
