// The file system on Windows, through the ANSI calls of kernel32.

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/hold_retry.h"
#include "platform/win32/file_api_win.h"
#include "platform/win32/names_listing_win.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/system_error_win.h"
#include "platform/win32/windows_api.h"

namespace quillmend {
namespace win32 {

DWORD FileApi::GetFileAttributesA(const char* name) { return ::GetFileAttributesA(name); }
BOOL FileApi::SetFileAttributesA(const char* name, DWORD attributes) { return ::SetFileAttributesA(name, attributes); }
HANDLE FileApi::CreateFileA(const char* name, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  return ::CreateFileA(name, access, share, nullptr, disposition, flags, nullptr);
}
BOOL FileApi::FlushFileBuffers(HANDLE file) { return ::FlushFileBuffers(file); }
BOOL FileApi::MoveFileExA(const char* from, const char* to, DWORD flags) { return ::MoveFileExA(from, to, flags); }
BOOL FileApi::DeleteFileA(const char* name) { return ::DeleteFileA(name); }
BOOL FileApi::CopyFileA(const char* from, const char* to, BOOL failIfExists) {
  return ::CopyFileA(from, to, failIfExists);
}
DWORD FileApi::GetTickCount() { return ::GetTickCount(); }
void FileApi::Sleep(DWORD milliseconds) { ::Sleep(milliseconds); }

}  // namespace win32

namespace {

using win32::FailWithSystemError;
using win32::FileApi;
using win32::ScopedKernelHandle;
using win32::SystemMessage;

// Transfers of at most this much per call keep every count within a DWORD.
constexpr std::size_t kLargestTransfer = 64u << 20;

// The only answers that say there is nothing of a name.
constexpr DWORD kNothingThere[] = {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND};

// The attributes of what exists under the name, or INVALID_FILE_ATTRIBUTES
// when nothing does; any other failure to look throws with `pattern`.
DWORD AttributesOf(FileApi& api, const std::string& name, const char* pattern) {
  const DWORD attributes = api.GetFileAttributesA(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return attributes;
  const DWORD error = ::GetLastError();
  if (std::find(std::begin(kNothingThere), std::end(kNothingThere), error) == std::end(kNothingThere)) {
    FailWithSystemError(pattern, name, error);
  }
  return INVALID_FILE_ATTRIBUTES;
}

bool SizeOf(HANDLE file, std::int64_t* size) {
  LARGE_INTEGER value;
  if (!::GetFileSizeEx(file, &value)) return false;
  *size = value.QuadPart;
  return true;
}

// How many names the file has; 0 when that cannot be found out.
DWORD NamesOf(FileApi& api, const std::string& name) {
  const ScopedKernelHandle file(api.CreateFileA(name.c_str(), FILE_READ_ATTRIBUTES,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                                                FILE_FLAG_OPEN_REPARSE_POINT));
  BY_HANDLE_FILE_INFORMATION information;
  return file && ::GetFileInformationByHandle(file.Get(), &information) ? information.nNumberOfLinks : 0;
}

// CopyFileA carries a read-only attribute over; such a copy could not be
// flushed, nor later be deleted or replaced by the next copy.
bool MakeWritable(FileApi& api, const std::string& name) {
  const DWORD attributes = api.GetFileAttributesA(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if ((attributes & FILE_ATTRIBUTE_READONLY) == 0) return true;
  return api.SetFileAttributesA(name.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) != FALSE;
}

// The copy counts only once it is on the disk, whole.
bool FlushedWhole(FileApi& api, const std::string& name, std::int64_t size) {
  const ScopedKernelHandle copy(api.CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
  std::int64_t copySize = -1;
  return copy && api.FlushFileBuffers(copy.Get()) && SizeOf(copy.Get(), &copySize) && copySize == size;
}

// What a failed copy left under the name, whole or in part.
void RemoveCopy(FileApi& api, const std::string& name) {
  MakeWritable(api, name);
  api.DeleteFileA(name.c_str());
}

// The retry's time: the seam's.
class ApiClock : public RetryClock {
 public:
  explicit ApiClock(FileApi& api) : api_(api) {}
  std::uint32_t Milliseconds() override { return api_.GetTickCount(); }
  void Pause(std::uint32_t milliseconds) override { api_.Sleep(milliseconds); }

 private:
  FileApi& api_;
};

class WinReadStream : public ReadStream {
 public:
  WinReadStream(std::string name, ScopedKernelHandle file) : name_(std::move(name)), file_(std::move(file)) {}

  std::int64_t Size() override {
    std::int64_t size = 0;
    if (!SizeOf(file_.Get(), &size)) FailWithSystemError("Cannot read file \"%s\". %s", name_, ::GetLastError());
    return size;
  }

  std::size_t Read(void* buffer, std::size_t count) override {
    auto* const bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
      const auto chunk = static_cast<DWORD>(std::min(count - done, kLargestTransfer));
      DWORD got = 0;
      if (!::ReadFile(file_.Get(), bytes + done, chunk, &got, nullptr)) {
        FailWithSystemError("Cannot read file \"%s\". %s", name_, ::GetLastError());
      }
      if (got == 0) break;
      done += got;
    }
    return done;
  }

 private:
  std::string name_;
  ScopedKernelHandle file_;
};

class WinWriteStream : public WriteStream {
 public:
  WinWriteStream(FileApi& api, std::string name, ScopedKernelHandle file)
      : api_(api), name_(std::move(name)), file_(std::move(file)) {}

  std::size_t Write(const void* data, std::size_t count) override {
    const auto* const bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < count) {
      const auto chunk = static_cast<DWORD>(std::min(count - done, kLargestTransfer));
      DWORD put = 0;
      if (!::WriteFile(file_.Get(), bytes + done, chunk, &put, nullptr)) {
        FailWithSystemError("Cannot write file \"%s\". %s", name_, ::GetLastError());
      }
      if (put == 0) break;
      done += put;
    }
    return done;
  }

  void Flush() override {
    if (!api_.FlushFileBuffers(file_.Get()))
      FailWithSystemError("Cannot write file \"%s\". %s", name_, ::GetLastError());
  }

  void Close() override {
    const HANDLE file = file_.Release();
    if (file != INVALID_HANDLE_VALUE && !::CloseHandle(file)) {
      FailWithSystemError("Cannot write file \"%s\". %s", name_, ::GetLastError());
    }
  }

 private:
  FileApi& api_;
  std::string name_;
  ScopedKernelHandle file_;
};

class WinFileSystem : public FileSystem {
 public:
  explicit WinFileSystem(FileApi& api) : api_(api), clock_(api) {}

  bool Exists(const std::string& name) override {
    const DWORD attributes = AttributesOf(api_, name, "Cannot access file \"%s\". %s");
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

  bool FolderExists(const std::string& name) override {
    const DWORD attributes = AttributesOf(api_, name, "Cannot access folder \"%s\". %s");
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  // One look-up for both answers.
  NameKind KindOf(const std::string& name) override {
    const DWORD attributes = AttributesOf(api_, name, "Cannot access file \"%s\". %s");
    if (attributes == INVALID_FILE_ATTRIBUTES) return NameKind::kNothing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? NameKind::kFolder : NameKind::kFile;
  }

  std::vector<NameKind> KindsOf(const std::string& name, const std::vector<std::string>& suffixes) override {
    if (std::optional<std::vector<NameKind>> listed = win32::KindsByListing(name, suffixes)) return *listed;
    return FileSystem::KindsOf(name, suffixes);
  }

  std::unique_ptr<ReadStream> OpenForReading(const std::string& name) override {
    ScopedKernelHandle file(api_.CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
    if (!file) FailWithSystemError("Cannot open file \"%s\". %s", name, ::GetLastError());
    return std::make_unique<WinReadStream>(name, std::move(file));
  }

  std::unique_ptr<WriteStream> CreateForWriting(const std::string& name) override {
    // CREATE_NEW never opens what is there already; with the reparse-point
    // flag a link there counts as there, even one whose target is missing,
    // so that nothing is ever created through it.
    ScopedKernelHandle file(api_.CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW,
                                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT));
    if (!file) FailWithSystemError("Cannot create file \"%s\". %s", name, ::GetLastError());
    return std::make_unique<WinWriteStream>(api_, name, std::move(file));
  }

  // Without MOVEFILE_REPLACE_EXISTING an existing `to` makes it fail, and
  // without MOVEFILE_COPY_ALLOWED it is a rename, never a copy and delete.
  // Tried again while another program holds either file for a moment.
  bool Rename(const std::string& from, const std::string& to) override {
    DWORD error = ERROR_SUCCESS;
    const Attempt outcome = RetryWhileHeld(
        [&] {
          if (api_.MoveFileExA(from.c_str(), to.c_str(), 0)) return Attempt::kDone;
          error = ::GetLastError();
          return IsHoldError(error) ? Attempt::kHeld : Attempt::kFailed;
        },
        clock_);
    return outcome == Attempt::kDone || Failed(error);
  }

  // Tried again while another program holds the file for a moment; never
  // where the refusal lasts: a folder, or a read-only file that keeps its
  // attribute (below).
  bool Delete(const std::string& name) override {
    DWORD error = ERROR_SUCCESS;
    const Attempt outcome = RetryWhileHeld(
        [&] {
          bool lasting = false;
          error = DeleteOnce(name, lasting);
          if (error == ERROR_SUCCESS) return Attempt::kDone;
          return !lasting && IsHoldError(error) ? Attempt::kHeld : Attempt::kFailed;
        },
        clock_);
    return outcome == Attempt::kDone || Failed(error);
  }

  bool Copy(const std::string& from, const std::string& to) override {
    std::int64_t sourceSize = 0;
    {
      const ScopedKernelHandle source(api_.CreateFileA(from.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
      if (!source || !SizeOf(source.Get(), &sourceSize)) return Failed();
    }
    // Whatever lies under `to` already is someone else's: never replaced
    // (the fail-if-exists flag), nor removed. A copy that fails for another
    // reason may have left a part of itself there, which goes.
    if (api_.GetFileAttributesA(to.c_str()) != INVALID_FILE_ATTRIBUTES) return Failed(ERROR_FILE_EXISTS);
    if (!api_.CopyFileA(from.c_str(), to.c_str(), TRUE)) {
      const DWORD error = ::GetLastError();
      Failed();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) RemoveCopy(api_, to);
      return false;
    }
    // From here on, what lies under `to` is the copy: it goes again on every
    // way to failure.
    const bool whole = MakeWritable(api_, to) && FlushedWhole(api_, to, sourceSize);
    if (!whole) {
      Failed();
      RemoveCopy(api_, to);
    }
    return whole;
  }

  SystemReason LastFailure() const override { return lastFailure_; }

 private:
  // One try at deleting: ERROR_SUCCESS once the file is gone, else the
  // error of the last call. DeleteFileA refuses a read-only file; the
  // attribute goes first then, and comes back if the file still cannot be
  // deleted. The attribute belongs to the file, not to the name: a file that
  // has other names (hard links, perhaps to someone else's file) keeps it,
  // and this name stays. `lasting` tells a refusal no wait cures.
  DWORD DeleteOnce(const std::string& name, bool& lasting) {
    if (api_.DeleteFileA(name.c_str())) return ERROR_SUCCESS;
    const DWORD error = ::GetLastError();
    const DWORD attributes = api_.GetFileAttributesA(name.c_str());
    const DWORD readOnly = FILE_ATTRIBUTE_READONLY;
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & readOnly) == 0) {
      lasting = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      return error;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || NamesOf(api_, name) != 1) {
      lasting = true;
      return error;
    }
    if (!api_.SetFileAttributesA(name.c_str(), attributes & ~readOnly)) return error;
    if (api_.DeleteFileA(name.c_str())) return ERROR_SUCCESS;
    const DWORD again = ::GetLastError();
    api_.SetFileAttributesA(name.c_str(), attributes);
    return again;
  }

  // Keeps the system's reason for the call that just failed (none when it
  // set no error code); always false.
  bool Failed(DWORD error = ::GetLastError()) {
    lastFailure_ = error == ERROR_SUCCESS ? SystemReason{} : SystemReason{error, SystemMessage(error)};
    return false;
  }

  FileApi& api_;
  ApiClock clock_;
  SystemReason lastFailure_;
};

}  // namespace

std::unique_ptr<FileSystem> win32::CreateFileSystem(FileApi& api) { return std::make_unique<WinFileSystem>(api); }

FileSystem& NativeFileSystem() {
  static FileApi kernel32;
  static WinFileSystem fileSystem(kernel32);
  return fileSystem;
}

}  // namespace quillmend
