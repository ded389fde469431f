#pragma once
// The command lock as another program holds it, for the tests of the commands
// that wait for it.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/command_lock.h"

namespace quillmend::testing {

// A lock of the test's own, which nothing else on the machine takes: a mutex
// of a name made for it on Windows, a file in a folder of its own off Windows.
class PrivateCommandLock {
 public:
  PrivateCommandLock();
  ~PrivateCommandLock();
  PrivateCommandLock(const PrivateCommandLock&) = delete;
  PrivateCommandLock& operator=(const PrivateCommandLock&) = delete;

  CommandLock& Get() { return *lock_; }
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  std::unique_ptr<CommandLock> lock_;
};

// Holds the lock from a thread of its own (a mutex belongs to the thread
// that took it): taken when the constructor returns, let go on Release(), at
// the latest after `releaseAfterMilliseconds`.
class CommandLockHolder {
 public:
  explicit CommandLockHolder(CommandLock& lock, std::uint32_t releaseAfterMilliseconds = 60000);
  ~CommandLockHolder();
  CommandLockHolder(const CommandLockHolder&) = delete;
  CommandLockHolder& operator=(const CommandLockHolder&) = delete;

  // Lets go at once and waits until it has.
  void Release();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quillmend::testing
