#pragma once
// The file operations the tool needs, behind one small interface so that tests
// can make any single operation fail. Names are Windows file names in the ANSI
// code page; off Windows they are mapped onto the local file system (backslashes
// are separators, letter case is not significant), and a name that the mapping
// finds ambiguous makes any operation throw.
//
// Every operation that can fail for a reason worth telling throws Exception
// with the platform's own message naming the file; Rename, Delete and Copy
// report success as a flag, as their callers decide what a failure means.
// The existence tests answer false only when the system says that there is
// nothing of that name: any other failure to find out (a name too long, a
// folder that may not be entered) throws, so that it never passes for absent.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/exception.h"

namespace quillmend {

class ReadStream {
 public:
  virtual ~ReadStream() = default;  // closes the file
  virtual std::int64_t Size() = 0;  // 64-bit, so sizes from 2 GiB up are seen as such
  // Reads up to count bytes; returns how many were read (0 at the end of the file).
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
};

class WriteStream {
 public:
  virtual ~WriteStream() = default;  // closes the file if Close did not; never throws
  // Writes up to count bytes; returns how many were written.
  virtual std::size_t Write(const void* data, std::size_t count) = 0;
  virtual void Flush() = 0;  // the content is on the disk when it returns
  virtual void Close() = 0;
};

// What stands under a name.
enum class NameKind : std::uint8_t { kNothing, kFile, kFolder };

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // True exactly when a file of that name exists (a folder is no file).
  virtual bool Exists(const std::string& name) = 0;
  // True exactly when a folder of that name exists.
  virtual bool FolderExists(const std::string& name) = 0;
  // Both answers at once, from one question where the platform can (each
  // look-up of a name that is not there costs a search of its folder); it
  // throws as Exists does.
  virtual NameKind KindOf(const std::string& name);
  // KindOf(name + suffix) for each suffix, in their order ("" asks for the
  // name itself). Where the platform can, one listing of the folder answers
  // them all; where it cannot have the listing, it asks name by name.
  virtual std::vector<NameKind> KindsOf(const std::string& name, const std::vector<std::string>& suffixes);
  // Opened for reading without denying others reading or writing.
  virtual std::unique_ptr<ReadStream> OpenForReading(const std::string& name) = 0;
  // Always a new file: fails when anything exists under the name, a link
  // included, so that nothing is ever written through someone else's file.
  virtual std::unique_ptr<WriteStream> CreateForWriting(const std::string& name) = 0;
  // Never replaces: fails, returning false, when a file named `to` exists.
  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  // Removes the file, also when it is marked read-only.
  virtual bool Delete(const std::string& name) = 0;
  // Copies `from` to a new file `to`; fails, touching nothing, when anything
  // exists under `to`. True only when the whole content has reached the disk
  // under the new name.
  virtual bool Copy(const std::string& from, const std::string& to) = 0;

  // Why the last Rename, Delete or Copy that answered false failed, as the
  // system said; empty where the platform keeps no reason.
  virtual SystemReason LastFailure() const { return {}; }
};

// The platform's file system.
FileSystem& NativeFileSystem();

}  // namespace quillmend
