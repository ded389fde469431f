// The Win32 file system where Windows answers what the test machine never
// does (the Wine tests run with every right, and nothing else holds their
// files): a denial, a flush that fails, a file held by another program, each
// produced through the file system's seam over kernel32. And what a test
// can only see there: every new file flushed before it counts, and an
// ordinary file, not a temporary one.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/win32/file_api_win.h"
#include "platform/win32/windows_api.h"
#include "tests/support/links.h"
#include "tests/support/temp_dir.h"

namespace quillmend {
namespace {

using testing::FileIsThere;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

enum class Call { kAttributes, kCreate, kFlush, kMove, kDelete };

// kernel32 itself, apart from the faults a test seeds: the chosen call on the
// chosen name fails with the chosen error, the first `times` times (-1:
// always). It keeps what a test checks afterwards, and its time is its own:
// a pause passes at once.
class SeededApi : public win32::FileApi {
 public:
  void Seed(Call call, std::string name, DWORD error, int times = -1) { faults_.push_back({call, name, error, times}); }

  DWORD GetFileAttributesA(const char* name) override {
    if (Faulted(Call::kAttributes, name)) return INVALID_FILE_ATTRIBUTES;
    return FileApi::GetFileAttributesA(name);
  }
  HANDLE CreateFileA(const char* name, DWORD access, DWORD share, DWORD disposition, DWORD flags) override {
    if (Faulted(Call::kCreate, name)) return INVALID_HANDLE_VALUE;
    const HANDLE file = FileApi::CreateFileA(name, access, share, disposition, flags);
    if (file != INVALID_HANDLE_VALUE) {
      opened[file] = name;
      if (disposition == CREATE_NEW || disposition == CREATE_ALWAYS) createdWith[name] = flags;
    }
    return file;
  }
  BOOL FlushFileBuffers(HANDLE file) override {
    const std::string name = opened.count(file) ? opened[file] : "?";
    flushed.push_back(name);
    if (Faulted(Call::kFlush, name)) return FALSE;
    return FileApi::FlushFileBuffers(file);
  }
  BOOL MoveFileExA(const char* from, const char* to, DWORD flags) override {
    ++tries;
    if (Faulted(Call::kMove, from)) return FALSE;
    return FileApi::MoveFileExA(from, to, flags);
  }
  BOOL DeleteFileA(const char* name) override {
    ++tries;
    if (Faulted(Call::kDelete, name)) return FALSE;
    return FileApi::DeleteFileA(name);
  }
  DWORD GetTickCount() override { return now; }
  void Sleep(DWORD milliseconds) override {
    pauses.push_back(milliseconds);
    now += milliseconds;
  }

  std::map<HANDLE, std::string> opened;      // every handle opened, by the name it was opened by
  std::map<std::string, DWORD> createdWith;  // the flags and attributes of every file created
  std::vector<std::string> flushed;          // the name of each flush, in order
  int tries = 0;                             // renames and deletes
  DWORD now = 0;
  std::vector<DWORD> pauses;

