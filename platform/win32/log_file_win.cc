// The log file on Windows: every write goes to the end of the file and
// through the cache to the disk.

#include <cstdio>

#include "platform/log_file.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/system_error_win.h"
#include "platform/win32/windows_api.h"

namespace quillmend {
namespace {

using win32::FailWithSystemError;
using win32::ScopedKernelHandle;

class WinLogFile : public LogFile {
 public:
  WinLogFile(std::string name, ScopedKernelHandle file) : name_(std::move(name)), file_(std::move(file)) {}

  void Append(const std::string& bytes) override {
    DWORD written = 0;
    if (!::WriteFile(file_.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
      FailWithSystemError("Cannot write the log file \"%s\". %s", name_, ::GetLastError());
    if (written != bytes.size()) FailWithSystemError("Cannot write the log file \"%s\". %s", name_, ERROR_DISK_FULL);
  }

 private:
  std::string name_;
  ScopedKernelHandle file_;
};

}  // namespace

// FILE_APPEND_DATA alone: each write lands at the end of the file, also
// between the writes of another process that appends to it.
std::unique_ptr<LogFile> OpenLogFile(const std::string& name) {
  ScopedKernelHandle file(::CreateFileA(name.c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr));
  if (!file) FailWithSystemError("Cannot open the log file \"%s\". %s", name, ::GetLastError());
  return std::make_unique<WinLogFile>(name, std::move(file));
}

std::string UtcTimeNow() {
  SYSTEMTIME now;
  ::GetSystemTime(&now);
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03uZ", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond, now.wMilliseconds);
  return text;
}

}  // namespace quillmend
