// A row's view of the file system: each name asked once, the names beside
// the target together, the row's own changes seen at once, and failures
// passed on unchanged.

#include "engine/row_file_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/exception.h"
#include "tests/support/temp_dir.h"

namespace quillmend {
namespace {

using testing::TempDir;
using testing::WriteFileBytes;

const std::vector<std::string> kBeside = {"", ".org", ".patch.tmp"};

// The real file system, counting the questions it is asked.
class CountingFileSystem : public FileSystem {
 public:
  bool Exists(const std::string& name) override { return Single().Exists(name); }
  bool FolderExists(const std::string& name) override { return Single().FolderExists(name); }
  NameKind KindOf(const std::string& name) override { return Single().KindOf(name); }
  std::vector<NameKind> KindsOf(const std::string& name, const std::vector<std::string>& suffixes) override {
    ++together;
    return NativeFileSystem().KindsOf(name, suffixes);
  }
  std::unique_ptr<ReadStream> OpenForReading(const std::string& name) override {
    return NativeFileSystem().OpenForReading(name);
  }
  std::unique_ptr<WriteStream> CreateForWriting(const std::string& name) override {
    return NativeFileSystem().CreateForWriting(name);
  }
  bool Rename(const std::string& from, const std::string& to) override { return NativeFileSystem().Rename(from, to); }
  bool Delete(const std::string& name) override { return NativeFileSystem().Delete(name); }
  bool Copy(const std::string& from, const std::string& to) override { return NativeFileSystem().Copy(from, to); }

  int single = 0, together = 0;

 private:
  FileSystem& Single() {
    ++single;
    return NativeFileSystem();
  }
};

TEST(RowFileSystemTest, EachNameIsAskedOnceAndTheNamesBesideTogether) {
  TempDir dir;
  const std::string target = dir.Join("\\Controls.dcu");
  WriteFileBytes(target, "patched");
  WriteFileBytes(dir.Join("\\Controls.dcu.org.x\\inside"), "a folder beside");
  CountingFileSystem counting;
  RowFileSystem row(counting, target, kBeside);

  EXPECT_TRUE(row.Exists(target));
  EXPECT_FALSE(row.FolderExists(target));
  EXPECT_FALSE(row.Exists(target + ".org"));
  EXPECT_EQ(row.KindOf(target + ".patch.tmp"), NameKind::kNothing);
  EXPECT_EQ(counting.together, 1);
  EXPECT_EQ(counting.single, 0);

  EXPECT_TRUE(row.FolderExists(target + ".org.x")) << "a name not beside the target, asked alone";
  EXPECT_FALSE(row.Exists(target + ".org.x"));
  EXPECT_EQ(counting.single, 1);
  EXPECT_EQ(counting.together, 1);
}

TEST(RowFileSystemTest, WithoutNamesBesideEachNameIsAskedOnceOnItsOwn) {
  TempDir dir;
  const std::string target = dir.Join("\\Controls.dcu");
  WriteFileBytes(target, "patched");
  CountingFileSystem counting;
  RowFileSystem row(counting);
  for (int again = 0; again < 2; ++again) {
    EXPECT_TRUE(row.Exists(target));
    EXPECT_FALSE(row.FolderExists(target));
    EXPECT_EQ(row.KindOf(target + ".org"), NameKind::kNothing);
    EXPECT_FALSE(row.Exists(target + ".org"));
  }
  EXPECT_EQ(counting.single, 2);
  EXPECT_EQ(counting.together, 0);
}

// Each change the row makes is seen at once, as a fresh look-up would see it;
// one that fails leaves the names to be asked again.
TEST(RowFileSystemTest, TheRowsOwnChangesAreSeenAtOnce) {
  TempDir dir;
  const std::string target = dir.Join("\\vcl.lib");
  WriteFileBytes(target, "original");
  CountingFileSystem counting;
  RowFileSystem row(counting, target, kBeside);
  ASSERT_FALSE(row.Exists(target + ".patch.tmp"));

  {
    const std::unique_ptr<WriteStream> stream = row.CreateForWriting(target + ".patch.tmp");
    stream->Close();
  }
  EXPECT_TRUE(row.Exists(target + ".patch.tmp"));
  ASSERT_TRUE(row.Rename(target, target + ".org"));
  EXPECT_FALSE(row.Exists(target));
  EXPECT_TRUE(row.Exists(target + ".org"));
  ASSERT_TRUE(row.Rename(target + ".patch.tmp", target));
  EXPECT_TRUE(row.Exists(target));
  EXPECT_FALSE(row.Exists(target + ".patch.tmp"));
  ASSERT_TRUE(row.Copy(target, target + ".patch.tmp"));
  EXPECT_TRUE(row.Exists(target + ".patch.tmp"));
  ASSERT_TRUE(row.Delete(target + ".patch.tmp"));
  EXPECT_FALSE(row.Exists(target + ".patch.tmp"));
  EXPECT_EQ(counting.single, 0) << "every answer from the row's own changes";

  EXPECT_FALSE(row.Rename(target, target + ".org")) << "the backup is there: never replaced";
  EXPECT_TRUE(row.Exists(target));
  EXPECT_TRUE(row.Exists(target + ".org"));
  EXPECT_EQ(counting.single, 2) << "both names asked again after the failed rename";
  EXPECT_FALSE(row.Delete(target + ".patch.tmp"));
  EXPECT_FALSE(row.Exists(target + ".patch.tmp"));
  EXPECT_EQ(counting.single, 3);
}

// A name that cannot be looked at fails as the file system's own question
// fails, naming the name asked for; nothing is kept of it.
TEST(RowFileSystemTest, ALookUpThatFailsNamesTheNameAsked) {
  TempDir dir;
  const std::string target = dir.Join("\\" + std::string(300, 'x') + "\\Controls.dcu");
  CountingFileSystem counting;
  RowFileSystem row(counting, target, kBeside);
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      row.Exists(target + ".org");
      ADD_FAILURE() << "answered";
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find(target + ".org"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(counting.together, 1);
  EXPECT_EQ(counting.single, 2);
}

}  // namespace
}  // namespace quillmend
