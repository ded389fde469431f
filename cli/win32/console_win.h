#pragma once
// The console side of quillmend-cli.exe: its output, the text conversions,
// and the stop that Ctrl+C or a closed console asks for.

#include <string>

#include "cli/run.h"
#include "platform/win32/windows_api.h"

namespace quillmend::cli::win32 {

// To a console, text goes as wide characters, so that it shows correctly
// whatever the console's own code page; redirected to a file or a pipe, the
// lines go in the console's output code page (CR LF ended), or in the ANSI
// code page where the program has no console, and the JSON in UTF-8.
class ConsoleOutput : public Output {
 public:
  void Out(const std::string& text) override;
  void Err(const std::string& text) override;
  void OutUtf8(const std::string& text) override;
};

std::string AnsiToUtf8(const std::string& ansi);

// Installs the console control handler for the life of the object. Ctrl+C,
// Ctrl+Break and a closed console only ask the run to stop at the next file;
// for a close, the handler holds the process until Finished() or the system's
// limit, so that a swap under way ends first.
class StopOnConsoleEvent {
 public:
  StopOnConsoleEvent();
  ~StopOnConsoleEvent();
  StopOnConsoleEvent(const StopOnConsoleEvent&) = delete;
  StopOnConsoleEvent& operator=(const StopOnConsoleEvent&) = delete;

  static bool Requested();
  // The run is over: a handler that holds the process lets it go.
  void Finished();
};

// The console control handler StopOnConsoleEvent installs, as the system
// calls it on its own thread for each event.
BOOL WINAPI OnConsoleEvent(DWORD event);

}  // namespace quillmend::cli::win32
