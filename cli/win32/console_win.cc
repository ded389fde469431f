#include "cli/win32/console_win.h"

#include <atomic>

#include "platform/win32/windows_api.h"

namespace quillmend::cli::win32 {
namespace {

// Below the five seconds Windows grants a handler of a closed console.
constexpr DWORD kCloseGrace = 4000;

std::atomic<bool> stopRequested{false};
HANDLE runFinished = nullptr;  // a manual-reset event while the handler is installed

std::wstring Widened(const std::string& text, UINT codePage) {
  if (text.empty()) return {};
  const int length = ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
  return wide;
}

std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void WriteBytes(HANDLE handle, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr) ||
        written == 0)
      return;  // a closed pipe: nothing else can be told
    done += written;
  }
}

std::string Narrowed(const std::wstring& wide, UINT codePage) {
  if (wide.empty()) return {};
  const int length =
      ::WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0)
    ::WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), &narrow[0], length, nullptr,
                          nullptr);
  return narrow;
}

// Redirected lines are read back by whoever started the program, which
// decodes them with the console's output code page (PowerShell does, and so
// does a cmd script's "type"): "chcp 65001" asks for UTF-8. Without a console
// (a service, a scheduled task) the ANSI code page is all there is.
std::string InReadersCodePage(const std::string& ansi) {
  const UINT console = ::GetConsoleOutputCP();
  if (console == 0 || console == ::GetACP()) return ansi;
  const std::string text = Narrowed(Widened(ansi, CP_ACP), console);
  return text.empty() ? ansi : text;  // a code page the system cannot convert to
}

// `lines`: the text is lines in the ANSI code page, written CR LF ended in
// the reader's code page where it goes to a file or a pipe; otherwise a
// document in UTF-8, written as it is.
void Write(DWORD which, const std::string& text, UINT codePage, bool lines) {
  const HANDLE handle = ::GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || text.empty()) return;
  DWORD mode = 0;
  if (::GetConsoleMode(handle, &mode)) {
    const std::wstring wide = Widened(text, codePage);
    DWORD written = 0;
    ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  WriteBytes(handle, lines ? WithCrLf(InReadersCodePage(text)) : text);
}

}  // namespace

BOOL WINAPI OnConsoleEvent(DWORD event) {
  stopRequested = true;
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && runFinished != nullptr) {
    // The process ends when this returns: the file under way is finished first.
    ::WaitForSingleObject(runFinished, kCloseGrace);
  }
  return TRUE;
}

void ConsoleOutput::Out(const std::string& text) { Write(STD_OUTPUT_HANDLE, text, CP_ACP, true); }
void ConsoleOutput::Err(const std::string& text) { Write(STD_ERROR_HANDLE, text, CP_ACP, true); }
void ConsoleOutput::OutUtf8(const std::string& text) { Write(STD_OUTPUT_HANDLE, text, CP_UTF8, false); }

std::string AnsiToUtf8(const std::string& ansi) { return Narrowed(Widened(ansi, CP_ACP), CP_UTF8); }

StopOnConsoleEvent::StopOnConsoleEvent() {
  stopRequested = false;
  runFinished = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

StopOnConsoleEvent::~StopOnConsoleEvent() {
  Finished();
  ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  // The event stays: a handler still waiting on it may not find it closed.
}

bool StopOnConsoleEvent::Requested() { return stopRequested; }

void StopOnConsoleEvent::Finished() {
  if (runFinished != nullptr) ::SetEvent(runFinished);
}

}  // namespace quillmend::cli::win32
