#pragma once
// A fresh folder for one test, removed with everything in it afterwards.

#include <filesystem>
#include <string>

namespace quillmend::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder in the platform's own form, without a trailing delimiter.
  const std::string& Path() const { return path_; }
  // The folder followed by a Windows-form relative name ("\lib\x.dcu").
  std::string Join(const std::string& windowsRelative) const { return path_ + windowsRelative; }

 private:
  std::string path_;
};

// Whole-file helpers that go straight to the local file system (not through the
// tool's own code), so that tests check what is really on disk. Names may be
// given in Windows form; directories are created as needed.
void WriteFileBytes(const std::string& name, const std::string& content);
// The content, or nullopt-like: `exists` false when there is no such file.
std::string ReadFileBytes(const std::string& name, bool* exists = nullptr);
bool FileIsThere(const std::string& name);
// Makes a folder and those above it, e.g. to block a file name.
void MakeFolder(const std::string& name);
// Off Windows, a Windows-form name as a local path: backslashes become slashes,
// each component keeps the case the test wrote (tests create what they name).
std::filesystem::path LocalPath(std::string name);

}  // namespace quillmend::testing
