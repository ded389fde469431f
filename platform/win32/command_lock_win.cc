// The command lock on Windows: a named mutex. Windows XP has the "Global\"
// namespace too (with and without Terminal Services).

#include <algorithm>

#include "platform/command_lock.h"
#include "platform/exception.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/windows_api.h"

namespace quillmend {
namespace {

using win32::ScopedKernelHandle;

// Between looks at a mutex that this process may not open.
constexpr DWORD kPollPause = 50;

[[noreturn]] void Fail(const std::string& name, DWORD error) {
  throw Exception::CreateFmt("Cannot take the lock \"%s\" that keeps Quillmend's commands apart. System error %s.",
                             {name, std::to_string(error)})
      .WithReason({error, {}});
}

class MutexHold : public CommandLock::Hold {
 public:
  explicit MutexHold(ScopedKernelHandle mutex) : mutex_(std::move(mutex)) {}
  ~MutexHold() override { ::ReleaseMutex(mutex_.Get()); }

 private:
  ScopedKernelHandle mutex_;
};

class MutexLock : public CommandLock {
 public:
  explicit MutexLock(std::string name) : name_(std::move(name)) {}

  std::unique_ptr<Hold> Take(std::uint32_t waitMilliseconds) override {
    const DWORD start = ::GetTickCount();
    for (;;) {
      const DWORD waited = ::GetTickCount() - start;  // right across the counter's wrap
      const DWORD left = waited < waitMilliseconds ? waitMilliseconds - waited : 0;
      ScopedKernelHandle mutex(::CreateMutexA(nullptr, FALSE, name_.c_str()));
      if (mutex) {
        switch (::WaitForSingleObject(mutex.Get(), left)) {
          case WAIT_OBJECT_0:
          case WAIT_ABANDONED:  // its holder ended inside a command: the next run gets out of what it left
            return std::make_unique<MutexHold>(std::move(mutex));
          case WAIT_TIMEOUT: return nullptr;
          default: Fail(name_, ::GetLastError());
        }
      }
      // A mutex made by a process of more rights (an elevated one, a
      // service) exists only while that process has it open, that is while
      // it runs a command or waits for one.
      const DWORD error = ::GetLastError();
      if (error != ERROR_ACCESS_DENIED) Fail(name_, error);
      if (left == 0) return nullptr;
      ::Sleep(std::min(left, kPollPause));
    }
  }

 private:
  std::string name_;
};

}  // namespace

CommandLock& NativeCommandLock() {
  static MutexLock lock("Global\\Quillmend.Command");
  return lock;
}

std::unique_ptr<CommandLock> CommandLockNamed(const std::string& name) { return std::make_unique<MutexLock>(name); }

}  // namespace quillmend
