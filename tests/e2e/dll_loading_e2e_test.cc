// The DLLs of the running program, as another process sees them: each from
// the system folder or the side-by-side store, and the common controls the
// program loads at run time are the version 6 its manifest asks for, so the
// window keeps the visual styles.

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"
#include "tests/support/this_program.h"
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

// A copy of this test under a DLL's name beside Quillmend.exe, for the life
// of the object: where a load by name looks first unless the search is
// restricted (the exe's folder, which the program also has as its current one).
class PlantBesideTheProgram {
 public:
  PlantBesideTheProgram() {
    const std::string exe = testing::BesideThisProgram(QUILLMEND_EXE_FROM_TESTS);
    path_ = exe.substr(0, exe.find_last_of('\\') + 1) + kName;
    planted_ = CopyFileA(testing::ThisProgram().c_str(), path_.c_str(), TRUE) != FALSE;
  }
  ~PlantBesideTheProgram() {
    if (planted_) DeleteFileA(path_.c_str());
  }
  PlantBesideTheProgram(const PlantBesideTheProgram&) = delete;
  PlantBesideTheProgram& operator=(const PlantBesideTheProgram&) = delete;
  static constexpr const char* kName = "quillmend_e2e_plant.dll";
  bool Planted() const { return planted_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  bool planted_ = false;
};

// Runs LoadLibraryA(name) in the process, as code of its own would: the
// module's handle, null when it was not loaded, or the failure to get there.
// kernel32 lies at the same address in every process of a session.
std::string LoadInProcess(HANDLE process, const std::string& name) {
  void* const remote = VirtualAllocEx(process, nullptr, name.size() + 1, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!remote) return "no memory in the process";
  std::string result = "cannot write the name";
  if (WriteProcessMemory(process, remote, name.c_str(), name.size() + 1, nullptr)) {
    const FARPROC loadLibrary = GetProcAddress(GetModuleHandleA("kernel32.dll"), "LoadLibraryA");
    const win32::ScopedKernelHandle thread(CreateRemoteThread(
        process, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void (*)()>(loadLibrary)),
        remote, 0, nullptr));
    DWORD module = 0;
    result = !thread                                                     ? "no thread in the process"
             : WaitForSingleObject(thread.Get(), 15000) != WAIT_OBJECT_0 ? "the load did not end"
             : !GetExitCodeThread(thread.Get(), &module)                 ? "no answer"
             : module                                                    ? "loaded"
                                                                         : "not loaded";
  }
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return result;
}

// The program restricts its DLL search before anything else: a load by name
// in it, as any later one by it or the DLLs it loads, never finds a DLL
// planted beside it, which a load by its full name does find.
TEST_F(E2eTest, LoadsNoDllFromItsOwnFolderByName) {
  const PlantBesideTheProgram plant;
  ASSERT_TRUE(plant.Planted()) << plant.Path();
  Install();
  ASSERT_TRUE(Start());
  const win32::ScopedKernelHandle process(OpenProcess(
      PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ,
      FALSE, App().Id()));
  ASSERT_TRUE(process) << GetLastError();
  EXPECT_EQ(LoadInProcess(process.Get(), PlantBesideTheProgram::kName), "not loaded");
  EXPECT_EQ(LoadInProcess(process.Get(), plant.Path()), "loaded") << "the plant cannot be loaded at all";
  App().Kill();
  App().WaitForExit();
}

}  // namespace
}  // namespace quillmend::e2e
