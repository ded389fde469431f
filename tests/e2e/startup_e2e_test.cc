// Start-up on the real program: the System.pas probe as the window first
// shows it, and the refusal to start without an installation.

#include "tests/e2e/e2e_fixture.h"
#include "tests/support/temp_dir.h"

namespace quillmend::e2e {
namespace {

TEST_F(E2eTest, StartUpProbeShowsTheSystemPasState) {
  struct Case {
    const char* name;
    bool systemPas;
    bool debugBackup;
    bool ticked;         // and enabled, and its description enabled
    const char* status;  // null: hidden
  } const cases[] = {
      {"no System.pas", false, false, true, nullptr},
      {"no System.pas, workaround installed", false, true, true, nullptr},
      {"System.pas and the debug backup", true, true, true, "Uninstall"},
      {"System.pas without the debug backup", true, false, false, "System.pas exists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SandboxFile> files = Sandbox(c.systemPas);
    if (c.debugBackup) {
      SandboxFile backup = files[kDebugSystemDcu];
      backup.relativeName += ".debugdcu";
      files.push_back(backup);
    }
    Install(files, Dirs().rootDir);
    ASSERT_TRUE(Start());

    const ControlState box = Window().Read("chkSystemPasPatch");
    EXPECT_EQ(box.checked, c.ticked);
    EXPECT_EQ(box.enabled, c.ticked);
    EXPECT_EQ(Window().Read("lblSystemPasPatchDescr").enabled, c.ticked);
    if (c.status) {
      ExpectStatus("lblSystemPasPatchStatus", c.status, kGreen);
    } else {
      ExpectHidden("lblSystemPasPatchStatus");
    }
    // With the first fix unticked, the commands follow the second box alone.
    Window().Click("chkDefaultHandlerPatch");
    EXPECT_TRUE(WaitUntil([&] {
      return Window().Read("btnPatch").enabled == c.ticked && Window().Read("btnUninstall").enabled == c.ticked;
    })) << "Patch and Uninstall enabled: "
        << Window().Read("btnPatch").enabled << ", " << Window().Read("btnUninstall").enabled;
    Reset();
  }
}

// A RootDir that names no folder (an installation moved or removed), or one
// whose library folder the targets cannot reach, ends start-up as no value
// does; the system folder's vcl100.bpl is not touched.
TEST_F(E2eTest, WithoutARootDirectoryOnlyTheMessageShows) {
  struct Case {
    const char* name;
    std::optional<std::string> value;
  } const cases[] = {
      {"no RootDir value", std::nullopt},
      {"empty RootDir value", std::string()},
      {"RootDir a single backslash", std::string("\\")},
      {"RootDir names no folder", Dirs().rootDir + "\\Moved away"},
      {"RootDir names a file", Dirs().rootDir + "\\Lib\\System.dcu"},
      // The system finds the folder for the name with the blank, but none below it.
      {"RootDir with a trailing blank", Dirs().rootDir + " "},
      {"RootDir a drive's root", std::string("C:\\")},
      {"RootDir the current folder", std::string(".")},
      {"RootDir relative to the current folder", std::string("RAD\\5.0")},
      // Relative to drive C's current folder, its root here: the sandbox, by chance.
      {"RootDir relative to a drive's current folder", "C:" + Dirs().rootDir.substr(3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Install(Sandbox(true), c.value);
    AppProcess& app = Launch();
    bool windowSeen = false;
    const auto watch = [&] {
      const HWND form = app.FindMainWindow();
      windowSeen = windowSeen || (form && IsWindowVisible(form));
    };
    HWND box = nullptr;
    WaitUntil([&] {
      watch();
      box = app.FindMessageBox();
      return (box && IsWindowVisible(box)) || !app.Running();
    });
    if (!box) {  // the window came up instead: the next row still runs
      ADD_FAILURE() << "no message box";
      Reset();
      continue;
    }
    EXPECT_EQ(MessageBoxText(box), "Cannot obtain Delphi root directory. Is Delphi 2007 installed?");
    CloseMessageBox(box);
    EXPECT_TRUE(WaitUntil([&] {
      watch();
      return !app.Running();
    })) << "still running once the message was closed";
    EXPECT_FALSE(windowSeen);
    ExpectDefaultHandlerTargets(false);
    ExpectSystemDcu(false);
    Reset();
  }
}

// A stopped automatic removal leaves its parked copy of the release unit
// beside the debug unit, where the workaround does not run again once
// System.pas is there. The start only reads and leaves it; the next command
// removes it, and leaves another file under such a name.
TEST_F(E2eTest, TheStartLeavesAParkedReleaseCopyAndTheNextCommandRemovesIt) {
  std::vector<SandboxFile> files = Sandbox(true);
  SandboxFile parked = files[kReleaseSystemDcu];
  parked.relativeName = files[kDebugSystemDcu].relativeName + ".restorefile";
  SandboxFile other = files[kDebugSystemDcu];
  other.relativeName += ".patch.tmp";
  other.content = "not a copy of the release unit";
  files.push_back(parked);
  files.push_back(other);
  Install(files, Dirs().rootDir);
  ASSERT_TRUE(Start());

  EXPECT_TRUE(testing::FileIsThere(FullName(Dirs(), parked)));
  EXPECT_TRUE(testing::FileIsThere(FullName(Dirs(), other)));
  EXPECT_FALSE(Window().Read("chkSystemPasPatch").enabled);
  ExpectStatus("lblSystemPasPatchStatus", "System.pas exists", kGreen);

  Window().Click("btnPatch");
  ExpectStatus("lblDefaultHandlerPatchStatus", "Patch applied", kGreen);
  EXPECT_FALSE(testing::FileIsThere(FullName(Dirs(), parked)));
  EXPECT_TRUE(testing::ReadFileBytes(FullName(Dirs(), other)) == other.content);
}

}  // namespace
}  // namespace quillmend::e2e
