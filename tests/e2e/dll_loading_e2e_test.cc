// The DLLs of the running program, as another process sees them: each from
// the system folder or the side-by-side store, and the common controls the
// program loads at run time are the version 6 its manifest asks for, so the
// window keeps the visual styles.

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"
// After the wrapper: the process snapshot calls.
#include <tlhelp32.h>

namespace quillmend::e2e {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The files of the modules loaded in a process, in lower case.
std::vector<std::string> ModuleFiles(DWORD processId) {
  std::vector<std::string> files;
  const win32::ScopedKernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId));
  if (!snapshot) return files;
  MODULEENTRY32 module{};
  module.dwSize = sizeof(module);
  for (BOOL more = Module32First(snapshot.Get(), &module); more; more = Module32Next(snapshot.Get(), &module))
    files.push_back(Lower(module.szExePath));
  return files;
}

bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(E2eTest, LoadsSystemDllsAndTheCommonControls6Only) {
  Install();
  ASSERT_TRUE(Start());
  // The system folder, and for a 32-bit program on 64-bit Windows the one
  // standing in for it.
  char folder[MAX_PATH];
  const std::string system = Lower(std::string(folder, GetSystemDirectoryA(folder, MAX_PATH)) + "\\");
  const UINT wow64Length = GetSystemWow64DirectoryA(folder, MAX_PATH);
  const std::string wow64 = wow64Length ? Lower(std::string(folder, wow64Length) + "\\") : system;
  const std::string windows = Lower(std::string(folder, GetWindowsDirectoryA(folder, MAX_PATH)) + "\\");
  const std::vector<std::string> files = ModuleFiles(App().Id());
  ASSERT_GT(files.size(), 1u) << "no modules of the program seen";
  int commonControls = 0;
  for (const std::string& file : files) {
    if (EndsWith(file, "\\quillmend.exe")) continue;
    const bool sideBySide = StartsWith(file, windows + "winsxs\\");
    EXPECT_TRUE(StartsWith(file, system) || StartsWith(file, wow64) || sideBySide) << file;
    if (EndsWith(file, "\\comctl32.dll")) {
      ++commonControls;
      EXPECT_TRUE(sideBySide) << "not the version 6 of the side-by-side store: " << file;
    }
  }
  EXPECT_EQ(commonControls, 1);
}

}  // namespace
}  // namespace quillmend::e2e
