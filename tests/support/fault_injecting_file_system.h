#pragma once
// A FileSystem over the real one that counts the operations which can fail and
// makes a chosen one of them fail the way the platform's own would: stream
// operations and existence tests throw Exception, Rename, Delete and Copy
// report false and change nothing.
//
// It also holds the callers to durability: renaming a file that was created
// for writing before it was flushed and closed fails the running test.

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "platform/file_system.h"
#include "platform/forwarding_file_system.h"

namespace quillmend::testing {

// Thrown by every operation once the run is stopped: the process has died, and
// no handler of the tool may touch the disk any more.
struct RunStopped {};

enum class FileOperation {
  kExists,
  kFolderExists,
  kOpenForReading,
  kRead,
  kCreateForWriting,
  kWrite,
  kFlush,
  kClose,
  kRename,
  kDelete,
  kCopy
};

enum class FaultMode {
  // Every operation counts. A failing Write stores part of its data before it
  // throws, as a write that runs out of room does; a failing Close still
  // releases the file.
  kFail,
  // Only reads and writes count; the chosen one moves half of what was asked
  // (at least one byte), which a caller must go on from.
  kShortTransfer,
  // Only reads and writes count; the chosen one moves nothing: an early end of
  // the file, a disk that takes no more.
  kNoTransfer,
};

class FaultInjectingFileSystem : public ForwardingFileSystem {
 public:
  explicit FaultInjectingFileSystem(FileSystem& inner) : ForwardingFileSystem(inner) {}

  // From now on, the k-th operation that the mode counts (from 1) is the one
  // that fails; 0 fails none. Resets the count.
  void FailAt(std::size_t k, FaultMode mode = FaultMode::kFail);

  // The k given to FailAt.
  std::size_t FaultAt() const { return failAt_; }
  // Operations counted since FailAt.
  std::size_t Count() const { return count_; }
  // Whether the chosen operation came (and was made to fail).
  bool Injected() const { return injected_; }
  FileOperation InjectedOperation() const { return injectedOperation_; }
  // Describes the run for a failure message: the fault, or that none came.
  std::string Describe() const;

  // From now on, the k-th rename that succeeds (from 1) ends the run, as a
  // power loss right after it would: every later operation, clean-ups in
  // handlers included, throws RunStopped and changes nothing. 0 stops none.
  void StopAfterRename(std::size_t k);
  // Whether that rename came.
  bool Stopped() const { return stopped_; }
  // Throws RunStopped once the run is stopped.
  void ThrowIfStopped() const;

  // The system's reason an injected failure gives: attached to what a
  // throwing operation raises, and LastFailure() of a failing Rename, Delete
  // or Copy. A sharing violation unless set.
  void InjectReason(SystemReason reason) { injectedReason_ = std::move(reason); }
  const SystemReason& InjectedReason() const { return injectedReason_; }

  // From now on every existence test of this name (letter case aside) fails,
  // as for a name too long or a folder that may not be entered.
  void MakeUnanswerable(const std::string& name);
  // From now on every deletion of this name (letter case aside) fails and
  // changes nothing, as for a file in use or a read-only one with other names.
  void MakeUndeletable(const std::string& name);
  // From now on every rename of this name to another fails and changes nothing.
  void MakeUnrenamable(const std::string& name);

  bool Exists(const std::string& name) override;
  bool FolderExists(const std::string& name) override;
  // Through Exists and FolderExists above, as the FileSystem base answers
  // them, never straight to the inner file system.
  NameKind KindOf(const std::string& name) override { return FileSystem::KindOf(name); }
  std::vector<NameKind> KindsOf(const std::string& name, const std::vector<std::string>& suffixes) override {
    return FileSystem::KindsOf(name, suffixes);
  }
  std::unique_ptr<ReadStream> OpenForReading(const std::string& name) override;
  std::unique_ptr<WriteStream> CreateForWriting(const std::string& name) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool Delete(const std::string& name) override;
  bool Copy(const std::string& from, const std::string& to) override;
  SystemReason LastFailure() const override { return lastFailure_; }

  // Whether this operation is the chosen one; counts it when the mode counts it.
  bool Hit(FileOperation operation, const std::string& description);
  // An injected failure of Rename, Delete or Copy: keeps the reason; false.
  bool InjectedFailure();
  FaultMode Mode() const { return mode_; }

  // How far a file created for writing has come: flushed since its last
  // write, and then closed.
  struct WrittenFile {
    bool flushed = false;
    bool closed = false;
  };

 private:
  std::size_t failAt_ = 0;
  FaultMode mode_ = FaultMode::kFail;
  std::size_t count_ = 0;
  bool injected_ = false;
  FileOperation injectedOperation_ = FileOperation::kOpenForReading;
  std::string injectedDescription_;
  std::size_t stopAfterRename_ = 0;
  std::size_t renames_ = 0;
  bool stopped_ = false;
  SystemReason injectedReason_{32, "The process cannot access the file because it is being used by another process."};
  SystemReason lastFailure_;
  std::set<std::string> unanswerable_;                           // folded names
  std::set<std::string> undeletable_;                            // folded names
  std::set<std::string> unrenamable_;                            // folded names
  std::map<std::string, std::shared_ptr<WrittenFile>> written_;  // by folded name
};

}  // namespace quillmend::testing
