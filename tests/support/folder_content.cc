#include "tests/support/folder_content.h"

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace quillmend::testing {

const char kFolderEntry[] = "<folder>";

FolderContent ReadFolder(const std::string& folder) {
  FolderContent content;
  for (const auto& entry : std::filesystem::directory_iterator(LocalPath(folder))) {
    const std::string name = entry.path().filename().string();
    content[name] = entry.is_directory() ? kFolderEntry : ReadFileBytes(entry.path().string());
  }
  return content;
}

void LayFolder(const std::string& dir, const FolderContent& content) {
  for (const auto& [name, bytes] : content) {
    if (bytes == kFolderEntry) {
      MakeFolder(dir + "\\" + name);
    } else {
      WriteFileBytes(dir + "\\" + name, bytes);
    }
  }
}

std::string WithByte(std::string content, std::size_t offset, char value) {
  content.at(offset) = value;
  return content;
}

}  // namespace quillmend::testing
