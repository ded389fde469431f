// The window comes to the front when it is shown: started from Explorer or a
// console, it would otherwise open behind the program that started it. Under
// Wine the window server brings it to the front either way, so the request
// itself is what is checked: the program's call of SetForegroundWindow goes
// through its import table, which the test leads to a recorder meanwhile.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/main_frm.h"
#include "platform/file_system.h"
#include "platform/win32/windows_api.h"
#include "tests/support/system_never_asked.h"
#include "widgets/win32/container_windows.h"

namespace quillmend {
namespace {

// The import table entry of this program for a function of a DLL, or null.
FARPROC* ImportSlot(const char* dll, const char* function) {
  auto* const base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
  const auto* const dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* const nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name;
       ++entry) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + entry->Name), dll) != 0) continue;
    const auto* name = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
    auto* slot = reinterpret_cast<FARPROC*>(base + entry->FirstThunk);
    for (; name->u1.AddressOfData; ++name, ++slot) {
      if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0) return slot;
    }
  }
  return nullptr;
}

// Leads an import table entry to `replacement` for the object's life.
class ImportHook {
 public:
  ImportHook(const char* dll, const char* function, FARPROC replacement) : slot_(ImportSlot(dll, function)) {
    if (slot_) original_ = Swap(replacement);
  }
  ~ImportHook() {
    if (slot_) Swap(original_);
  }
  ImportHook(const ImportHook&) = delete;
  ImportHook& operator=(const ImportHook&) = delete;
  bool Installed() const { return slot_ != nullptr; }

 private:
  FARPROC Swap(FARPROC to) {
    DWORD protection = 0;
    VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection);
    const FARPROC from = *slot_;
    *slot_ = to;
    VirtualProtect(slot_, sizeof *slot_, protection, &protection);
    return from;
  }

  FARPROC* slot_;
  FARPROC original_ = nullptr;
};

std::vector<HWND>& ForegroundRequests() {
  static std::vector<HWND> requests;
  return requests;
}

BOOL WINAPI RecordForegroundRequest(HWND window) {
  ForegroundRequests().push_back(window);
  return TRUE;
}

TEST(WindowFrontTest, ShowingTheWindowBringsItToTheFront) {
  TFormMain form(NativeFileSystem(), testing::SystemNeverAsked());
  widgets::win32::FormWindow window{form};
  window.Build();
  ForegroundRequests().clear();
  {
    const ImportHook hook("user32.dll", "SetForegroundWindow",
                          reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&RecordForegroundRequest)));
    ASSERT_TRUE(hook.Installed()) << "the program does not import SetForegroundWindow";
    window.Show();
  }
  const std::vector<HWND>& requests = ForegroundRequests();
  EXPECT_NE(std::find(requests.begin(), requests.end(), window.Handle()), requests.end())
      << "shown without asking to come to the front";
}

}  // namespace
}  // namespace quillmend
