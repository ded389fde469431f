/*
 * Passes file operations on to an inner file system and makes a chosen one go wrong. Operations
 * first check whether the run was stopped, then go through Hit(), which keeps one count across the
 * file system and its streams, and only then reach the inner object. Streams refer back to the
 * file system, so it must outlive them. A record shared between a write stream and the file system
 * tells Rename how far the file had come.
 */
#include "tests/support/fault_injecting_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "platform/exception.h"

namespace quillmend::testing {
namespace {

bool IsTransfer(FileOperation operation) {
  return operation == FileOperation::kRead || operation == FileOperation::kWrite;
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// Windows names: letter case is not significant.
std::string Folded(std::string name) {
  // The cast to unsigned char matters: std::tolower is undefined for the negative values a plain
  // char can hold.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

[[noreturn]] void Throw(const FaultInjectingFileSystem& fs, const char* pattern, const std::string& name) {
  throw Exception::CreateFmt(pattern, {name}).WithReason(fs.InjectedReason());
}

// What a transfer of `count` bytes moves when the mode cuts it short.
std::size_t CutShort(FaultMode mode, std::size_t count) {
  // Of 10 bytes 5 move and of 1 byte 1 moves, so a short transfer still makes progress unless
  // nothing was asked for.
  if (mode == FaultMode::kNoTransfer || count == 0) return 0;
  return std::max<std::size_t>(1, count / 2);
}

class InjectingReadStream : public ReadStream {
 public:
  InjectingReadStream(FaultInjectingFileSystem& fs, std::string name, std::unique_ptr<ReadStream> inner)
      : fs_(fs), name_(std::move(name)), inner_(std::move(inner)) {}

  std::int64_t Size() override { return inner_->Size(); }

  std::size_t Read(void* buffer, std::size_t count) override {
    fs_.ThrowIfStopped();
    if (!fs_.Hit(FileOperation::kRead, "read " + Quoted(name_))) return inner_->Read(buffer, count);
    if (fs_.Mode() == FaultMode::kFail) Throw(fs_, "Cannot read file \"%s\". Injected read error.", name_);
    const std::size_t part = CutShort(fs_.Mode(), count);
    // A shortened read really reads from the inner stream, so its position moves on by the part
    // returned and the caller's next Read continues from there.
    return part == 0 ? 0 : inner_->Read(buffer, part);
  }

 private:
  FaultInjectingFileSystem& fs_;
  std::string name_;
  std::unique_ptr<ReadStream> inner_;
};

// The state is shared with the file system's map, so Rename can still look at it after this stream
// is gone.
class InjectingWriteStream : public WriteStream {
 public:
  InjectingWriteStream(FaultInjectingFileSystem& fs, std::string name, std::unique_ptr<WriteStream> inner,
                       std::shared_ptr<FaultInjectingFileSystem::WrittenFile> state)
      : fs_(fs), name_(std::move(name)), inner_(std::move(inner)), state_(std::move(state)) {}

  std::size_t Write(const void* data, std::size_t count) override {
    fs_.ThrowIfStopped();
    // Cleared before anything can throw: data written after a flush needs another flush, even when
    // the write fails halfway.
    state_->flushed = false;
    if (!fs_.Hit(FileOperation::kWrite, "write " + Quoted(name_))) return inner_->Write(data, count);
    // A failing write is cut like a short one: of 100 bytes, 50 reach the inner stream before the
    // exception below.
    const std::size_t part = CutShort(fs_.Mode() == FaultMode::kFail ? FaultMode::kShortTransfer : fs_.Mode(), count);
    const std::size_t written = part == 0 ? 0 : inner_->Write(data, part);
    if (fs_.Mode() == FaultMode::kFail) Throw(fs_, "Cannot write file \"%s\". Injected disk full.", name_);
    return written;
  }

  void Flush() override {
    fs_.ThrowIfStopped();
    // Hit() can be true here only in kFail, since the other modes count transfers alone; no check
    // of the mode is needed.
    if (fs_.Hit(FileOperation::kFlush, "flush " + Quoted(name_))) {
      Throw(fs_, "Cannot write file \"%s\". Injected flush error.", name_);
    }
    inner_->Flush();
    // Set only once the inner flush has returned, so one that throws leaves the file marked as
    // unflushed.
    state_->flushed = true;
  }

  void Close() override {
    fs_.ThrowIfStopped();
    if (fs_.Hit(FileOperation::kClose, "close " + Quoted(name_))) {
      inner_.reset();  // a failed close still releases the file
      Throw(fs_, "Cannot write file \"%s\". Injected close error.", name_);
    }
    // The inner stream is gone after an injected close failure, so a repeated Close has nothing to
    // pass on.
    if (inner_) inner_->Close();
    state_->closed = true;
  }

 private:
  FaultInjectingFileSystem& fs_;
  std::string name_;
  std::unique_ptr<WriteStream> inner_;
  std::shared_ptr<FaultInjectingFileSystem::WrittenFile> state_;
};

const char* OperationName(FileOperation operation) {
  switch (operation) {
    case FileOperation::kExists: return "existence test";
    case FileOperation::kFolderExists: return "folder existence test";
    case FileOperation::kOpenForReading: return "open for reading";
    case FileOperation::kRead: return "read";
    case FileOperation::kCreateForWriting: return "create for writing";
    case FileOperation::kWrite: return "write";
    case FileOperation::kFlush: return "flush";
    case FileOperation::kClose: return "close";
    case FileOperation::kRename: return "rename";
    case FileOperation::kDelete: return "delete";
    case FileOperation::kCopy: return "copy";
  }
  return "?";
}

const char* ModeName(FaultMode mode) {
  switch (mode) {
    case FaultMode::kFail: return "fails";
    case FaultMode::kShortTransfer: return "moves half";
    case FaultMode::kNoTransfer: return "moves nothing";
  }
  return "?";
}

}  // namespace

// Clears the earlier result along with the count, so one object can serve several runs. The stop
// set by StopAfterRename and the names marked as failing stay in force.
void FaultInjectingFileSystem::FailAt(std::size_t k, FaultMode mode) {
  failAt_ = k;
  mode_ = mode;
  count_ = 0;
  injected_ = false;
  injectedDescription_.clear();
}

bool FaultInjectingFileSystem::Hit(FileOperation operation, const std::string& description) {
  if (mode_ != FaultMode::kFail && !IsTransfer(operation)) return false;
  // Counted even when no fault is set, so a run after FailAt(0) yields in Count() how many places
  // a later run can fail at.
  ++count_;
  // Equality makes the fault strike once: after FailAt(3) the third counted operation fails and
  // the fourth goes through, so a retry can succeed.
  if (failAt_ == 0 || count_ != failAt_) return false;
  injected_ = true;
  injectedOperation_ = operation;
  injectedDescription_ = description;
  return true;
}

std::string FaultInjectingFileSystem::Describe() const {
  const std::string fault = "operation " + std::to_string(failAt_) + " " + ModeName(mode_);
  // With FailAt(7) and only 5 operations this gives "operation 7 fails: none came (5 operations)",
  // which tells a test that its fault lay past the end of the run.
  if (!injected_) return fault + ": none came (" + std::to_string(count_) + " operations)";
  return fault + ": " + OperationName(injectedOperation_) + " (" + injectedDescription_ + ")";
}

bool FaultInjectingFileSystem::InjectedFailure() {
  lastFailure_ = injectedReason_;
  return false;
}

// Also lifts an earlier stop, so the file system can be used again.
void FaultInjectingFileSystem::StopAfterRename(std::size_t k) {
  stopAfterRename_ = k;
  renames_ = 0;
  stopped_ = false;
}

void FaultInjectingFileSystem::ThrowIfStopped() const {
  if (stopped_) throw RunStopped{};
}

void FaultInjectingFileSystem::MakeUnanswerable(const std::string& name) { unanswerable_.insert(Folded(name)); }

void FaultInjectingFileSystem::MakeUndeletable(const std::string& name) { undeletable_.insert(Folded(name)); }

void FaultInjectingFileSystem::MakeUnrenamable(const std::string& name) { unrenamable_.insert(Folded(name)); }

bool FaultInjectingFileSystem::Exists(const std::string& name) {
  ThrowIfStopped();
  // Hit() comes first so that a test of a marked name is still counted. A failure due to the mark
  // alone leaves Injected() false.
  if (Hit(FileOperation::kExists, "test " + Quoted(name)) || unanswerable_.count(Folded(name))) {
    Throw(*this, "Cannot access file \"%s\". Injected access denied.", name);
  }
  return Inner().Exists(name);
}

bool FaultInjectingFileSystem::FolderExists(const std::string& name) {
  ThrowIfStopped();
  if (Hit(FileOperation::kFolderExists, "test folder " + Quoted(name)) || unanswerable_.count(Folded(name))) {
    Throw(*this, "Cannot access folder \"%s\". Injected access denied.", name);
  }
  return Inner().FolderExists(name);
}

std::unique_ptr<ReadStream> FaultInjectingFileSystem::OpenForReading(const std::string& name) {
  ThrowIfStopped();
  if (Hit(FileOperation::kOpenForReading, "open " + Quoted(name))) {
    Throw(*this, "Cannot open file \"%s\". Injected sharing violation.", name);
  }
  return std::make_unique<InjectingReadStream>(*this, name, Inner().OpenForReading(name));
}

std::unique_ptr<WriteStream> FaultInjectingFileSystem::CreateForWriting(const std::string& name) {
  ThrowIfStopped();
  if (Hit(FileOperation::kCreateForWriting, "create " + Quoted(name))) {
    Throw(*this, "Cannot create file \"%s\". Injected access denied.", name);
  }
  std::unique_ptr<WriteStream> inner = Inner().CreateForWriting(name);
  auto state = std::make_shared<WrittenFile>();
  // Recorded only after the inner create succeeded. Creating the same name again replaces the
  // record, so the new content must be flushed and closed anew.
  written_[Folded(name)] = state;
  return std::make_unique<InjectingWriteStream>(*this, name, std::move(inner), std::move(state));
}

bool FaultInjectingFileSystem::Rename(const std::string& from, const std::string& to) {
  ThrowIfStopped();
  // A file that takes another's place must be on the disk whole before it does.
  const auto written = written_.find(Folded(from));
  if (written != written_.end()) {
    const WrittenFile& state = *written->second;
    // Checked before the fault is considered, so a rename chosen to fail is held to the rule too.
    // EXPECT_TRUE only marks the test as failed, and the rename goes on. A name without a record
    // is not checked.
    EXPECT_TRUE(state.flushed && state.closed)
        << Quoted(from) << " was renamed before it was " << (state.flushed ? "closed" : "flushed");
  }
  if (Hit(FileOperation::kRename, "rename " + Quoted(from) + " to " + Quoted(to)) || unrenamable_.count(Folded(from))) {
    // The inner file system is not called, so both names stay as they were and LastFailure() gives
    // the injected reason.
    return InjectedFailure();
  }
  const bool renamed = Inner().Rename(from, to);
  if (!renamed) lastFailure_ = Inner().LastFailure();
  // The old name no longer stands for the written file; a record left behind would be applied to
  // whatever is renamed from that name later.
  if (renamed && written != written_.end()) written_.erase(written);
  // Only successful renames advance the count, which is at least 1 here, so a setting of 0 never
  // matches. With 2, the second success still returns true to its caller, and the next operation
  // throws RunStopped.
  if (renamed && ++renames_ == stopAfterRename_) stopped_ = true;
  return renamed;
}

bool FaultInjectingFileSystem::Delete(const std::string& name) {
  ThrowIfStopped();
  // An undeletable name fails in whatever mode is set, and the attempt is still counted when the
  // mode counts deletions.
  if (Hit(FileOperation::kDelete, "delete " + Quoted(name)) || undeletable_.count(Folded(name)))
    return InjectedFailure();
  if (Inner().Delete(name)) return true;
  lastFailure_ = Inner().LastFailure();
  return false;
}

bool FaultInjectingFileSystem::Copy(const std::string& from, const std::string& to) {
  ThrowIfStopped();
  if (Hit(FileOperation::kCopy, "copy " + Quoted(from) + " to " + Quoted(to))) return InjectedFailure();
  if (Inner().Copy(from, to)) return true;
  // The inner reason is kept here because LastFailure() answers from this object, for real and
  // injected failures alike.
  lastFailure_ = Inner().LastFailure();
  return false;
}

}  // namespace quillmend::testing
