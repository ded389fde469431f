#pragma once
// quillmend-cli's run over an installation in a temporary folder that the
// tool sees as drive Q: (RootDir Q:\RAD, the system folder
// Q:\Windows\system32), through the fault-injecting file system, with the
// output kept for the test.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/run.h"
#include "platform/file_system.h"
#include "platform/forwarding_file_system.h"
#include "platform/system_info.h"
#include "tests/support/command_lock_holder.h"
#include "tests/support/fake_system_info.h"
#include "tests/support/fault_injecting_file_system.h"
#include "tests/support/json_document.h"
#include "tests/support/temp_dir.h"

namespace quillmend::testing {

// Names on drive Q: reach `folder`; every other name is taken as it is.
class DriveFileSystem : public ForwardingFileSystem {
 public:
  DriveFileSystem(FileSystem& inner, std::string folder) : ForwardingFileSystem(inner), folder_(std::move(folder)) {}
  std::string Local(const std::string& name) const;

  bool Exists(const std::string& name) override { return Inner().Exists(Local(name)); }
  bool FolderExists(const std::string& name) override { return Inner().FolderExists(Local(name)); }
  // Through Exists and FolderExists above, as the FileSystem base answers
  // them, never straight to the inner file system.
  NameKind KindOf(const std::string& name) override { return FileSystem::KindOf(name); }
  std::vector<NameKind> KindsOf(const std::string& name, const std::vector<std::string>& suffixes) override {
    return FileSystem::KindsOf(name, suffixes);
  }
  std::unique_ptr<ReadStream> OpenForReading(const std::string& name) override;
  std::unique_ptr<WriteStream> CreateForWriting(const std::string& name) override;
  bool Rename(const std::string& from, const std::string& to) override {
    return Inner().Rename(Local(from), Local(to));
  }
  bool Delete(const std::string& name) override { return Inner().Delete(Local(name)); }
  bool Copy(const std::string& from, const std::string& to) override { return Inner().Copy(Local(from), Local(to)); }

 private:
  std::string folder_;
};

class RecordingOutput : public cli::Output {
 public:
  void Out(const std::string& text) override { out += text; }
  void Err(const std::string& text) override { err += text; }
  void OutUtf8(const std::string& text) override { json += text; }
  std::string out, err, json;
};

// Library content for the five DefaultHandler targets (rows 0 to 4): jump
// byte 0x75, or 0xEB when patched.
std::string TargetContent(int row, bool patched = false);
// Holds neither key: the patch passes it by.
std::string ContentWithoutCode();
// A key whose check bytes fail, with an intact signature after it.
std::string UnsafeTargetContent();

// The five targets in their order, as the tool spells them (for its output)
// and as the disk does (one spelling per folder: "Lib", "Debug").
extern const char* const kTargetNames[5];
extern const char* const kTargetFiles[5];
// The System.pas workaround's files, spelt as the tool and the disk both do.
extern const char* const kReleaseUnit;
extern const char* const kDebugUnit;
extern const char* const kSourceFile;
// The system folder and RootDir the system names unless a test says otherwise.
extern const char kSystemDir[];
extern const char kRootDir[];
// The system of drive Q:, as every run starts with it: those two folders, and
// no administrator's rights in force.
FakeSystemInfo DriveSystem();

// Public: the tests' tables set up their rows through it.
class CliTest : public ::testing::Test {
 public:
  // Writes every target unpatched, the two System.dcu and, if asked, System.pas.
  void WriteInstallation(bool withSystemPas = false);
  // A file of the installation by its name on disk (Q:\...).
  void Write(const std::string& name, const std::string& content) { WriteFileBytes(drive_.Local(name), content); }
  std::string Read(const std::string& name) const { return ReadFileBytes(drive_.Local(name)); }
  bool There(const std::string& name) const { return FileIsThere(drive_.Local(name)); }
  void Remove(const std::string& name) const;
  // Every file below the folder, by relative name, with its content.
  std::map<std::string, std::string> Files() const;

  // One run; the output of the previous one is dropped. A log that --log
  // names lies on drive Q: too.
  int Run(const std::vector<std::string>& args);
  // The run's JSON document, parsed and checked against the schema.
  nlohmann::json Document() const { return CheckedDocument(output_.json); }

  TempDir dir_;
  DriveFileSystem drive_{NativeFileSystem(), dir_.Path()};
  FaultInjectingFileSystem files_{drive_};
  FakeSystemInfo system_ = DriveSystem();
  RecordingOutput output_;
  std::function<bool()> stopRequested_;
  PrivateCommandLock commandLock_;
  // Latin-1 as the ANSI code page, so that a test sees the conversion.
  cli::AnsiToUtf8 ansiToUtf8_ = Latin1ToUtf8;

  static std::string Latin1ToUtf8(const std::string& text);
};

}  // namespace quillmend::testing
