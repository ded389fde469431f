// ReplaceFile on real files: its effect with and without a backup, and its
// three rename failures with what each leaves behind.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/patch_engine.h"
#include "platform/exception.h"
#include "tests/support/fault_injecting_file_system.h"
#include "tests/support/folder_content.h"
#include "tests/support/temp_dir.h"

namespace quillmend {
namespace {

using testing::FolderContent;
using testing::kFolderEntry;
using testing::LayFolder;
using testing::ReadFolder;
using testing::TempDir;

const char kRename[] = "Cannot rename file \"%s\" to \"%s\"";

TEST(ReplaceFileTest, EffectOfASuccessfulCall) {
  struct Case {
    const char* name;
    FolderContent before;
    FolderContent after;
  } const cases[] = {
      {"no backup: the target becomes the backup",
       {{"Controls.dcu", "target"}, {"Controls.dcu.patch.tmp", "new"}},
       {{"Controls.dcu", "new"}, {"Controls.dcu.org", "target"}}},
      {"a backup: it stays, the target is discarded",
       {{"Controls.dcu", "target"}, {"Controls.dcu.patch.tmp", "new"}, {"Controls.dcu.org", "first backup"}},
       {{"Controls.dcu", "new"}, {"Controls.dcu.org", "first backup"}}},
      {"a backup and a scratch file left over: the scratch file goes",
       {{"Controls.dcu", "target"},
        {"Controls.dcu.patch.tmp", "new"},
        {"Controls.dcu.org", "first backup"},
        {"Controls.dcu.delete_temporary.tmp", "left over"}},
       {{"Controls.dcu", "new"}, {"Controls.dcu.org", "first backup"}}},
      {"empty files move like any other",
       {{"Controls.dcu", ""}, {"Controls.dcu.patch.tmp", ""}},
       {{"Controls.dcu", ""}, {"Controls.dcu.org", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    LayFolder(dir.Path(), c.before);
    const std::string target = dir.Join("\\Controls.dcu");
    ReplaceFile(target + ".patch.tmp", target, target + ".org", NativeFileSystem());
    EXPECT_EQ(ReadFolder(dir.Path()), c.after);
  }
}

// Each failing rename names the file to be moved in full and only the file
// name of where it was to go; whatever moved is back where it was.
TEST(ReplaceFileTest, RenameFailures) {
  struct Case {
    const char* name;
    FolderContent before;
    const char* from;    // the name to be moved, relative to the folder
    const char* toName;  // the file-name part in the message
    FolderContent after;
  } const cases[] = {
      {"no target, no backup",
       {{"Controls.dcu.patch.tmp", "new"}},
       "\\Controls.dcu",
       "Controls.dcu.org",
       {{"Controls.dcu.patch.tmp", "new"}}},
      {"no target, a backup",
       {{"Controls.dcu.patch.tmp", "new"}, {"Controls.dcu.org", "first backup"}},
       "\\Controls.dcu",
       "Controls.dcu.delete_temporary.tmp",
       {{"Controls.dcu.patch.tmp", "new"}, {"Controls.dcu.org", "first backup"}}},
      // Without the target, the scratch file may be its last copy, from a call
      // whose move back failed: it is not deleted.
      {"no target, a backup and a scratch file",
       {{"Controls.dcu.patch.tmp", "new"},
        {"Controls.dcu.org", "first backup"},
        {"Controls.dcu.delete_temporary.tmp", "the former target"}},
       "\\Controls.dcu",
       "Controls.dcu.delete_temporary.tmp",
       {{"Controls.dcu.patch.tmp", "new"},
        {"Controls.dcu.org", "first backup"},
        {"Controls.dcu.delete_temporary.tmp", "the former target"}}},
      // A scratch name that survives its deletion blocks the call; nothing moves.
      {"a scratch name that cannot be deleted",
       {{"Controls.dcu", "target"},
        {"Controls.dcu.patch.tmp", "new"},
        {"Controls.dcu.org", "first backup"},
        {"Controls.dcu.delete_temporary.tmp", kFolderEntry}},
       "\\Controls.dcu",
       "Controls.dcu.delete_temporary.tmp",
       {{"Controls.dcu", "target"},
        {"Controls.dcu.patch.tmp", "new"},
        {"Controls.dcu.org", "first backup"},
        {"Controls.dcu.delete_temporary.tmp", kFolderEntry}}},
      {"no new file, no backup: the backup made is gone again",
       {{"Controls.dcu", "target"}},
       "\\Controls.dcu.patch.tmp",
       "Controls.dcu",
       {{"Controls.dcu", "target"}}},
      {"no new file, a backup: it stays as it was",
       {{"Controls.dcu", "target"}, {"Controls.dcu.org", "first backup"}},
       "\\Controls.dcu.patch.tmp",
       "Controls.dcu",
       {{"Controls.dcu", "target"}, {"Controls.dcu.org", "first backup"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    LayFolder(dir.Path(), c.before);
    const std::string target = dir.Join("\\Controls.dcu");
    try {
      ReplaceFile(target + ".patch.tmp", target, target + ".org", NativeFileSystem());
      ADD_FAILURE() << "no failure";
    } catch (const Exception& e) {
      EXPECT_EQ(e.what(), Format(kRename, {dir.Join(c.from), c.toName}));
    }
    EXPECT_EQ(ReadFolder(dir.Path()), c.after);
  }
}

// Renames from the `first`-th on fail.
class RenamesFailFrom : public testing::FaultInjectingFileSystem {
 public:
  RenamesFailFrom(int first, FileSystem& inner) : FaultInjectingFileSystem(inner), first_(first) {}
  bool Rename(const std::string& from, const std::string& to) override {
    return ++renames_ < first_ && FaultInjectingFileSystem::Rename(from, to);
  }

 private:
  int first_;
  int renames_ = 0;
};

// When the last rename fails and so does the move back, the target's name is
// empty: the message says where its content is, and that file stays.
TEST(ReplaceFileTest, AFailedMoveBackNamesWhereTheTargetIs) {
  struct Case {
    const char* name;
    FolderContent before;
    const char* parked;  // where the target's content is then
  } const cases[] = {
      {"no backup", {{"Controls.dcu", "target"}, {"Controls.dcu.patch.tmp", "new"}}, "Controls.dcu.org"},
      {"a backup",
       {{"Controls.dcu", "target"}, {"Controls.dcu.patch.tmp", "new"}, {"Controls.dcu.org", "first backup"}},
       "Controls.dcu.delete_temporary.tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    LayFolder(dir.Path(), c.before);
    const std::string target = dir.Join("\\Controls.dcu");
    RenamesFailFrom fs(2, NativeFileSystem());
    try {
      ReplaceFile(target + ".patch.tmp", target, target + ".org", fs);
      ADD_FAILURE() << "no failure";
    } catch (const Exception& e) {
      EXPECT_EQ(e.what(), "Cannot rename file \"" + target + ".patch.tmp\" to \"Controls.dcu\", nor move \"" + target +
                              "\" back: its former content is kept in \"" + dir.Join("\\") + c.parked + "\"");
    }
    FolderContent after = c.before;
    after.erase("Controls.dcu");
    after[c.parked] = "target";
    EXPECT_EQ(ReadFolder(dir.Path()), after);

    // A later call finds the name empty and leaves the content where it is.
    EXPECT_THROW(ReplaceFile(target + ".patch.tmp", target, target + ".org", NativeFileSystem()), Exception);
    EXPECT_EQ(ReadFolder(dir.Path()), after);
  }
}

// A second program finishes the swap in the middle of it: just before the new
// file is to take the target's name, the parked file takes it back, as a
// second window's Uninstall would.
class OtherProgramPutsTheTargetBack : public testing::FaultInjectingFileSystem {
 public:
  OtherProgramPutsTheTargetBack(std::string newName, std::string parkedName, FileSystem& inner)
      : FaultInjectingFileSystem(inner), newName_(std::move(newName)), parkedName_(std::move(parkedName)) {}
  bool Rename(const std::string& from, const std::string& to) override {
    if (from == newName_) {
      FaultInjectingFileSystem::Rename(parkedName_, to);
      return false;
    }
    return FaultInjectingFileSystem::Rename(from, to);
  }

 private:
  std::string newName_, parkedName_;
};

// The failed move back then names no file that is gone: nothing is lost, the
// target is back under its name.
TEST(ReplaceFileTest, AFailedMoveBackNamesNoFileThatIsGone) {
  TempDir dir;
  const FolderContent before = {{"Controls.dcu", "target"}, {"Controls.dcu.patch.tmp", "new"}};
  LayFolder(dir.Path(), before);
  const std::string target = dir.Join("\\Controls.dcu");
  OtherProgramPutsTheTargetBack fs(target + ".patch.tmp", target + ".org", NativeFileSystem());
  try {
    ReplaceFile(target + ".patch.tmp", target, target + ".org", fs);
    ADD_FAILURE() << "no failure";
  } catch (const Exception& e) {
    EXPECT_EQ(e.what(), "Cannot rename file \"" + target + ".patch.tmp\" to \"Controls.dcu\", nor move \"" + target +
                            "\" back: \"" + target + ".org\" is no longer there, and \"" + target +
                            "\" is there again");
  }
  EXPECT_EQ(ReadFolder(dir.Path()), before);
}

// A folder in a file's place is never moved, neither into nor out of it: no
// later run could tell it from a file and get it back.
TEST(ReplaceFileTest, AFolderUnderAnyOfTheNamesMovesNothing) {
  struct Case {
    const char* folder;  // relative to the folder; the other two names hold files
  } const cases[] = {{"\\Controls.dcu.patch.tmp"}, {"\\Controls.dcu"}, {"\\Controls.dcu.org"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    TempDir dir;
    FolderContent before = {
        {"Controls.dcu", "target"}, {"Controls.dcu.patch.tmp", "new"}, {"Controls.dcu.org", "first backup"}};
    before[std::string(c.folder).substr(1)] = kFolderEntry;
    LayFolder(dir.Path(), before);
    const std::string target = dir.Join("\\Controls.dcu");
    try {
      ReplaceFile(target + ".patch.tmp", target, target + ".org", NativeFileSystem());
      ADD_FAILURE() << "no failure";
    } catch (const Exception& e) {
      EXPECT_EQ(e.what(), "\"" + dir.Join(c.folder) + "\" is a folder, not a file");
    }
    EXPECT_EQ(ReadFolder(dir.Path()), before);
  }
}

// Whether a backup is there decides where the target goes: when that cannot
// be found out, nothing moves.
TEST(ReplaceFileTest, ABackupThatCannotBeLookedAtMovesNothing) {
  TempDir dir;
  const FolderContent before = {{"Controls.dcu", "target"}, {"Controls.dcu.patch.tmp", "new"}};
  LayFolder(dir.Path(), before);
  const std::string target = dir.Join("\\Controls.dcu");
  testing::FaultInjectingFileSystem fs{NativeFileSystem()};
  fs.MakeUnanswerable(target + ".org");
  try {
    ReplaceFile(target + ".patch.tmp", target, target + ".org", fs);
    ADD_FAILURE() << "no failure";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("\"" + target + ".org\""), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadFolder(dir.Path()), before);
}

}  // namespace
}  // namespace quillmend
