#pragma once
// Whether a run changed anything on the disk: every call that creates,
// renames, deletes or copies a file and succeeds counts, a recovery's too,
// whatever the run's outcome. What is only read never counts.

#include <memory>
#include <string>

#include "platform/forwarding_file_system.h"

namespace quillmend::cli {

class ChangesRecorder : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;

  std::unique_ptr<WriteStream> CreateForWriting(const std::string& name) override {
    std::unique_ptr<WriteStream> stream = Inner().CreateForWriting(name);
    changed_ = true;  // a new file is there, even if nothing is written to it
    return stream;
  }
  bool Rename(const std::string& from, const std::string& to) override { return Counted(Inner().Rename(from, to)); }
  bool Delete(const std::string& name) override { return Counted(Inner().Delete(name)); }
  bool Copy(const std::string& from, const std::string& to) override { return Counted(Inner().Copy(from, to)); }

  bool Changed() const { return changed_; }

 private:
  bool Counted(bool succeeded) {
    changed_ = changed_ || succeeded;
    return succeeded;
  }

  bool changed_ = false;
};

}  // namespace quillmend::cli
