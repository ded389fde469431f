// The window over real files on the headless widget side: its start only
// reads, whatever stands under the tool's names, and a command that succeeded
// but kept a file says so in a warning box, not in an error box.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/main_frm.h"
#include "platform/command_lock.h"
#include "platform/forwarding_file_system.h"
#include "platform/system_info.h"
#include "tests/support/fake_system_info.h"
#include "tests/support/file_stamps.h"
#include "tests/support/installation.h"
#include "tests/support/system_never_asked.h"
#include "widgets/application.h"
#include "widgets/headless/headless.h"

namespace quillmend {
namespace {

using testing::Installation;
using testing::WriteFileBytes;

// Names below Q:\RAD reach the installation's folder, so that its RootDir
// is a full Windows path.
const std::string kRoot = "Q:\\RAD";

class DriveQ final : public ForwardingFileSystem {
 public:
  explicit DriveQ(std::string folder) : ForwardingFileSystem(NativeFileSystem()), folder_(std::move(folder)) {}
  std::string Local(const std::string& name) const {
    const bool below = name.compare(0, kRoot.size(), kRoot) == 0;
    return below ? folder_ + name.substr(kRoot.size()) : name;
  }
  bool Exists(const std::string& name) override { return Inner().Exists(Local(name)); }
  bool FolderExists(const std::string& name) override { return Inner().FolderExists(Local(name)); }
  // Through Exists and FolderExists above, as the FileSystem base answers
  // them, never straight to the inner file system.
  NameKind KindOf(const std::string& name) override { return FileSystem::KindOf(name); }
  std::vector<NameKind> KindsOf(const std::string& name, const std::vector<std::string>& suffixes) override {
    return FileSystem::KindsOf(name, suffixes);
  }
  std::unique_ptr<ReadStream> OpenForReading(const std::string& name) override {
    return Inner().OpenForReading(Local(name));
  }
  std::unique_ptr<WriteStream> CreateForWriting(const std::string& name) override {
    return Inner().CreateForWriting(Local(name));
  }
  bool Rename(const std::string& from, const std::string& to) override {
    return Inner().Rename(Local(from), Local(to));
  }
  bool Delete(const std::string& name) override { return Inner().Delete(Local(name)); }
  bool Copy(const std::string& from, const std::string& to) override { return Inner().Copy(Local(from), Local(to)); }

 private:
  std::string folder_;
};

// A system whose registry names RootDir Q:\RAD and whose system folder is the installation's.
testing::FakeSystemInfo SystemOf(const Installation& install) {
  return testing::FakeSystemInfo(kRoot + install.Dirs().SystemDir.substr(install.Dirs().RootDir.size()), kRoot);
}

TEST(WindowOverFilesTest, TheStartOverEveryLeftoverKindLeavesEveryFileAndTimeStamp) {
  for (const bool systemPas : {false, true}) {
    SCOPED_TRACE(systemPas ? "System.pas there" : "no System.pas");
    Installation install;
    for (int row = 1; row <= 5; ++row) WriteFileBytes(install.Target(row).onDisk, testing::Unpatched(row));
    WriteFileBytes(install.ReleaseUnit(), "release System.dcu");
    WriteFileBytes(install.DebugUnit(), "debug System.dcu");
    if (systemPas) WriteFileBytes(install.SourceFile(), "unit System;");
    // Copies of what the tool would make, and other content, under each name.
    const std::pair<std::string, std::string> beside[] = {
        {".patch.tmp", testing::Patched(1)}, {".restorefile", testing::Unpatched(1)},
        {".delete_temporary.tmp", "other"},  {".kept", "kept"},
        {".kept-2", testing::Patched(1)},
    };
    for (const auto& [suffix, content] : beside) WriteFileBytes(install.Target(1).onDisk + suffix, content);
    WriteFileBytes(install.DebugUnit() + ".patch.tmp", "release System.dcu");
    WriteFileBytes(install.DebugUnit() + ".restorefile", "release System.dcu");
    WriteFileBytes(install.DebugUnit() + ".delete_temporary.tmp", "other");
    WriteFileBytes(install.DebugUnit() + ".kept", "release System.dcu");
    testing::MakeFolder(install.Target(4).onDisk + ".delete_temporary.tmp");
    testing::AgeEverything(install.Dirs().RootDir);
    const testing::FileStamps before = testing::StampsUnder(install.Dirs().RootDir);
    testing::FakeSystemInfo system = SystemOf(install);
    DriveQ drive(install.Dirs().RootDir);
    TFormMain form(drive, system);
    widgets::headless::ShownMessages().clear();

    form.FormCreate(&form);

    EXPECT_TRUE(widgets::headless::ShownMessages().empty());
    EXPECT_EQ(form.InstallDirs.RootDir, kRoot);
    EXPECT_EQ(form.chkSystemPasPatch.Enabled(), !systemPas);
    EXPECT_TRUE(testing::StampsUnder(install.Dirs().RootDir) == before) << "the start changed a file";
  }
  widgets::Application() = widgets::TApplication();
}

// The command lock that notes how many warning boxes were shown when it was
// let go.
class WatchedLock : public CommandLock {
 public:
  std::unique_ptr<Hold> Take(std::uint32_t) override { return std::make_unique<WatchedHold>(*this); }
  int warningsWhenLetGo = -1;

