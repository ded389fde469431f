#include "tests/support/thread.h"

#include <string>
#include <utility>

#include "platform/exception.h"
#include "platform/win32/windows_api.h"

namespace quillmend::testing {
namespace {

DWORD WINAPI RunBody(LPVOID body) noexcept {
  (*static_cast<std::function<void()>*>(body))();
  return 0;
}

}  // namespace

Thread::Thread(std::function<void()> body) : body_(std::move(body)) {
  handle_.Reset(::CreateThread(nullptr, 0, RunBody, &body_, 0, nullptr));
  if (!handle_) throw Exception::CreateFmt("cannot start a thread: error %s", {std::to_string(::GetLastError())});
}

void Thread::Join() {
  if (!handle_) return;
  ::WaitForSingleObject(handle_.Get(), INFINITE);
  handle_.Reset();
}

}  // namespace quillmend::testing
