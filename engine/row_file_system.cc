#include "engine/row_file_system.h"

#include <utility>

#include "platform/exception.h"

namespace quillmend {

RowFileSystem::RowFileSystem(FileSystem& inner, std::string fileName, std::vector<std::string> suffixes)
    : inner_(inner), fileName_(std::move(fileName)), suffixes_(std::move(suffixes)) {}

bool RowFileSystem::LookBeside() {
  if (lookedBeside_ || suffixes_.empty()) return false;
  lookedBeside_ = true;
  std::vector<NameKind> kinds;
  try {
    kinds = inner_.KindsOf(fileName_, suffixes_);
  } catch (const Exception&) {
    // The name asked for alone gives its own failure, naming it.
    return false;
  }
  for (std::size_t i = 0; i < suffixes_.size() && i < kinds.size(); ++i)
    kinds_.emplace(fileName_ + suffixes_[i], kinds[i]);
  return true;
}

NameKind RowFileSystem::KindOf(const std::string& name) {
  auto known = kinds_.find(name);
  if (known == kinds_.end() && !suffixes_.empty() && name.compare(0, fileName_.size(), fileName_) == 0 && LookBeside())
    known = kinds_.find(name);
  if (known != kinds_.end()) return known->second;
  const NameKind kind = inner_.KindOf(name);
  kinds_[name] = kind;
  return kind;
}

std::unique_ptr<WriteStream> RowFileSystem::CreateForWriting(const std::string& name) {
  Forget(name);
  std::unique_ptr<WriteStream> stream = inner_.CreateForWriting(name);
  kinds_[name] = NameKind::kFile;
  return stream;
}

bool RowFileSystem::Rename(const std::string& from, const std::string& to) {
  const auto moved = kinds_.find(from);
  const bool movedKnown = moved != kinds_.end();
  const NameKind movedKind = movedKnown ? moved->second : NameKind::kNothing;
  Forget(from);
  Forget(to);
  if (!inner_.Rename(from, to)) return false;
  kinds_[from] = NameKind::kNothing;
  // What was there moved; an answer "nothing" from before was out of date.
  if (movedKnown && movedKind != NameKind::kNothing) kinds_[to] = movedKind;
  return true;
}

bool RowFileSystem::Delete(const std::string& name) {
  Forget(name);
  if (!inner_.Delete(name)) return false;
  kinds_[name] = NameKind::kNothing;
  return true;
}

bool RowFileSystem::Copy(const std::string& from, const std::string& to) {
  Forget(to);
  if (!inner_.Copy(from, to)) return false;
  kinds_[to] = NameKind::kFile;
  return true;
}

}  // namespace quillmend
