#pragma once
// A RAD Studio 2007 installation in a temporary folder for the fixes' tests:
// RootDir is the folder itself, SystemDir a folder inside it. Files are named
// the Windows way; on disk each folder has one spelling, "Lib" and "Debug",
// which the tool's own spellings must reach whatever their letter case.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fixes/install_dirs.h"
#include "platform/file_system.h"
#include "platform/forwarding_file_system.h"
#include "tests/support/installation_layout.h"
#include "tests/support/temp_dir.h"

namespace quillmend::testing {

// One target of the DefaultHandler patch, by row (1 to 5).
struct TargetNames {
  std::string onDisk;         // as the installation spells it
  std::string installName;    // as the install direction names it
  std::string uninstallName;  // as the uninstall direction names it
  std::string fileName;       // the file-name part
  std::string relative;       // on disk, relative to RootDir, no leading delimiter
};

class Installation {
 public:
  Installation();

  const TInstallDirs& Dirs() const { return dirs_; }
  std::string Root(const std::string& relative) const { return dirs_.RootDir + relative; }
  TargetNames Target(int row) const;

  // The System.pas workaround's files.
  std::string SourceFile() const { return Root(kSourceFilePath); }
  std::string ReleaseUnit() const { return Root(kReleaseUnitPath); }
  std::string DebugUnit() const { return Root(kDebugUnitPath); }
  std::string DebugBackup() const { return DebugUnit() + ".debugdcu"; }

 private:
  TempDir dir_;
  TInstallDirs dirs_;
};

// Unpatched library content for a target row (jump byte 0x75), and the same
// content patched (0xEB). `variant` gives other content of the same kind.
std::string Unpatched(int row, int variant = 0);
std::string Patched(int row, int variant = 0);
// A Pattern1 whose check bytes fail, followed by an intact one: unsafe to patch.
std::string UnsafeContent();

// Deletes a file straight on the disk.
void RemoveFromDisk(const std::string& name);

// Every file below a folder (Windows-form name), by its path relative to the
// folder as spelt on disk ("Lib\\Debug\\System.dcu"), with its content.
std::map<std::string, std::string> FilesUnder(const std::string& folder);

// Names for contents, so that a failure message reads "patched" rather than bytes.
using ContentNames = std::vector<std::pair<std::string, std::string>>;  // content, name
// FilesUnder with each content replaced by its name ("other, N bytes" if unknown).
std::map<std::string, std::string> DescribedFilesUnder(const std::string& folder, const ContentNames& names);

// Passes every operation on to the real file system and keeps each name it
// was given, so that a test can tell which files were looked at at all.
class RecordingFileSystem : public ForwardingFileSystem {
 public:
  RecordingFileSystem() : ForwardingFileSystem(NativeFileSystem()) {}
  bool Exists(const std::string& name) override;
  bool FolderExists(const std::string& name) override;
  // Through Exists and FolderExists above, as the FileSystem base answers
  // them, never straight to the inner file system.
  NameKind KindOf(const std::string& name) override { return FileSystem::KindOf(name); }
  std::vector<NameKind> KindsOf(const std::string& name, const std::vector<std::string>& suffixes) override {
    return FileSystem::KindsOf(name, suffixes);
  }
  std::unique_ptr<ReadStream> OpenForReading(const std::string& name) override;
  std::unique_ptr<WriteStream> CreateForWriting(const std::string& name) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool Delete(const std::string& name) override;
  bool Copy(const std::string& from, const std::string& to) override;

  // Whether any operation named a file whose name begins with `prefix`,
  // letter case aside.
  bool Named(const std::string& prefix) const;
  std::vector<std::string> names;
};

}  // namespace quillmend::testing
