#pragma once
// A thread of a test, joined when it goes out of scope. The Windows build uses
// MinGW-w64's win32 thread model throughout, which has no std::thread; this
// one runs straight on CreateThread. Windows only.

#include <functional>

#include "platform/win32/scoped_handle.h"

namespace quillmend::testing {

class Thread {
 public:
  // Runs `body` on a new thread. An exception that escapes it ends the
  // program, as with std::thread.
  explicit Thread(std::function<void()> body);
  ~Thread() { Join(); }
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Waits until the body has returned; at once when it was waited for before.
  void Join();

 private:
  std::function<void()> body_;
  win32::ScopedKernelHandle handle_;
};

}  // namespace quillmend::testing
