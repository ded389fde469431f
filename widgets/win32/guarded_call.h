#pragma once
// Runs code called from a window procedure or the message loop; an exception
// that escapes it is shown by the application's standard handling instead of
// unwinding into the window system.

#include <exception>
#include <stdexcept>

#include "widgets/application.h"

namespace quillmend::widgets::win32 {

// True when the code ran to its end.
template <class Code>
bool GuardedCall(Code&& code) noexcept {
  try {
    code();
    return true;
  } catch (const std::exception& error) {
    try {
      Application().HandleException(error);
    } catch (...) {
    }
  } catch (...) {
    try {
      Application().HandleException(std::runtime_error("Unknown error"));
    } catch (...) {
    }
  }
  return false;
}

}  // namespace quillmend::widgets::win32
