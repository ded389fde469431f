#pragma once
// The file operations of a run, each written to its log as it ends: what it
// was (read, create, write, rename, delete, copy), the names, and "done" or
// "failed" with the system's error number. Existence tests are logged only
// when they fail.

#include <memory>
#include <string>

#include "cli/run_log.h"
#include "platform/forwarding_file_system.h"

namespace quillmend::cli {

class LoggingFileSystem : public ForwardingFileSystem {
 public:
  LoggingFileSystem(FileSystem& inner, RunLog& log) : ForwardingFileSystem(inner), log_(log) {}

  bool Exists(const std::string& name) override;
  bool FolderExists(const std::string& name) override;
  NameKind KindOf(const std::string& name) override;
  std::vector<NameKind> KindsOf(const std::string& name, const std::vector<std::string>& suffixes) override;
  std::unique_ptr<ReadStream> OpenForReading(const std::string& name) override;
  std::unique_ptr<WriteStream> CreateForWriting(const std::string& name) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool Delete(const std::string& name) override;
  bool Copy(const std::string& from, const std::string& to) override;

 private:
  bool Logged(const std::string& what, bool succeeded);

  RunLog& log_;
};

}  // namespace quillmend::cli
