#pragma once
// The seam of NativeFileSystem() on Windows, for tests: the kernel32 calls
// the file system makes about names, flushes and the retry's time, so that a
// test can have one of them fail as Windows makes it fail where the test
// machine never does (the Wine tests run with every right): a denial, a
// flush that fails, a file another program holds. Each member does what the
// kernel32 function of its name does, setting the last error as it does.

#include <memory>

#include "platform/file_system.h"
#include "platform/win32/windows_api.h"

namespace quillmend::win32 {

class FileApi {
 public:
  virtual ~FileApi() = default;

  virtual DWORD GetFileAttributesA(const char* name);
  virtual BOOL SetFileAttributesA(const char* name, DWORD attributes);
  // Without security attributes or a template file.
  virtual HANDLE CreateFileA(const char* name, DWORD access, DWORD share, DWORD disposition, DWORD flags);
  virtual BOOL FlushFileBuffers(HANDLE file);
  virtual BOOL MoveFileExA(const char* from, const char* to, DWORD flags);
  virtual BOOL DeleteFileA(const char* name);
  virtual BOOL CopyFileA(const char* from, const char* to, BOOL failIfExists);
  // The time of the retry under a brief hold.
  virtual DWORD GetTickCount();
  virtual void Sleep(DWORD milliseconds);
};

// The platform's file system over `api`, which must outlive it;
// NativeFileSystem() is the one over kernel32 itself.
std::unique_ptr<FileSystem> CreateFileSystem(FileApi& api);

}  // namespace quillmend::win32
