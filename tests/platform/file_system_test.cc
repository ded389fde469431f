// The guarantees of the platform's file system that the engine and the fixes
// rest on, checked against what is really on the disk.

#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "tests/support/links.h"
#include "tests/support/temp_dir.h"

#ifdef _WIN32
#include "platform/win32/names_listing_win.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/windows_api.h"
#include "tests/support/this_program.h"
#else
#include "platform/posix/file_system_posix.h"
#include "platform/posix/windows_names.h"
#endif

namespace quillmend {
namespace {

using testing::FileIsThere;
using testing::Link;
using testing::Listed;
using testing::LocalPath;
using testing::MakeLink;
using testing::ReadFileBytes;
using testing::RemoveLink;
using testing::TempDir;
using testing::WriteFileBytes;

struct File {
  const char* name;  // relative to the test's folder, Windows form
  std::string content;
};

// Each named file's content, "<none>" for a missing one.
std::vector<std::string> Contents(const TempDir& dir, const std::vector<File>& files) {
  std::vector<std::string> contents;
  for (const File& f : files) {
    bool exists = false;
    const std::string content = ReadFileBytes(dir.Join(f.name), &exists);
    contents.push_back(exists ? content : "<none>");
  }
  return contents;
}

std::vector<std::string> Expected(const std::vector<File>& files) {
  std::vector<std::string> contents;
  for (const File& f : files) contents.push_back(f.content);
  return contents;
}

struct TwoNameCase {
  const char* name;
  std::vector<File> before;  // files laid down first; content "<none>" lays nothing
  const char* from;
  const char* to;
  bool result;
  std::vector<File> after;  // "<none>": the file must not exist
};

// A failure's message names the file and ends with the system's text as one
// line: a message box shows it whole, with no blank line after it.
void ExpectMessageNaming(const Exception& e, const std::string& name) {
  const std::string message = e.what();
  EXPECT_NE(message.find("\"" + name + "\""), std::string::npos) << message;
  EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << "a line break in: " << message;
  EXPECT_TRUE(!message.empty() && message.back() != ' ') << "ends in a space: " << message;
}

void Lay(const TempDir& dir, const std::vector<File>& files) {
  for (const File& f : files)
    if (f.content != "<none>") WriteFileBytes(dir.Join(f.name), f.content);
}

// Each case in a folder of its own: lay its files, run the operation, compare.
template <std::size_t N>
void RunTwoNameCases(const TwoNameCase (&cases)[N],
                     bool (FileSystem::*operation)(const std::string&, const std::string&), FileSystem& fs) {
  for (const TwoNameCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Lay(dir, c.before);
    EXPECT_EQ((fs.*operation)(dir.Join(c.from), dir.Join(c.to)), c.result);
    EXPECT_EQ(Contents(dir, c.after), Expected(c.after));
  }
}

#ifndef _WIN32
// What renameat2 answers on file systems without the no-replace flag (NFS,
// older kernels), and a stand-in that answers so.
const int kNoReplaceRefusals[] = {EINVAL, ENOSYS, ENOTSUP};
int renameat2Error = EINVAL;
int RefusingRenameat2(int, const char*, int, const char*, unsigned int) {
  errno = renameat2Error;
  return -1;
}
#endif

TEST(FileSystemTest, RenameNeverReplaces) {
  const TwoNameCase cases[] = {
      // clang-format off
      {"to a free name", {{"\\a.dcu", "A"}}, "\\a.dcu", "\\b.dcu", true, {{"\\a.dcu", "<none>"}, {"\\b.dcu", "A"}}},
      {"onto an existing file", {{"\\a.dcu", "A"}, {"\\b.dcu", "B"}}, "\\a.dcu", "\\b.dcu", false,
       {{"\\a.dcu", "A"}, {"\\b.dcu", "B"}}},
      {"onto an existing file spelt in other letter case", {{"\\a.dcu", "A"}, {"\\b.dcu", "B"}}, "\\a.dcu", "\\B.DCU",
       false, {{"\\a.dcu", "A"}, {"\\b.dcu", "B"}}},
      {"a missing source", {{"\\b.dcu", "B"}}, "\\a.dcu", "\\c.dcu", false,
       {{"\\a.dcu", "<none>"}, {"\\b.dcu", "B"}, {"\\c.dcu", "<none>"}}},
      {"a missing source onto an existing file", {{"\\b.dcu", "B"}}, "\\a.dcu", "\\b.dcu", false,
       {{"\\a.dcu", "<none>"}, {"\\b.dcu", "B"}}},
      // clang-format on
  };
  RunTwoNameCases(cases, &FileSystem::Rename, NativeFileSystem());
#ifndef _WIN32
  // Where the file system refuses the no-replace flag, the rename that stands in never replaces either.
  for (const int refusal : kNoReplaceRefusals) {
    SCOPED_TRACE(std::string("no-replace refused: ") + std::strerror(refusal));
    renameat2Error = refusal;
    RunTwoNameCases(cases, &FileSystem::Rename, *posix::CreateFileSystem(RefusingRenameat2));
  }
#endif
}

// The copy is always a new file: whatever lies under the name stays as it was.
TEST(FileSystemTest, CopyGivesTheWholeContentAndNeverReplaces) {
  std::string large(3 << 20, '\0');  // several buffers' worth
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 4096);
  const TwoNameCase cases[] = {
      // clang-format off
      {"to a new name", {{"\\a.dcu", "AAAA"}}, "\\a.dcu", "\\b.dcu", true, {{"\\a.dcu", "AAAA"}, {"\\b.dcu", "AAAA"}}},
      {"over a longer file", {{"\\a.dcu", "AA"}, {"\\b.dcu", "BBBBBBBB"}}, "\\a.dcu", "\\b.dcu", false,
       {{"\\a.dcu", "AA"}, {"\\b.dcu", "BBBBBBBB"}}},
      {"over an empty file", {{"\\a.dcu", "AA"}, {"\\b.dcu", ""}}, "\\a.dcu", "\\b.dcu", false,
       {{"\\a.dcu", "AA"}, {"\\b.dcu", ""}}},
      {"an empty file", {{"\\a.dcu", ""}}, "\\a.dcu", "\\b.dcu", true, {{"\\a.dcu", ""}, {"\\b.dcu", ""}}},
      {"a large file", {{"\\a.dcu", large}}, "\\a.dcu", "\\b.dcu", true, {{"\\a.dcu", large}, {"\\b.dcu", large}}},
      {"a missing source", {{"\\b.dcu", "B"}}, "\\a.dcu", "\\b.dcu", false,
       {{"\\a.dcu", "<none>"}, {"\\b.dcu", "B"}}},
      {"a missing source, no destination", {}, "\\a.dcu", "\\b.dcu", false,
       {{"\\a.dcu", "<none>"}, {"\\b.dcu", "<none>"}}},
      {"onto itself", {{"\\a.dcu", "AAAA"}}, "\\a.dcu", "\\a.dcu", false, {{"\\a.dcu", "AAAA"}}},
      // clang-format on
  };
  RunTwoNameCases(cases, &FileSystem::Copy, NativeFileSystem());
}

TEST(FileSystemTest, ExistsOnlyForFiles) {
  TempDir dir;
  WriteFileBytes(dir.Join("\\lib\\a.dcu"), "A");
  EXPECT_TRUE(NativeFileSystem().Exists(dir.Join("\\lib\\a.dcu")));
  EXPECT_FALSE(NativeFileSystem().Exists(dir.Join("\\lib")));
  EXPECT_FALSE(NativeFileSystem().Exists(dir.Join("\\lib\\b.dcu")));
  EXPECT_FALSE(NativeFileSystem().Exists(dir.Join("\\none\\a.dcu")));
}

TEST(FileSystemTest, FolderExistsOnlyForFolders) {
  TempDir dir;
  WriteFileBytes(dir.Join("\\lib\\a.dcu"), "A");
  EXPECT_TRUE(NativeFileSystem().FolderExists(dir.Join("\\lib")));
  EXPECT_TRUE(NativeFileSystem().FolderExists(dir.Join("\\LIB")));
  EXPECT_FALSE(NativeFileSystem().FolderExists(dir.Join("\\lib\\a.dcu")));
  EXPECT_FALSE(NativeFileSystem().FolderExists(dir.Join("\\none")));
  EXPECT_FALSE(NativeFileSystem().FolderExists(dir.Join("\\none\\lib")));
  EXPECT_FALSE(NativeFileSystem().FolderExists(dir.Join("\\lib\\a.dcu\\b"))) << "below a file";
  EXPECT_FALSE(NativeFileSystem().Exists(dir.Join("\\lib\\a.dcu\\b.dcu"))) << "below a file";
}

// One question answers both existence tests, and one call the names beside a
// file, whichever way the platform finds them (a listing on Windows): letter
// case aside, a folder as a folder, a name that merely begins alike as nothing.
TEST(FileSystemTest, KindsOfTheNamesBesideAFile) {
  TempDir dir;
  WriteFileBytes(dir.Join("\\lib\\Controls.dcu"), "A");
  WriteFileBytes(dir.Join("\\lib\\Controls.dcu.ORG"), "B");
  WriteFileBytes(dir.Join("\\lib\\Controls.dcu.restorefile.bak"), "C");
  WriteFileBytes(dir.Join("\\lib\\XControls.dcu.patch.tmp"), "D");
  WriteFileBytes(dir.Join("\\lib\\Controls.dcu.patch.tmp\\inside"), "E");
  const std::vector<std::string> suffixes = {"", ".org", ".patch.tmp", ".restorefile", ".delete_temporary.tmp"};
  using K = NameKind;
  struct Case {
    const char* name;
    std::string file;
    std::vector<NameKind> kinds;
  } const cases[] = {
      {"a file among its neighbours",
       dir.Join("\\LIB\\controls.DCU"),
       {K::kFile, K::kFile, K::kFolder, K::kNothing, K::kNothing}},
      {"nothing of that name, a neighbour's only",
       dir.Join("\\lib\\Controls.dc"),
       {K::kNothing, K::kNothing, K::kNothing, K::kNothing, K::kNothing}},
      {"no such folder",
       dir.Join("\\none\\Controls.dcu"),
       {K::kNothing, K::kNothing, K::kNothing, K::kNothing, K::kNothing}},
      {"the folder itself", dir.Join("\\lib"), {K::kFolder, K::kNothing, K::kNothing, K::kNothing, K::kNothing}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NativeFileSystem().KindsOf(c.file, suffixes), c.kinds);
#ifdef _WIN32
    EXPECT_EQ(win32::KindsByListing(c.file, suffixes), c.kinds) << "answered by one listing";
#endif
    for (std::size_t i = 0; i < suffixes.size(); ++i) {
      const std::string name = c.file + suffixes[i];
      EXPECT_EQ(NativeFileSystem().KindOf(name), c.kinds[i]) << name;
      EXPECT_EQ(NativeFileSystem().Exists(name), c.kinds[i] == K::kFile) << name;
      EXPECT_EQ(NativeFileSystem().FolderExists(name), c.kinds[i] == K::kFolder) << name;
    }
  }
}

// Only the system's "nothing of that name" makes an existence test false. A
// name that cannot be looked at is a failure naming it: counted as absent, it
// would be skipped as if there were nothing to patch.
TEST(FileSystemTest, ANameThatCannotBeLookedAtIsAFailure) {
  TempDir dir;
  std::vector<std::pair<const char*, std::string>> cases = {
      {"a name too long", dir.Join("\\" + std::string(300, 'x') + "\\Controls.dcu")},
  };
#ifndef _WIN32
  std::filesystem::create_symlink("loop", LocalPath(dir.Join("\\loop")));
  cases.emplace_back("a loop of symbolic links", dir.Join("\\loop\\Controls.dcu"));
#endif
  for (const auto& [what, name] : cases) {
    for (const bool folder : {false, true}) {
      SCOPED_TRACE(std::string(what) + (folder ? ", as a folder" : ", as a file"));
      try {
        const bool there = folder ? NativeFileSystem().FolderExists(name) : NativeFileSystem().Exists(name);
        ADD_FAILURE() << "answered " << there;
      } catch (const Exception& e) {
        ExpectMessageNaming(e, name);
      }
    }
    for (const bool beside : {false, true}) {
      SCOPED_TRACE(std::string(what) + (beside ? ", with the names beside it" : ", its kind"));
      try {
        if (beside) {
          NativeFileSystem().KindsOf(name, {"", ".org"});
        } else {
          NativeFileSystem().KindOf(name);
        }
        ADD_FAILURE() << "answered";
      } catch (const Exception& e) {
        ExpectMessageNaming(e, name);
      }
    }
  }
}

TEST(FileSystemTest, StreamFailuresNameTheFile) {
  TempDir dir;
  const std::string missing = dir.Join("\\missing.dcu");
  const std::string inMissingFolder = dir.Join("\\no folder\\new.dcu");
  for (const auto& [what, name, open] : {
           std::tuple<const char*, std::string, bool>{"open a missing file", missing, true},
           std::tuple<const char*, std::string, bool>{"create in a missing folder", inMissingFolder, false},
       }) {
    SCOPED_TRACE(what);
    try {
      if (open) {
        NativeFileSystem().OpenForReading(name);
      } else {
        NativeFileSystem().CreateForWriting(name);
      }
      ADD_FAILURE() << "no failure";
    } catch (const Exception& e) {
      ExpectMessageNaming(e, name);
    }
    EXPECT_FALSE(FileIsThere(name));
  }
}

#ifdef _WIN32
// Rename, Delete and Copy answer false; the system's code and text for the
// failing call stay for the caller's message, and a stream failure carries
// them too.
TEST(FileSystemTest, AFailureKeepsTheSystemsReason) {
  TempDir dir;
  const std::string a = dir.Join("\\a.dcu"), b = dir.Join("\\b.dcu"), missing = dir.Join("\\missing.dcu");
  testing::WriteFileBytes(a, "A");
  testing::WriteFileBytes(b, "B");
  FileSystem& fs = NativeFileSystem();
  struct Row {
    const char* what;
    std::function<bool()> call;
    DWORD code;
  };
  const Row rows[] = {
      {"rename onto a file", [&] { return fs.Rename(a, b); }, ERROR_ALREADY_EXISTS},
      {"delete a missing file", [&] { return fs.Delete(missing); }, ERROR_FILE_NOT_FOUND},
      {"copy onto a file", [&] { return fs.Copy(a, b); }, ERROR_FILE_EXISTS},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_FALSE(row.call());
    EXPECT_EQ(fs.LastFailure().code, row.code);
    EXPECT_FALSE(fs.LastFailure().text.empty());
  }
  try {
    fs.OpenForReading(missing);
    ADD_FAILURE() << "no failure";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Reason().code, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_NE(std::string(e.what()).find(e.Reason().text), std::string::npos) << e.what();
  }
}
#endif

// A file is only ever created new: an existing one of the name is a failure
// naming it, and stays as it was.
TEST(FileSystemTest, CreateMakesOnlyNewFilesAndStreamsMoveEveryByte) {
  TempDir dir;
  const std::string name = dir.Join("\\x.dcu");
  WriteFileBytes(name, std::string(1000, 'x'));
  try {
    NativeFileSystem().CreateForWriting(name);
    ADD_FAILURE() << "created over an existing file";
  } catch (const Exception& e) {
    ExpectMessageNaming(e, name);
  }
  EXPECT_EQ(ReadFileBytes(name), std::string(1000, 'x'));
  ASSERT_TRUE(std::filesystem::remove(LocalPath(name)));

  std::string content;
  for (int i = 0; i < 512; ++i) content += static_cast<char>(i);
  {
    const auto stream = NativeFileSystem().CreateForWriting(name);
    EXPECT_EQ(stream->Write(content.data(), content.size()), content.size());
    stream->Flush();
    stream->Close();
  }
  EXPECT_EQ(ReadFileBytes(name), content);
  const auto reading = NativeFileSystem().OpenForReading(name);
  EXPECT_EQ(reading->Size(), 512);
  std::string back(600, '?');
  EXPECT_EQ(reading->Read(&back[0], back.size()), 512u);
  EXPECT_EQ(back.substr(0, 512), content);
  EXPECT_EQ(reading->Read(&back[0], back.size()), 0u);
}

// Leftovers under the tool's transient names may be marked read-only (copied
// from read-only library files); deleting them must not stop at that.
TEST(FileSystemTest, DeleteRemovesAReadOnlyFile) {
  TempDir dir;
  const std::string name = dir.Join("\\vcl.lib.restorefile");
  WriteFileBytes(name, "patched copy");
  std::filesystem::permissions(LocalPath(name), std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::group_read |
                                                    std::filesystem::perms::others_read);
#ifdef _WIN32
  ASSERT_NE(::GetFileAttributesA(name.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
#endif
  EXPECT_TRUE(NativeFileSystem().Delete(name));
  EXPECT_FALSE(FileIsThere(name));
  EXPECT_FALSE(NativeFileSystem().Delete(name)) << "nothing left to delete";
}

// Sizes from 2 GiB up must come through whole, so that such files are refused
// rather than taken for small ones. The files are sparse.
TEST(FileSystemTest, SizesFromTwoGiBUp) {
  for (const std::uintmax_t size : {std::uintmax_t{1} << 31, (std::uintmax_t{1} << 32) + 5}) {
    SCOPED_TRACE(std::to_string(size));
    TempDir dir;
    const std::string name = dir.Join("\\large.lib");
    WriteFileBytes(name, "");
    std::filesystem::resize_file(LocalPath(name), size);
    EXPECT_EQ(NativeFileSystem().OpenForReading(name)->Size(), static_cast<std::int64_t>(size));
  }
}

// A hard link or a symbolic link left under a new file's name (by anyone,
// before an elevated run) is never written through: the file it leads to
// keeps its content, or stays missing, and the link stays as it was.
TEST(FileSystemTest, NothingIsWrittenThroughALinkUnderANewName) {
  const struct Case {
    const char* name;
    Link kind;
    bool victimThere;
  } cases[] = {
      {"hard link", Link::kHard, true},
      {"symbolic link", Link::kSymbolic, true},
      {"symbolic link to a missing file", Link::kSymbolic, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string victim = dir.Join("\\victim.txt");
    const std::string source = dir.Join("\\System.dcu");
    const std::string link = dir.Join("\\Debug.dcu.patch.tmp");
    WriteFileBytes(victim, "someone else's file");
    WriteFileBytes(source, "release unit");
    ASSERT_TRUE(MakeLink(c.kind, victim, link));
    ASSERT_TRUE(Listed(link));
    if (!c.victimThere) {
      ASSERT_TRUE(std::filesystem::remove(LocalPath(victim)));
    }

    EXPECT_THROW(NativeFileSystem().CreateForWriting(link), Exception);
    EXPECT_FALSE(NativeFileSystem().Copy(source, link));

    bool victimThere = false;
    const std::string content = ReadFileBytes(victim, &victimThere);
    EXPECT_EQ(victimThere, c.victimThere) << "written through to a file that was missing: " << content;
    if (c.victimThere) {
      EXPECT_EQ(content, "someone else's file");
    } else {
      WriteFileBytes(victim, "back");  // under Wine, a link is seen only while its target is
    }
    EXPECT_TRUE(Listed(link)) << "the link is gone";
#ifndef _WIN32
    EXPECT_EQ(std::filesystem::is_symlink(std::filesystem::symlink_status(LocalPath(link))), c.kind == Link::kSymbolic);
#endif
    EXPECT_TRUE(RemoveLink(c.kind, link));  // the temporary folder's removal would follow a Unix link under Wine
  }
}

#ifdef _WIN32

// The tool reads files that the IDE may hold open for writing, and must not
// keep the IDE from writing them while it reads.
TEST(FileSystemTest, ReadingDeniesNoWriter) {
  TempDir dir;
  const std::string name = dir.Join("\\Controls.dcu");
  WriteFileBytes(name, "content");
  const auto reading = NativeFileSystem().OpenForReading(name);
  const HANDLE writer = ::CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(writer, INVALID_HANDLE_VALUE) << "error " << ::GetLastError();
  if (writer != INVALID_HANDLE_VALUE) ::CloseHandle(writer);
}

// The read-only attribute belongs to the file, not to one of its names: a
// read-only file that another name leads to as well (someone else's file,
// linked under a transient name) keeps it, and the name is not deleted.
TEST(FileSystemTest, DeleteLeavesTheAttributeOfAFileWithOtherNames) {
  TempDir dir;
  const std::string other = dir.Join("\\someone else's.dll");
  const std::string link = dir.Join("\\vcl.lib.restorefile");
  WriteFileBytes(other, "someone else's file");
  ASSERT_TRUE(::CreateHardLinkA(link.c_str(), other.c_str(), nullptr)) << ::GetLastError();
  ASSERT_TRUE(::SetFileAttributesA(other.c_str(), FILE_ATTRIBUTE_READONLY));

  EXPECT_FALSE(NativeFileSystem().Delete(link));

  EXPECT_NE(::GetFileAttributesA(other.c_str()) & FILE_ATTRIBUTE_READONLY, 0u) << "the attribute was cleared";
  EXPECT_EQ(ReadFileBytes(other), "someone else's file");
  ::SetFileAttributesA(other.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A read-only file that cannot be deleted all the same (another program has
// it open without letting it go) stays read-only: its attribute is put back.
TEST(FileSystemTest, DeleteThatFailsLeavesAReadOnlyFileReadOnly) {
  TempDir dir;
  const std::string name = dir.Join("\\System.dcu.delete_temporary.tmp");
  WriteFileBytes(name, "held open");
  ASSERT_TRUE(::SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_READONLY));
  {
    const win32::ScopedKernelHandle holder(::CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder) << ::GetLastError();

    EXPECT_FALSE(NativeFileSystem().Delete(name));

    EXPECT_EQ(::GetFileAttributesA(name.c_str()) & FILE_ATTRIBUTE_READONLY, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))
        << "the attribute was cleared";
  }
  EXPECT_EQ(ReadFileBytes(name), "held open");
  EXPECT_TRUE(NativeFileSystem().Delete(name)) << "once the other program has let it go";
}

// A read-only release unit still gives a copy that is flushed, and that a
// later copy or deletion is not stopped by.
TEST(FileSystemTest, CopyOfAReadOnlyFile) {
  TempDir dir;
  const std::string from = dir.Join("\\System.dcu");
  const std::string to = dir.Join("\\System.dcu.patch.tmp");
  WriteFileBytes(from, "release unit");
  ASSERT_TRUE(::SetFileAttributesA(from.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(NativeFileSystem().Copy(from, to));
  EXPECT_EQ(ReadFileBytes(to), "release unit");
  EXPECT_EQ(::GetFileAttributesA(to.c_str()) & FILE_ATTRIBUTE_READONLY, 0u) << "the copy is read-only";
  EXPECT_FALSE(NativeFileSystem().Copy(from, to)) << "replaced the first copy";
  EXPECT_EQ(ReadFileBytes(to), "release unit");
  EXPECT_TRUE(NativeFileSystem().Delete(to));
  ::SetFileAttributesA(from.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A copy that fails part way leaves nothing under the new name, also when it
// took the read-only attribute of its source, and one that finds a file there
// leaves that file alone. Run under a file size limit (see
// tests/platform/CMakeLists.txt), where copying this test program, or the
// read-only copy of it made beside it before the limit, stops part way as on
// a full disk; skipped otherwise.
TEST(FileSizeLimitTest, ACopyThatFailsPartWayLeavesNothing) {
  const char* const limit = std::getenv("QUILLMEND_TEST_FILE_SIZE_LIMIT");
  if (limit == nullptr) GTEST_SKIP() << "runs under a file size limit only";
  const std::string self = testing::ThisProgram();
  ASSERT_FALSE(self.empty());
  ASSERT_GT(ReadFileBytes(self).size(), std::stoul(limit));
  const char* const readOnlyCopy = std::getenv("QUILLMEND_TEST_READ_ONLY_COPY");
  ASSERT_NE(readOnlyCopy, nullptr);
  const struct Case {
    const char* name;
    bool leftover, readOnly;
  } cases[] = {
      {"to a new name", false, false},
      {"over a leftover copy", true, false},
      {"from a read-only file", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string from = c.readOnly ? testing::BesideThisProgram(readOnlyCopy) : self;
    const std::string to = dir.Join("\\System.dcu.patch.tmp");
    if (c.leftover) WriteFileBytes(to, "left over");
    ASSERT_EQ((::GetFileAttributesA(from.c_str()) & FILE_ATTRIBUTE_READONLY) != 0, c.readOnly) << from;

    EXPECT_FALSE(NativeFileSystem().Copy(from, to));

    bool there = false;
    const std::string content = ReadFileBytes(to, &there);
    if (c.leftover) {
      EXPECT_EQ(content, "left over");
    } else {
      EXPECT_FALSE(there) << content.size() << " bytes are left";
    }
    ::SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_NORMAL);  // for the folder's removal
  }
}

#else

// Windows names reach files whatever their letter case; new names keep theirs.
TEST(WindowsNamesTest, LetterCaseIsNotSignificant) {
  struct Case {
    const char* name;
    std::vector<const char*> files;  // laid down relative to the folder, local form
    const char* asked;               // Windows form, relative to the folder
    const char* reached;             // local form, relative to the folder
  } const cases[] = {
      {"exact", {"lib/Controls.dcu"}, "\\lib\\Controls.dcu", "lib/Controls.dcu"},
      {"folder in other case", {"lib/Controls.dcu"}, "\\Lib\\Controls.dcu", "lib/Controls.dcu"},
      {"every part in other case", {"lib/Controls.dcu"}, "\\LIB\\controls.DCU", "lib/Controls.dcu"},
      {"Debug and debug", {"lib/debug/vcl.lib"}, "\\Lib\\Debug\\vcl.lib", "lib/debug/vcl.lib"},
      {"a new file keeps its name", {"lib/Controls.dcu"}, "\\Lib\\Controls.dcu.ORG", "lib/Controls.dcu.ORG"},
      {"a missing folder keeps its name", {"lib/Controls.dcu"}, "\\Lib\\New\\A.dcu", "lib/New/A.dcu"},
      {"slashes separate too", {"lib/Controls.dcu"}, "/LIB/Controls.dcu", "lib/Controls.dcu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const char* file : c.files) WriteFileBytes(dir.Path() + "/" + file, file);
    EXPECT_EQ(LocalName(dir.Join(c.asked)), dir.Path() + "/" + c.reached);
  }
}

// Windows cannot hold "lib" and "Lib" in one folder. Each spelling reaching a
// file of its own would let a test pass on a layout that the tool never meets
// there, so every spelling fails alike, naming both entries.
TEST(WindowsNamesTest, TwoEntriesDifferingOnlyInCaseAreAmbiguous) {
  struct Case {
    const char* name;
    std::vector<const char*> files;  // local form, relative to the folder
    const char* asked;               // Windows form
    const char* first;               // the two entries named, in byte order
    const char* second;
  } const cases[] = {
      {"a folder, asked as one of them", {"Lib/x.dcu", "lib/x.dcu"}, "\\lib\\x.dcu", "Lib", "lib"},
      {"a folder, asked as the other", {"Lib/x.dcu", "lib/x.dcu"}, "\\Lib\\x.dcu", "Lib", "lib"},
      {"a folder, asked as neither", {"Lib/x.dcu", "lib/x.dcu"}, "\\LIB\\y.dcu", "Lib", "lib"},
      {"a file",
       {"lib/Controls.dcu", "lib/controls.dcu"},
       "\\lib\\Controls.dcu",
       "lib/Controls.dcu",
       "lib/controls.dcu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const char* file : c.files) WriteFileBytes(dir.Path() + "/" + file, file);
    const std::string asked = dir.Join(c.asked);
    try {
      NativeFileSystem().Exists(asked);
      ADD_FAILURE() << "reached " << LocalName(asked);
    } catch (const Exception& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("\"" + asked + "\""), std::string::npos) << message;
      EXPECT_NE(message.find("\"" + dir.Path() + "/" + c.first + "\""), std::string::npos) << message;
      EXPECT_NE(message.find("\"" + dir.Path() + "/" + c.second + "\""), std::string::npos) << message;
    }
  }
}

TEST(WindowsNamesTest, FileOperationsGoThroughTheMapping) {
  TempDir dir;
  WriteFileBytes(dir.Path() + "/lib/debug/Controls.dcu", "debug unit");
  FileSystem& fs = NativeFileSystem();
  const std::string other = dir.Join("\\Lib\\Debug\\controls.dcu");
  EXPECT_TRUE(fs.Exists(other));
  std::string content(20, '\0');
  content.resize(fs.OpenForReading(other)->Read(&content[0], content.size()));
  EXPECT_EQ(content, "debug unit");

  EXPECT_TRUE(fs.Copy(other, dir.Join("\\LIB\\DEBUG\\Controls.dcu.org")));
  EXPECT_EQ(ReadFileBytes(dir.Path() + "/lib/debug/Controls.dcu.org"), "debug unit");
  EXPECT_FALSE(fs.Rename(dir.Join("\\lib\\debug\\Controls.dcu.org"), other)) << "replaced the file of other case";
  EXPECT_TRUE(fs.Delete(dir.Join("\\LIB\\Debug\\CONTROLS.DCU.ORG")));
  EXPECT_FALSE(FileIsThere(dir.Path() + "/lib/debug/Controls.dcu.org"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/Lib")) << "a second folder was made";
}

#endif

}  // namespace
}  // namespace quillmend
