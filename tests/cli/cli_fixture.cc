#include "tests/cli/cli_fixture.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "tests/support/installation_layout.h"
#include "tests/support/signature_content.h"

namespace quillmend::testing {

const char kSystemDir[] = "Q:\\Windows\\system32";
const char kRootDir[] = "Q:\\RAD";

namespace {

// A target's name on drive Q:, as the tool spells it or as the disk does.
std::string OnDrive(int row, bool asTheToolSpellsIt) {
  const TargetLayout& target = kTargetLayout[row];
  return std::string(target.inSystemDir ? kSystemDir : kRootDir) + (asTheToolSpellsIt ? target.install : target.onDisk);
}

const std::string kTargetNameTexts[5] = {OnDrive(0, true), OnDrive(1, true), OnDrive(2, true), OnDrive(3, true),
                                         OnDrive(4, true)};
const std::string kTargetFileTexts[5] = {OnDrive(0, false), OnDrive(1, false), OnDrive(2, false), OnDrive(3, false),
                                         OnDrive(4, false)};
const std::string kReleaseUnitText = std::string(kRootDir) + kReleaseUnitPath;
const std::string kDebugUnitText = std::string(kRootDir) + kDebugUnitPath;
const std::string kSourceFileText = std::string(kRootDir) + kSourceFilePath;

}  // namespace

const char* const kTargetNames[5] = {kTargetNameTexts[0].c_str(), kTargetNameTexts[1].c_str(),
                                     kTargetNameTexts[2].c_str(), kTargetNameTexts[3].c_str(),
                                     kTargetNameTexts[4].c_str()};
const char* const kTargetFiles[5] = {kTargetFileTexts[0].c_str(), kTargetFileTexts[1].c_str(),
                                     kTargetFileTexts[2].c_str(), kTargetFileTexts[3].c_str(),
                                     kTargetFileTexts[4].c_str()};
const char* const kReleaseUnit = kReleaseUnitText.c_str();
const char* const kDebugUnit = kDebugUnitText.c_str();
const char* const kSourceFile = kSourceFileText.c_str();

FakeSystemInfo DriveSystem() {
  FakeSystemInfo system(kSystemDir, kRootDir);
  system.elevated = false;
  return system;
}

std::string DriveFileSystem::Local(const std::string& name) const {
  const bool onDrive = name.size() >= 2 && std::toupper(static_cast<unsigned char>(name[0])) == 'Q' && name[1] == ':';
  return onDrive ? folder_ + name.substr(2) : name;
}

std::unique_ptr<ReadStream> DriveFileSystem::OpenForReading(const std::string& name) {
  return Inner().OpenForReading(Local(name));
}

std::unique_ptr<WriteStream> DriveFileSystem::CreateForWriting(const std::string& name) {
  return Inner().CreateForWriting(Local(name));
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
  InstallationFiles files;
  files.target = [](int row) { return TargetContent(row); };
  if (withSystemPas) files.sourceFile = "unit System;";
  WriteInstallationFiles(drive_.Local(kRootDir), drive_.Local(kSystemDir), files);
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
