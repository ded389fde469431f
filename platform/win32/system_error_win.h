#pragma once
// The system's own text for a Win32 error code, and the failure that carries
// it: the file operations and the log file phrase their failures alike.

#include <string>

#include "platform/win32/windows_api.h"

namespace quillmend::win32 {

// FormatMessage's text without its line break, or "System error N." where
// the system has none.
std::string SystemMessage(DWORD error);

// Raises the Exception of `pattern` filled with `name` and the system's text,
// carrying the code and text as its reason.
[[noreturn]] void FailWithSystemError(const char* pattern, const std::string& name, DWORD error);

}  // namespace quillmend::win32
