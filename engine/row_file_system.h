#pragma once
// One row's view of the file system: what stands under each of the row's
// names is asked once and kept for the rest of the row, and the row's own
// renames, deletes, copies and new files bring it up to date. A row asks
// about the same few names again and again (the target, its backup, the
// transient names), and each look-up of a name that is not there costs a
// search of its folder: under Wine a read of the whole folder. A row that
// asks about all the names beside its target (status) has them answered
// together, by one listing where the platform has it; under Wine one costs
// about what two or three look-ups of names that are not there cost. Only
// for the span of one row: a change by another program meanwhile is not
// seen, as it would not be between two look-ups.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace quillmend {

class RowFileSystem : public FileSystem {
 public:
  // Each name asked on its own, once.
  explicit RowFileSystem(FileSystem& inner) : inner_(inner) {}
  // `fileName` + each of `suffixes` are the names beside the target that the
  // row asks about ("" for the target itself); they are looked at together
  // when the row first asks about one of them.
  RowFileSystem(FileSystem& inner, std::string fileName, std::vector<std::string> suffixes);

  bool Exists(const std::string& name) override { return KindOf(name) == NameKind::kFile; }
  bool FolderExists(const std::string& name) override { return KindOf(name) == NameKind::kFolder; }
  NameKind KindOf(const std::string& name) override;
  std::unique_ptr<ReadStream> OpenForReading(const std::string& name) override { return inner_.OpenForReading(name); }
  std::unique_ptr<WriteStream> CreateForWriting(const std::string& name) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool Delete(const std::string& name) override;
  bool Copy(const std::string& from, const std::string& to) override;
  SystemReason LastFailure() const override { return inner_.LastFailure(); }

 private:
  // Answers for the names beside the target, once; false when they cannot be
  // had together (the caller then asks for its name alone).
  bool LookBeside();
  void Forget(const std::string& name) { kinds_.erase(name); }

  FileSystem& inner_;
  std::string fileName_;
  std::vector<std::string> suffixes_;
  bool lookedBeside_ = false;
  std::map<std::string, NameKind> kinds_;  // by the name exactly as asked
};

}  // namespace quillmend