 private:
  struct Fault {
    Call call;
    std::string name;
    DWORD error;
    int times;
  };
  bool Faulted(Call call, const std::string& name) {
    for (Fault& fault : faults_) {
      if (fault.call != call || fault.name != name || fault.times == 0) continue;
      if (fault.times > 0) --fault.times;
      ::SetLastError(fault.error);
      return true;
    }
    return false;
  }
  std::vector<Fault> faults_;
};

std::string SystemText(DWORD error) {
  char text[512] = "";
  ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text, sizeof text,
                   nullptr);
  std::string message = text;
  while (!message.empty() && (message.back() == '\r' || message.back() == '\n' || message.back() == ' '))
    message.pop_back();
  return message;
}

DWORD Sum(const std::vector<DWORD>& values) { return std::accumulate(values.begin(), values.end(), DWORD{0}); }

class FileSystemWinTest : public ::testing::Test {
 protected:
  TempDir dir_;
  SeededApi api_;
  std::unique_ptr<FileSystem> fs_ = win32::CreateFileSystem(api_);
};

TEST_F(FileSystemWinTest, OnlyNothingThereIsAbsent) {
  const std::string file = dir_.Join("\\Controls.dcu");
  WriteFileBytes(file, "library");
  struct Row {
    DWORD error;
    bool answers;  // false, as for no such name; else a failure
  };
  const Row rows[] = {
      {ERROR_FILE_NOT_FOUND, true},        {ERROR_PATH_NOT_FOUND, true}, {ERROR_ACCESS_DENIED, false},
      {ERROR_SHARING_VIOLATION, false},    {ERROR_NOT_READY, false},     {ERROR_BAD_NETPATH, false},
      {ERROR_FILENAME_EXCED_RANGE, false},
  };
  enum class Question { kFile, kFolder, kKind };
  for (const Row& row : rows) {
    for (const Question question : {Question::kFile, Question::kFolder, Question::kKind}) {
      const bool folder = question == Question::kFolder;
      SCOPED_TRACE("error " + std::to_string(row.error) + ", question " + std::to_string(static_cast<int>(question)));
      SeededApi api;
      api.Seed(Call::kAttributes, file, row.error);
      const auto fs = win32::CreateFileSystem(api);
      try {
        const bool there = question == Question::kKind ? fs->KindOf(file) != NameKind::kNothing
                           : folder                    ? fs->FolderExists(file)
                                                       : fs->Exists(file);
        EXPECT_TRUE(row.answers) << "answered " << there;
        EXPECT_FALSE(there);
      } catch (const Exception& error) {
        EXPECT_FALSE(row.answers) << error.what();
        const std::string what = folder ? "folder" : "file";
        EXPECT_EQ(error.what(), "Cannot access " + what + " \"" + file + "\". " + SystemText(row.error));
        EXPECT_EQ(error.Reason().code, row.error);
      }
    }
  }
}

TEST_F(FileSystemWinTest, AFlushThatFailsIsAFailureAndACopyThatCannotBeFlushedGoes) {
  const std::string source = dir_.Join("\\System.dcu"), target = dir_.Join("\\System.dcu.patch.tmp");
  WriteFileBytes(source, "release System.dcu");
  api_.Seed(Call::kFlush, target, ERROR_DISK_FULL);

  auto stream = fs_->CreateForWriting(target);
  EXPECT_EQ(stream->Write("content", 7), 7u);
  try {
    stream->Flush();
    ADD_FAILURE() << "the flush failed unnoticed";
  } catch (const Exception& error) {
    EXPECT_EQ(error.what(), "Cannot write file \"" + target + "\". " + SystemText(ERROR_DISK_FULL));
    EXPECT_EQ(error.Reason().code, static_cast<std::uint32_t>(ERROR_DISK_FULL));
  }
  stream.reset();
  ASSERT_TRUE(fs_->Delete(target));

  EXPECT_FALSE(fs_->Copy(source, target)) << "the copy counted unflushed";
  EXPECT_EQ(fs_->LastFailure().code, static_cast<std::uint32_t>(ERROR_DISK_FULL));
  EXPECT_FALSE(FileIsThere(target));
  EXPECT_EQ(ReadFileBytes(source), "release System.dcu");
}

TEST_F(FileSystemWinTest, EveryNewFileIsFlushedBeforeItCounts) {
  const std::string source = dir_.Join("\\System.dcu");
  const std::string written = dir_.Join("\\Controls.dcu.patch.tmp"), copied = dir_.Join("\\System.dcu.patch.tmp");
  WriteFileBytes(source, "release System.dcu");

  auto stream = fs_->CreateForWriting(written);
  stream->Write("patched", 7);
  EXPECT_EQ(api_.flushed, std::vector<std::string>{}) << "flushed before Flush";
  stream->Flush();
  EXPECT_EQ(api_.flushed, std::vector<std::string>{written});
  stream->Close();

  api_.flushed.clear();
  ASSERT_TRUE(fs_->Copy(source, copied));
  EXPECT_EQ(api_.flushed, std::vector<std::string>{copied});
}

TEST_F(FileSystemWinTest, NewFilesAreOrdinaryFiles) {
  const std::string source = dir_.Join("\\System.dcu");
  const std::string written = dir_.Join("\\Controls.dcu.patch.tmp"), copied = dir_.Join("\\System.dcu.patch.tmp");
  WriteFileBytes(source, "release System.dcu");
  const DWORD temporary = FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE;

  auto stream = fs_->CreateForWriting(written);
  stream->Write("patched", 7);
  stream->Flush();
  stream->Close();
  ASSERT_TRUE(fs_->Copy(source, copied));

  // Made as a temporary file, a new library would stay one under its final
  // name: kept in memory rather than written, or gone with its handle.
  ASSERT_EQ(api_.createdWith.count(written), 1u);
  EXPECT_EQ(api_.createdWith[written] & temporary, 0u);
  for (const std::string& name : {written, copied}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(FileIsThere(name));
    const DWORD attributes = ::GetFileAttributesA(name.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_TEMPORARY, 0u);
  }
}

TEST_F(FileSystemWinTest, ARenameOrDeleteUnderABriefHoldIsTriedAgain) {
  struct Row {
    const char* what;
    Call call;
    DWORD error;
    int times;  // -1: held for longer than the retry goes on
    bool done;
    int tries;
    DWORD paused;  // milliseconds
  };
  const Row rows[] = {
      {"rename, a sharing violation", Call::kMove, ERROR_SHARING_VIOLATION, 3, true, 4, 70},
      {"rename, a lock violation", Call::kMove, ERROR_LOCK_VIOLATION, 1, true, 2, 10},
      {"rename, access denied", Call::kMove, ERROR_ACCESS_DENIED, 2, true, 3, 30},
      {"rename, held on", Call::kMove, ERROR_SHARING_VIOLATION, -1, false, 14, 1000},
      {"rename, no such folder", Call::kMove, ERROR_PATH_NOT_FOUND, -1, false, 1, 0},
      {"rename, the name taken", Call::kMove, ERROR_ALREADY_EXISTS, -1, false, 1, 0},
      {"delete, a sharing violation", Call::kDelete, ERROR_SHARING_VIOLATION, 4, true, 5, 150},
      {"delete, held on", Call::kDelete, ERROR_SHARING_VIOLATION, -1, false, 14, 1000},
      {"delete, a disk that fails", Call::kDelete, ERROR_NOT_READY, -1, false, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string file = dir_.Join("\\vcl.lib"), moved = dir_.Join("\\vcl.lib.org");
    WriteFileBytes(file, "library");
    SeededApi api;
    api.Seed(row.call, file, row.error, row.times);
    const auto fs = win32::CreateFileSystem(api);

    const bool done = row.call == Call::kMove ? fs->Rename(file, moved) : fs->Delete(file);

    EXPECT_EQ(done, row.done);
    EXPECT_EQ(api.tries, row.tries);
    EXPECT_EQ(Sum(api.pauses), row.paused);
    if (!done) {
      EXPECT_EQ(fs->LastFailure().code, row.error) << "the message of the last try";
      EXPECT_EQ(fs->LastFailure().text, SystemText(row.error));
      EXPECT_EQ(ReadFileBytes(file), "library");
    }
    EXPECT_EQ(FileIsThere(file), !done);
    EXPECT_EQ(FileIsThere(moved), done && row.call == Call::kMove);
    ::DeleteFileA(file.c_str());
    ::DeleteFileA(moved.c_str());
  }
}

TEST_F(FileSystemWinTest, ARefusalNoWaitCuresIsNotWaitedFor) {
  // A read-only file: the delete clears the attribute itself (Wine, as
  // root, refuses the first delete with access denied).
  const std::string readOnly = dir_.Join("\\Controls.dcu.patch.tmp");
  WriteFileBytes(readOnly, "leftover");
  ASSERT_TRUE(::SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(fs_->Delete(readOnly));
  EXPECT_FALSE(FileIsThere(readOnly));
  EXPECT_EQ(api_.pauses, std::vector<DWORD>{});

  // A folder under the name.
  const std::string folder = dir_.Join("\\Controls.dcu.restorefile");
  testing::MakeFolder(folder);
  EXPECT_FALSE(fs_->Delete(folder));
  EXPECT_EQ(api_.pauses, std::vector<DWORD>{});

  // A read-only file with another name keeps its attribute, and this name.
  const std::string shared = dir_.Join("\\vcl.lib.delete_temporary.tmp"), other = dir_.Join("\\elsewhere.lib");
  WriteFileBytes(other, "someone else's");
  if (testing::MakeLink(testing::Link::kHard, other, shared)) {
    ASSERT_TRUE(::SetFileAttributesA(other.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(fs_->Delete(shared));
    EXPECT_TRUE(FileIsThere(shared));
    EXPECT_EQ(api_.pauses, std::vector<DWORD>{});
    ::SetFileAttributesA(other.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

}  // namespace
}  // namespace quillmend
