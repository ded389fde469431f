#pragma once
// A FileSystem that hands every call to another one. Decorators derive from
// it and override only the calls they watch or change, so that a call added
// to FileSystem reaches the inner file system through all of them.

#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace quillmend {

class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}

  bool Exists(const std::string& name) override { return inner_.Exists(name); }
  bool FolderExists(const std::string& name) override { return inner_.FolderExists(name); }
  NameKind KindOf(const std::string& name) override { return inner_.KindOf(name); }
  std::vector<NameKind> KindsOf(const std::string& name, const std::vector<std::string>& suffixes) override {
    return inner_.KindsOf(name, suffixes);
  }
  std::unique_ptr<ReadStream> OpenForReading(const std::string& name) override { return inner_.OpenForReading(name); }
  std::unique_ptr<WriteStream> CreateForWriting(const std::string& name) override {
    return inner_.CreateForWriting(name);
  }
  bool Rename(const std::string& from, const std::string& to) override { return inner_.Rename(from, to); }
  bool Delete(const std::string& name) override { return inner_.Delete(name); }
  bool Copy(const std::string& from, const std::string& to) override { return inner_.Copy(from, to); }
  SystemReason LastFailure() const override { return inner_.LastFailure(); }

 protected:
  FileSystem& Inner() const { return inner_; }

 private:
  FileSystem& inner_;
};

}  // namespace quillmend
