#include "tests/support/installation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "tests/support/installation_layout.h"
#include "tests/support/signature_content.h"

namespace quillmend::testing {
namespace {

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

}  // namespace

Installation::Installation() : dirs_{dir_.Path(), dir_.Join("\\Windows\\system32")} {}

TargetNames Installation::Target(int row) const {
  if (row < 1 || row > 5) throw std::out_of_range("no such target row");
  const TargetLayout& t = kTargetLayout[row - 1];
  const std::string& base = t.inSystemDir ? dirs_.SystemDir : dirs_.RootDir;
  const std::string relative = std::string(t.inSystemDir ? "Windows\\system32" : "") + t.onDisk;
  return {base + t.onDisk, base + t.install, base + t.uninstall, t.fileName,
          relative[0] == '\\' ? relative.substr(1) : relative};
}

std::string Unpatched(int row, int variant) {
  // Both signature forms occur among the targets; each file has its own filler.
  const SignatureForm form = row % 2 == 1 ? SignatureForm::kRegister : SignatureForm::kStackFrame;
  const auto seed = static_cast<std::uint32_t>(10 * row + variant);
  return ContentWithSignature(2048 + 64 * static_cast<std::size_t>(variant), 700 + 16 * static_cast<std::size_t>(row),
                              form, '\x75', seed);
}

std::string Patched(int row, int variant) {
  const SignatureForm form = row % 2 == 1 ? SignatureForm::kRegister : SignatureForm::kStackFrame;
  std::string content = Unpatched(row, variant);
  content[700 + 16 * static_cast<std::size_t>(row) + JumpByteOffset(form)] = '\xEB';
  return content;
}

std::string UnsafeContent() {
  std::string content = ContentWithSignature(4096, 2000);
  std::string broken = SignatureBytes(SignatureForm::kRegister);
  broken[21] = '\x8A';  // the first check byte
  content.replace(300, broken.size(), broken);
  return content;
}

void RemoveFromDisk(const std::string& name) {
  if (!std::filesystem::remove(LocalPath(name))) throw std::runtime_error("no file " + name);
}

std::map<std::string, std::string> FilesUnder(const std::string& folder) {
  const std::filesystem::path local = LocalPath(folder);
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(local)) {
    if (!entry.is_regular_file()) continue;
    std::string relative = std::filesystem::relative(entry.path(), local).string();
    std::replace(relative.begin(), relative.end(), '/', '\\');
    files[relative] = ReadFileBytes(entry.path().string());
  }
  return files;
}

std::map<std::string, std::string> DescribedFilesUnder(const std::string& folder, const ContentNames& names) {
  std::map<std::string, std::string> files = FilesUnder(folder);
  for (auto& [relative, content] : files) {
    const auto known = std::find_if(names.begin(), names.end(), [&](const auto& n) { return n.first == content; });
    content = known != names.end() ? known->second : "other, " + std::to_string(content.size()) + " bytes";
  }
  return files;
}

bool RecordingFileSystem::Exists(const std::string& name) {
  names.push_back(name);
  return Inner().Exists(name);
}

bool RecordingFileSystem::FolderExists(const std::string& name) {
  names.push_back(name);
  return Inner().FolderExists(name);
}

std::unique_ptr<ReadStream> RecordingFileSystem::OpenForReading(const std::string& name) {
  names.push_back(name);
  return Inner().OpenForReading(name);
}

std::unique_ptr<WriteStream> RecordingFileSystem::CreateForWriting(const std::string& name) {
  names.push_back(name);
  return Inner().CreateForWriting(name);
}

bool RecordingFileSystem::Rename(const std::string& from, const std::string& to) {
  names.push_back(from);
  names.push_back(to);
  return Inner().Rename(from, to);
}

bool RecordingFileSystem::Delete(const std::string& name) {
  names.push_back(name);
  return Inner().Delete(name);
}

bool RecordingFileSystem::Copy(const std::string& from, const std::string& to) {
  names.push_back(from);
  names.push_back(to);
  return Inner().Copy(from, to);
}

bool RecordingFileSystem::Named(const std::string& prefix) const {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& name) { return StartsWithIgnoringCase(name, prefix); });
}

}  // namespace quillmend::testing
