// The program entry of quillmend-cli.exe, a console program. It never waits
// for input and never shows a window: every answer is its output and its
// exit code.

#include <exception>
#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "cli/run.h"
#include "cli/win32/console_win.h"
#include "platform/file_system.h"
#include "platform/system_info.h"
#include "platform/win32/system_dlls.h"
#include "platform/win32/windows_api.h"

// The arguments as typed: the runtime expands no wildcards ("/?" would match
// a one-letter file name in the current drive's root).
extern "C" {
int _dowildcard = 0;
}

int main(int argc, char** argv) {
  using namespace quillmend::cli;
  win32::ConsoleOutput output;
  try {
    // First of all: no DLL from the exe's folder or the current directory.
    quillmend::win32::RestrictDllSearchToSystemFolder();
  } catch (const std::exception& error) {
    output.Err(std::string(error.what()) + "\n");
    return kFailed;
  }
  // No "insert a disk" box, nor any other the system would show for a drive.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  win32::StopOnConsoleEvent stop;
  const std::vector<std::string> args(argv + 1, argv + argc);
  Environment env{quillmend::NativeSystemInfo(), quillmend::NativeFileSystem(), output,
                  [] { return win32::StopOnConsoleEvent::Requested(); }, win32::AnsiToUtf8};
  const int code = RunCliGuarded(args, env);
  stop.Finished();
  return code;
}
