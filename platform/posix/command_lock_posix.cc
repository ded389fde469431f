// The command lock off Windows, where only the tests run: a file locked with
// flock(2), which two descriptors of one process hold apart as two processes.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/command_lock.h"
#include "platform/exception.h"

namespace quillmend {
namespace {

constexpr std::chrono::milliseconds kPollPause{10};

[[noreturn]] void Fail(const std::string& path, int error) {
  throw Exception::CreateFmt("Cannot take the lock \"%s\" that keeps Quillmend's commands apart. %s",
                             {path, std::strerror(error)});
}

class FileHold : public CommandLock::Hold {
 public:
  explicit FileHold(int fd) : fd_(fd) {}
  ~FileHold() override { ::close(fd_); }  // lets go of the lock
  FileHold(const FileHold&) = delete;
  FileHold& operator=(const FileHold&) = delete;

 private:
  int fd_;
};

class FileLock : public CommandLock {
 public:
  explicit FileLock(std::string path) : path_(std::move(path)) {}

  std::unique_ptr<Hold> Take(std::uint32_t waitMilliseconds) override {
    // Read-only is enough for flock, and works on a file another user made.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) Fail(path_, errno);
    auto hold = std::make_unique<FileHold>(fd);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    for (;;) {
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return hold;
      if (errno != EWOULDBLOCK && errno != EINTR) Fail(path_, errno);
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) return nullptr;
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kPollPause, deadline - now));
    }
  }

 private:
  std::string path_;
};

}  // namespace

CommandLock& NativeCommandLock() {
  static FileLock lock((std::filesystem::temp_directory_path() / "quillmend-command.lock").string());
  return lock;
}

std::unique_ptr<CommandLock> CommandLockNamed(const std::string& name) { return std::make_unique<FileLock>(name); }

}  // namespace quillmend
