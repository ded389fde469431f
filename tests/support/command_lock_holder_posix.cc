/*
 * Takes a command lock on a second thread and keeps it until told to let go. That thread reports
 * through a promise whether it got the lock, then sleeps on a condition variable until Release()
 * or the time limit. The constructor blocks on the report, so a test starts only once the outcome
 * is known.
 */
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "tests/support/command_lock_holder.h"
#include "tests/support/temp_dir.h"

namespace quillmend::testing {

PrivateCommandLock::PrivateCommandLock() {
  static TempDir dir;  // one folder for the process, a file in it per lock
  static int count = 0;
  name_ = dir.Path() + "/command-" + std::to_string(++count) + ".lock";
  lock_ = CommandLockNamed(name_);
}

PrivateCommandLock::~PrivateCommandLock() = default;

struct CommandLockHolder::State {
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  std::promise<bool> taken;
  std::thread thread;
};

CommandLockHolder::CommandLockHolder(CommandLock& lock, std::uint32_t releaseAfterMilliseconds)
    : state_(std::make_unique<State>()) {
  State& state = *state_;
  std::future<bool> hasTaken = state.taken.get_future();
  state.thread = std::thread([&lock, &state, releaseAfterMilliseconds] {
    auto hold = lock.Take(0);
    state.taken.set_value(hold != nullptr);
    std::unique_lock<std::mutex> guard(state.mutex);
    // The predicate catches a release set before this wait begins, and leaving the lambda destroys
    // `hold`.
    state.released.wait_for(guard, std::chrono::milliseconds(releaseAfterMilliseconds), [&] { return state.release; });
  });
  if (!hasTaken.get()) {
    // No destructor runs for a constructor that throws, and destroying a joinable std::thread
    // would end the process.
    Release();
    throw std::runtime_error("the command lock is held already");
  }
}

CommandLockHolder::~CommandLockHolder() { Release(); }

void CommandLockHolder::Release() {
  if (!state_->thread.joinable()) return;
  {
    const std::lock_guard<std::mutex> guard(state_->mutex);
    state_->release = true;
  }
  state_->released.notify_all();
  state_->thread.join();
}

}  // namespace quillmend::testing
