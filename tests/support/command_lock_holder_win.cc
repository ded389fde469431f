/*
 * Holds the command lock on a second thread, with two manual-reset events carrying the signals:
 * `taken` says the attempt is over, `release` ends the hold. Lock names join the process ID and a
 * counter, so test processes running side by side do not share a lock.
 */
#include <atomic>
#include <stdexcept>
#include <string>

#include "platform/win32/scoped_handle.h"
#include "platform/win32/windows_api.h"
#include "tests/support/command_lock_holder.h"
#include "tests/support/thread.h"

namespace quillmend::testing {

using win32::ScopedKernelHandle;

PrivateCommandLock::PrivateCommandLock() {
  static std::atomic<int> count{0};
  name_ = "Local\\Quillmend.Test." + std::to_string(::GetCurrentProcessId()) + "." + std::to_string(++count);
  lock_ = CommandLockNamed(name_);
}

PrivateCommandLock::~PrivateCommandLock() = default;

struct CommandLockHolder::State {
  ScopedKernelHandle taken{::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  ScopedKernelHandle release{::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  bool held = false;
  std::unique_ptr<Thread> thread;
};

CommandLockHolder::CommandLockHolder(CommandLock& lock, std::uint32_t releaseAfterMilliseconds)
    : state_(std::make_unique<State>()) {
  State& state = *state_;
  state.thread = std::make_unique<Thread>([&lock, &state, releaseAfterMilliseconds] {
    auto hold = lock.Take(0);
    // Written before the event is set and read only after the wait for it, so the two threads
    // never touch it at once.
    state.held = hold != nullptr;
    ::SetEvent(state.taken.Get());
    if (hold) ::WaitForSingleObject(state.release.Get(), releaseAfterMilliseconds);
  });
  ::WaitForSingleObject(state.taken.Get(), INFINITE);
  if (!state.held) {
    Release();
    throw std::runtime_error("the command lock is held already");
  }
}

CommandLockHolder::~CommandLockHolder() { Release(); }

void CommandLockHolder::Release() {
  if (!state_->thread) return;
  ::SetEvent(state_->release.Get());
  state_->thread->Join();
  // An empty pointer marks the holder as released, so the destructor after an explicit Release()
  // does nothing.
  state_->thread.reset();
}

}  // namespace quillmend::testing
