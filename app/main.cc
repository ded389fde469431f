// The program entry of Quillmend.exe. It is a GUI-subsystem program; the
// MinGW runtime's WinMain start-up calls main. The command line and the
// environment are never read.

#include <exception>

#include "app/main_frm.h"
#include "platform/win32/system_dlls.h"
#include "widgets/application.h"

int main() {
  using quillmend::widgets::Application;
  try {
    // First of all: no DLL from the exe's folder or the current directory.
    // Before main only the C and C++ runtimes' start-up runs, which loads none.
    quillmend::win32::RestrictDllSearchToSystemFolder();
    Application().Title = "Quillmend";
    Application().CreateForm<quillmend::TFormMain>(quillmend::NativeFileSystem(), quillmend::NativeSystemInfo());
    Application().Run();
  } catch (const std::exception& error) {
    // An error outside any event handler still ends in the standard error box,
    // never as an exception leaving the program.
    Application().HandleException(error);
  }
  return 0;
}
