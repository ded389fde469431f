// The file system off Windows: Windows-form names mapped onto local paths, and
// the guarantees the tool relies on (a rename that never replaces, copies and
// new files that are on the disk before anything depends on them).

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/posix/file_system_posix.h"
#include "platform/posix/windows_names.h"

namespace quillmend {
namespace {

std::string SystemMessage(int error) {
  std::string text = std::strerror(error);
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

[[noreturn]] void Fail(const char* pattern, const std::string& name, int error) {
  throw Exception::CreateFmt(pattern, {name, SystemMessage(error)});
}

// An open file descriptor, closed once.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  // 0, or the errno of a failed close.
  int Close() {
    if (fd_ < 0) return 0;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// As many bytes as `count`, or fewer only at the end of the file; -1 with errno on failure.
ssize_t ReadFully(int fd, char* buffer, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(fd, buffer + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

// All of `count`, or fewer when the device takes no more; -1 with errno on failure.
ssize_t WriteFully(int fd, const char* data, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd, data + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

class PosixReadStream : public ReadStream {
 public:
  PosixReadStream(std::string name, int fd) : name_(std::move(name)), fd_(fd) {}

  std::int64_t Size() override {
    struct stat info;
    if (::fstat(fd_.Get(), &info) != 0) Fail("Cannot read file \"%s\". %s", name_, errno);
    return static_cast<std::int64_t>(info.st_size);
  }

  std::size_t Read(void* buffer, std::size_t count) override {
    const ssize_t n = ReadFully(fd_.Get(), static_cast<char*>(buffer), count);
    if (n < 0) Fail("Cannot read file \"%s\". %s", name_, errno);
    return static_cast<std::size_t>(n);
  }

 private:
  std::string name_;
  Descriptor fd_;
};

class PosixWriteStream : public WriteStream {
 public:
  PosixWriteStream(std::string name, int fd) : name_(std::move(name)), fd_(fd) {}

  std::size_t Write(const void* data, std::size_t count) override {
    const ssize_t n = WriteFully(fd_.Get(), static_cast<const char*>(data), count);
    if (n < 0) Fail("Cannot write file \"%s\". %s", name_, errno);
    return static_cast<std::size_t>(n);
  }

  void Flush() override {
    if (::fsync(fd_.Get()) != 0) Fail("Cannot write file \"%s\". %s", name_, errno);
  }

  void Close() override {
    if (const int error = fd_.Close()) Fail("Cannot write file \"%s\". %s", name_, error);
  }

 private:
  std::string name_;
  Descriptor fd_;
};

bool IsRegularFile(const std::string& path, struct stat* info) {
  return ::stat(path.c_str(), info) == 0 && S_ISREG(info->st_mode);
}

// The only answers that say there is nothing of a name.
constexpr int kNothingThere[] = {ENOENT, ENOTDIR};

// True with the entry's information when something of that name exists, false
// when nothing does; any other failure to look throws with `pattern`.
bool Examine(const std::string& name, const char* pattern, struct stat* info) {
  const std::string path = LocalName(name);
  if (::stat(path.c_str(), info) == 0) return true;
  const int error = errno;
  if (std::find(std::begin(kNothingThere), std::end(kNothingThere), error) != std::end(kNothingThere)) return false;
  Fail(pattern, name, error);
}

// Renames without ever replacing `to`. Where the file system refuses the
// no-replace flag, a hard link (which fails on an existing name) and an unlink
// of the old name do the same.
bool RenameNoReplace(posix::RenameCall renameat2, const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  if (::unlink(from.c_str()) != 0) {
    ::unlink(to.c_str());
    return false;
  }
  return true;
}

bool CopyContent(int in, int out, std::int64_t size) {
  std::vector<char> buffer(1 << 20);
  std::int64_t copied = 0;
  for (;;) {
    const ssize_t n = ReadFully(in, buffer.data(), buffer.size());
    if (n < 0) return false;
    if (n == 0) break;
    if (WriteFully(out, buffer.data(), static_cast<std::size_t>(n)) != n) return false;
    copied += n;
  }
  return copied == size;
}

class PosixFileSystem : public FileSystem {
 public:
  explicit PosixFileSystem(posix::RenameCall renameat2) : renameat2_(renameat2) {}

  bool Exists(const std::string& name) override {
    struct stat info;
    return Examine(name, "Cannot access file \"%s\". %s", &info) && S_ISREG(info.st_mode);
  }

  bool FolderExists(const std::string& name) override {
    struct stat info;
    return Examine(name, "Cannot access folder \"%s\". %s", &info) && S_ISDIR(info.st_mode);
  }

  // One look-up for both answers; anything else under the name is neither.
  NameKind KindOf(const std::string& name) override {
    struct stat info;
    if (!Examine(name, "Cannot access file \"%s\". %s", &info)) return NameKind::kNothing;
    if (S_ISREG(info.st_mode)) return NameKind::kFile;
    return S_ISDIR(info.st_mode) ? NameKind::kFolder : NameKind::kNothing;
  }

  std::unique_ptr<ReadStream> OpenForReading(const std::string& name) override {
    const int fd = ::open(LocalName(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("Cannot open file \"%s\". %s", name, errno);
    return std::make_unique<PosixReadStream>(name, fd);
  }

  std::unique_ptr<WriteStream> CreateForWriting(const std::string& name) override {
    const int fd = ::open(LocalName(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) Fail("Cannot create file \"%s\". %s", name, errno);
    return std::make_unique<PosixWriteStream>(name, fd);
  }

  bool Rename(const std::string& from, const std::string& to) override {
    return RenameNoReplace(renameat2_, LocalName(from), LocalName(to));
  }

  bool Delete(const std::string& name) override { return ::unlink(LocalName(name).c_str()) == 0; }

  bool Copy(const std::string& from, const std::string& to) override {
    const std::string source = LocalName(from);
    const std::string destination = LocalName(to);
    struct stat sourceInfo;
    if (!IsRegularFile(source, &sourceInfo)) return false;
    Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.IsOpen()) return false;
    // Exclusive: whatever lies under the name already (the source itself, a
    // link to anyone's file) is neither written through nor removed.
    Descriptor out(::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!out.IsOpen()) return false;
    const bool whole = CopyContent(in.Get(), out.Get(), static_cast<std::int64_t>(sourceInfo.st_size)) &&
                       ::fsync(out.Get()) == 0 && out.Close() == 0;
    if (!whole) {
      out.Close();
      ::unlink(destination.c_str());
    }
    return whole;
  }

 private:
  posix::RenameCall renameat2_;
};

}  // namespace

std::unique_ptr<FileSystem> posix::CreateFileSystem(RenameCall renameat2) {
  return std::make_unique<PosixFileSystem>(renameat2);
}

FileSystem& NativeFileSystem() {
  static PosixFileSystem fileSystem(::renameat2);
  return fileSystem;
}

}  // namespace quillmend
