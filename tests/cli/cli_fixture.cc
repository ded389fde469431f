#include "tests/cli/cli_fixture.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "tests/support/signature_content.h"

namespace quillmend::testing {

const char* const kTargetNames[5] = {
    "Q:\\RAD\\lib\\Controls.dcu",     "Q:\\RAD\\lib\\Debug\\Controls.dcu", "Q:\\Windows\\system32\\vcl100.bpl",
    "Q:\\RAD\\lib\\release\\vcl.lib", "Q:\\RAD\\lib\\debug\\vcl.lib",
};
const char* const kTargetFiles[5] = {
    "Q:\\RAD\\Lib\\Controls.dcu",     "Q:\\RAD\\Lib\\Debug\\Controls.dcu", "Q:\\Windows\\system32\\vcl100.bpl",
    "Q:\\RAD\\Lib\\release\\vcl.lib", "Q:\\RAD\\Lib\\Debug\\vcl.lib",
};
const char kReleaseUnit[] = "Q:\\RAD\\Lib\\System.dcu";
const char kDebugUnit[] = "Q:\\RAD\\Lib\\Debug\\System.dcu";
const char kSourceFile[] = "Q:\\RAD\\source\\Win32\\rtl\\sys\\System.pas";

std::string DriveFileSystem::Local(const std::string& name) const {
  const bool onDrive = name.size() >= 2 && std::toupper(static_cast<unsigned char>(name[0])) == 'Q' && name[1] == ':';
  return onDrive ? folder_ + name.substr(2) : name;
}

std::unique_ptr<ReadStream> DriveFileSystem::OpenForReading(const std::string& name) {
  return inner_.OpenForReading(Local(name));
}

std::unique_ptr<WriteStream> DriveFileSystem::CreateForWriting(const std::string& name) {
  return inner_.CreateForWriting(Local(name));
}

unsigned FakeSystem::GetSystemDirectoryA(char* buffer, unsigned size) {
  if (systemDir.empty()) return 0;
  const auto length = static_cast<unsigned>(systemDir.size());
  if (length + 1 > size) return length + 1;
  std::memcpy(buffer, systemDir.c_str(), length + 1);
  return length;
}

namespace {

class RootDirKey : public SystemInfo::RegistryKey {
 public:
  explicit RootDirKey(std::optional<std::string> value) : value_(std::move(value)) {}
  bool ValueExists(const std::string& name) override { return name == "RootDir" && value_; }
  std::string ReadString(const std::string&) override { return *value_; }

 private:
  std::optional<std::string> value_;
};

}  // namespace

std::unique_ptr<SystemInfo::RegistryKey> FakeSystem::OpenLocalMachineKeyReadOnly(const std::string&) {
  ++registryReads;
  return std::make_unique<RootDirKey>(rootDir);
}

std::string TargetContent(int row, bool patched) {
  const SignatureForm form = row % 2 == 0 ? SignatureForm::kRegister : SignatureForm::kStackFrame;
  return ContentWithSignature(1024, 300 + 16 * static_cast<std::size_t>(row), form, patched ? '\xEB' : '\x75',
                              static_cast<std::uint32_t>(row + 1));
}

std::string ContentWithoutCode() { return CodeLikeFiller(1024, 99); }

std::string UnsafeTargetContent() {
  std::string content = ContentWithSignature(2048, 1000);
  std::string broken = SignatureBytes(SignatureForm::kRegister);
  broken[21] = '\x8A';  // the first check byte
  content.replace(200, broken.size(), broken);
  return content;
}

void CliTest::WriteInstallation(bool withSystemPas) {
  for (int row = 0; row < 5; ++row) Write(kTargetFiles[row], TargetContent(row));
  Write(kReleaseUnit, "release System.dcu");
  Write(kDebugUnit, "debug System.dcu");
  if (withSystemPas) Write(kSourceFile, "unit System;");
}

void CliTest::Remove(const std::string& name) const { std::filesystem::remove(LocalPath(drive_.Local(name))); }

std::map<std::string, std::string> CliTest::Files() const {
  std::map<std::string, std::string> files;
  const std::filesystem::path root = LocalPath(dir_.Path());
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    files[std::filesystem::relative(entry.path(), root).string()] = ReadFileBytes(entry.path().string());
  }
  return files;
}

int CliTest::Run(const std::vector<std::string>& args) {
  output_ = RecordingOutput();
  cli::Environment env{system_, files_, output_, stopRequested_, ansiToUtf8_, commandLock_.Get()};
  env.openLog = [this](const std::string& name) { return OpenLogFile(drive_.Local(name)); };
  return cli::RunCli(args, env);
}

std::string CliTest::Latin1ToUtf8(const std::string& text) {
  std::string utf8;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      utf8 += static_cast<char>(0xC0 | (byte >> 6));
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

}  // namespace quillmend::testing
