#include "platform/file_system.h"

namespace quillmend {

NameKind FileSystem::KindOf(const std::string& name) {
  if (Exists(name)) return NameKind::kFile;
  return FolderExists(name) ? NameKind::kFolder : NameKind::kNothing;
}

std::vector<NameKind> FileSystem::KindsOf(const std::string& name, const std::vector<std::string>& suffixes) {
  std::vector<NameKind> kinds;
  for (const std::string& suffix : suffixes) kinds.push_back(KindOf(name + suffix));
  return kinds;
}

}  // namespace quillmend