 private:
  struct WatchedHold : Hold {
    explicit WatchedHold(WatchedLock& lock) : lock_(lock) {}
    ~WatchedHold() override { lock_.warningsWhenLetGo = static_cast<int>(widgets::headless::ShownWarnings().size()); }
    WatchedLock& lock_;
  };
};

// After an Uninstall that finished a swap cut short and kept a file that may
// hold a library's former content: the fix shows its success, and the note
// comes in a warning box, once the command lock is let go (a box left open
// holds up no other command).
TEST(WindowOverFilesTest, AnUninstallThatKeptAFileWarnsInAWarningBox) {
  Installation install;
  for (int row = 1; row <= 5; ++row) WriteFileBytes(install.Target(row).onDisk, testing::Unpatched(row));
  const testing::TargetNames cut = install.Target(3);
  testing::RemoveFromDisk(cut.onDisk);
  WriteFileBytes(cut.onDisk + ".org", testing::Unpatched(3));
  WriteFileBytes(cut.onDisk + ".delete_temporary.tmp", "a newer vcl100.bpl");
  WatchedLock lock;
  TFormMain form(NativeFileSystem(), testing::SystemNeverAsked(), lock);
  form.InstallDirs = install.Dirs();
  widgets::headless::ShownMessages().clear();
  widgets::headless::ShownWarnings().clear();

  form.btnUninstallClick(&form.btnUninstall);

  EXPECT_EQ(form.lblDefaultHandlerPatchStatus.Caption(), "Patch removed");
  EXPECT_TRUE(widgets::headless::ShownMessages().empty());
  const std::string kept = cut.uninstallName + ".kept";
  EXPECT_EQ(widgets::headless::ShownWarnings(),
            std::vector<std::string>{"\"" + kept + "\" may hold what \"" + cut.uninstallName +
                                     "\" held before a run that was cut short, and is no copy that Quillmend can "
                                     "make again: Quillmend keeps it under that name, which it never writes, reuses "
                                     "or deletes. Delete it once you no longer need it."});
  EXPECT_EQ(lock.warningsWhenLetGo, 0) << "the warning came while the lock was held";
  EXPECT_EQ(testing::ReadFileBytes(cut.onDisk + ".kept"), "a newer vcl100.bpl");
  EXPECT_EQ(testing::ReadFileBytes(cut.onDisk), testing::Unpatched(3));
}

}  // namespace
}  // namespace quillmend
