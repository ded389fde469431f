#include "platform/win32/system_error_win.h"

#include "platform/exception.h"

namespace quillmend::win32 {

std::string SystemMessage(DWORD error) {
  char* text = nullptr;
  const DWORD length =
      ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length != 0 && text != nullptr ? std::string(text, length) : "";
  if (text != nullptr) ::LocalFree(text);
  while (!message.empty() && (message.back() == '\r' || message.back() == '\n' || message.back() == ' ')) {
    message.pop_back();
  }
  if (message.empty()) message = "System error " + std::to_string(error) + ".";
  return message;
}

void FailWithSystemError(const char* pattern, const std::string& name, DWORD error) {
  const std::string text = SystemMessage(error);
  throw Exception::CreateFmt(pattern, {name, text}).WithReason({error, text});
}

}  // namespace quillmend::win32
