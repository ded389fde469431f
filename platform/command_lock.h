#pragma once
// One command that changes files at a time on a machine. Patch and Uninstall,
// the window's and the console program's, each run holding the machine's
// command lock, so that two of them never walk the same files at once.
// Reading (status, the window's start) takes no lock.

#include <cstdint>
#include <memory>
#include <string>

namespace quillmend {

class CommandLock {
 public:
  // The lock is held while this lives.
  class Hold {
   public:
    virtual ~Hold() = default;
  };

  virtual ~CommandLock() = default;

  // Takes the lock once no one else holds it, waiting up to `waitMilliseconds`
  // (0: not at all); null when it is still held then. A holder that ended
  // without letting go (a crash) holds it no longer. Throws Exception when the
  // lock cannot be had at all.
  virtual std::unique_ptr<Hold> Take(std::uint32_t waitMilliseconds) = 0;
};

// The machine's lock: on Windows the mutex "Global\Quillmend.Command", in the
// namespace every session shares (so that a command in another user's session
// counts too); off Windows the locked file "quillmend-command.lock" in the
// temporary folder.
CommandLock& NativeCommandLock();

// A lock of its own, apart from the machine's, for tests: on Windows the
// mutex of that name, off Windows the file at that path.
std::unique_ptr<CommandLock> CommandLockNamed(const std::string& name);

}  // namespace quillmend
