#include "cli/logging_file_system.h"

#include <utility>

namespace quillmend::cli {
namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Runs `call`; a failure it raises is logged as `what` and passed on.
template <typename Call>
auto LoggingFailure(RunLog& log, const std::string& what, Call call) -> decltype(call()) {
  try {
    return call();
  } catch (const Exception& error) {
    const SystemReason& reason = error.Reason();
    log.Event(what + ": failed" + (reason.code != 0 ? LoggedReason(reason) : std::string(": ") + error.what()));
    throw;
  }
}

class LoggedReadStream : public ReadStream {
 public:
  LoggedReadStream(std::unique_ptr<ReadStream> inner, std::string what, RunLog& log)
      : inner_(std::move(inner)), what_(std::move(what)), log_(log) {}

  std::int64_t Size() override {
    return LoggingFailure(log_, what_, [&] { return inner_->Size(); });
  }
  std::size_t Read(void* buffer, std::size_t count) override {
    return LoggingFailure(log_, what_, [&] { return inner_->Read(buffer, count); });
  }

 private:
  std::unique_ptr<ReadStream> inner_;
  std::string what_;
  RunLog& log_;
};

class LoggedWriteStream : public WriteStream {
 public:
  LoggedWriteStream(std::unique_ptr<WriteStream> inner, std::string what, RunLog& log)
      : inner_(std::move(inner)), what_(std::move(what)), log_(log) {}

  std::size_t Write(const void* data, std::size_t count) override {
    const std::size_t written = LoggingFailure(log_, what_, [&] { return inner_->Write(data, count); });
    bytes_ += written;
    return written;
  }
  void Flush() override {
    LoggingFailure(log_, what_, [&] { inner_->Flush(); });
  }
  void Close() override {
    LoggingFailure(log_, what_, [&] { inner_->Close(); });
    log_.Event(what_ + ": " + std::to_string(bytes_) + " bytes written and closed");
  }

 private:
  std::unique_ptr<WriteStream> inner_;
  std::string what_;
  RunLog& log_;
  std::uint64_t bytes_ = 0;
};

}  // namespace

bool LoggingFileSystem::Exists(const std::string& name) {
  return LoggingFailure(log_, "look at " + Quoted(name), [&] { return Inner().Exists(name); });
}

bool LoggingFileSystem::FolderExists(const std::string& name) {
  return LoggingFailure(log_, "look at " + Quoted(name), [&] { return Inner().FolderExists(name); });
}

NameKind LoggingFileSystem::KindOf(const std::string& name) {
  return LoggingFailure(log_, "look at " + Quoted(name), [&] { return Inner().KindOf(name); });
}

// Not logged: where the names cannot be had together, each is asked alone
// next, and a failure is logged for the name it concerns.
std::vector<NameKind> LoggingFileSystem::KindsOf(const std::string& name, const std::vector<std::string>& suffixes) {
  return Inner().KindsOf(name, suffixes);
}

std::unique_ptr<ReadStream> LoggingFileSystem::OpenForReading(const std::string& name) {
  const std::string what = "read " + Quoted(name);
  std::unique_ptr<ReadStream> stream = LoggingFailure(log_, what, [&] { return Inner().OpenForReading(name); });
  log_.Event(what + ": opened");
  return std::make_unique<LoggedReadStream>(std::move(stream), what, log_);
}

std::unique_ptr<WriteStream> LoggingFileSystem::CreateForWriting(const std::string& name) {
  const std::string what = "create " + Quoted(name);
  std::unique_ptr<WriteStream> stream = LoggingFailure(log_, what, [&] { return Inner().CreateForWriting(name); });
  log_.Event(what + ": done");
  return std::make_unique<LoggedWriteStream>(std::move(stream), "write " + Quoted(name), log_);
}

bool LoggingFileSystem::Rename(const std::string& from, const std::string& to) {
  return Logged("rename " + Quoted(from) + " to " + Quoted(to), Inner().Rename(from, to));
}

bool LoggingFileSystem::Delete(const std::string& name) {
  return Logged("delete " + Quoted(name), Inner().Delete(name));
}

bool LoggingFileSystem::Copy(const std::string& from, const std::string& to) {
  return Logged("copy " + Quoted(from) + " to " + Quoted(to), Inner().Copy(from, to));
}

bool LoggingFileSystem::Logged(const std::string& what, bool succeeded) {
  log_.Event(what + (succeeded ? ": done" : ": failed" + LoggedReason(Inner().LastFailure())));
  return succeeded;
}

}  // namespace quillmend::cli
