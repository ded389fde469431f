// The log file off Windows: O_APPEND puts every write at the end of the
// file, O_DSYNC on the disk before the write returns.

#include <fcntl.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/log_file.h"
#include "platform/posix/windows_names.h"

namespace quillmend {
namespace {

[[noreturn]] void Fail(const char* pattern, const std::string& name, int error) {
  std::string text = std::strerror(error);
  if (!text.empty() && text.back() != '.') text += '.';
  throw Exception::CreateFmt(pattern, {name, text});
}

class PosixLogFile : public LogFile {
 public:
  PosixLogFile(std::string name, int fd) : name_(std::move(name)), fd_(fd) {}
  ~PosixLogFile() override { ::close(fd_); }
  PosixLogFile(const PosixLogFile&) = delete;
  PosixLogFile& operator=(const PosixLogFile&) = delete;

  void Append(const std::string& bytes) override {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) Fail("Cannot write the log file \"%s\". %s", name_, errno);
    if (static_cast<std::size_t>(written) != bytes.size()) Fail("Cannot write the log file \"%s\". %s", name_, ENOSPC);
  }

 private:
  std::string name_;
  int fd_;
};

}  // namespace

std::unique_ptr<LogFile> OpenLogFile(const std::string& name) {
  const int fd = ::open(LocalName(name).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_DSYNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("Cannot open the log file \"%s\". %s", name, errno);
  return std::make_unique<PosixLogFile>(name, fd);
}

std::string UtcTimeNow() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm utc{};
  ::gmtime_r(&now.tv_sec, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(now.tv_nsec / 1000000));
  return text;
}

}  // namespace quillmend
