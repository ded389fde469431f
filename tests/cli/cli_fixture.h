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
#include "platform/system_info.h"
#include "tests/support/command_lock_holder.h"
#include "tests/support/fault_injecting_file_system.h"
#include "tests/support/json_document.h"
#include "tests/support/temp_dir.h"

namespace quillmend::testing {

// Names on drive Q: reach `folder`; every other name is taken as it is.
class DriveFileSystem : public FileSystem {
 public:
  DriveFileSystem(FileSystem& inner, std::string folder) : inner_(inner), folder_(std::move(folder)) {}
  std::string Local(const std::string& name) const;

  bool Exists(const std::string& name) override { return inner_.Exists(Local(name)); }
  bool FolderExists(const std::string& name) override { return inner_.FolderExists(Local(name)); }
  std::unique_ptr<ReadStream> OpenForReading(const std::string& name) override;
  std::unique_ptr<WriteStream> CreateForWriting(const std::string& name) override;
  bool Rename(const std::string& from, const std::string& to) override { return inner_.Rename(Local(from), Local(to)); }
  bool Delete(const std::string& name) override { return inner_.Delete(Local(name)); }
  bool Copy(const std::string& from, const std::string& to) override { return inner_.Copy(Local(from), Local(to)); }
  SystemReason LastFailure() const override { return inner_.LastFailure(); }

 private:
  FileSystem& inner_;
  std::string folder_;
};

// The system's answers as the test sets them.
class FakeSystem : public SystemInfo {
 public:
  std::string systemDir = "Q:\\Windows\\system32";  // empty: the query fails
  std::optional<std::string> rootDir = "Q:\\RAD";   // nullopt: no registry value
  int registryReads = 0;
  bool elevated = false;

  unsigned GetSystemDirectoryA(char* buffer, unsigned size) override;
  std::unique_ptr<RegistryKey> OpenLocalMachineKeyReadOnly(const std::string& path) override;
  bool IsElevated() override { return elevated; }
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
extern const char kReleaseUnit[];
extern const char kDebugUnit[];
extern const char kSourceFile[];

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
  FakeSystem system_;
  RecordingOutput output_;
  std::function<bool()> stopRequested_;
  PrivateCommandLock commandLock_;
  // Latin-1 as the ANSI code page, so that a test sees the conversion.
  cli::AnsiToUtf8 ansiToUtf8_ = Latin1ToUtf8;

  static std::string Latin1ToUtf8(const std::string& text);
};

}  // namespace quillmend::testing
