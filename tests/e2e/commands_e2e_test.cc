// Patch and Uninstall on the real program: status texts and colours on the
// screen, and the installation's files after every command.

#include <filesystem>

#include "tests/e2e/e2e_fixture.h"
#include "tests/support/signature_content.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thread.h"

namespace quillmend::e2e {
namespace {

const char* const kDefaultHandlerStatus = "lblDefaultHandlerPatchStatus";
const char* const kSystemPasStatus = "lblSystemPasPatchStatus";

TEST_F(E2eTest, PatchAndUninstallTwiceOnAFreshInstallation) {
  Install();
  ASSERT_TRUE(Start());
  ExpectHidden(kDefaultHandlerStatus);
  ExpectHidden(kSystemPasStatus);

  struct Step {
    const char* button;
    const char* text;
    COLORREF colour;
    bool installed;
  } const steps[] = {
      {"btnPatch", "Patch applied", kGreen, true},
      {"btnPatch", "Already applied", kBlue, true},
      {"btnUninstall", "Patch removed", kGreen, false},
      {"btnUninstall", "Nothing to do", kBlue, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.button) + " -> " + step.text);
    Window().Click(step.button);
    ExpectStatus(kDefaultHandlerStatus, step.text, step.colour);
    ExpectStatus(kSystemPasStatus, step.text, step.colour);
    EXPECT_EQ(App().FindMessageBox(), nullptr);
    ExpectDefaultHandlerTargets(step.installed);
    ExpectSystemDcu(step.installed);
  }
}

// Controls.dcu with the key of the register form twice, the first occurrence
// with wrong check bytes.
std::string UnsafeContent(const SandboxFile& intact) {
  std::string content = intact.content;
  const std::string decoy = testing::SignatureKey(testing::SignatureForm::kRegister) +
                            std::string("\x2A\x01\x00\x00", 4) + "\x8B\x3B\x83\xFF\x7C\x75\x1C";
  content.replace(0x1000, decoy.size(), decoy);
  return content;
}

TEST_F(E2eTest, WhileAnotherCommandRunsPatchAndUninstallChangeNothing) {
  Install();
  ASSERT_TRUE(Start());
  for (const char* button : {"btnPatch", "btnUninstall"}) {
    SCOPED_TRACE(button);
    const bool patch = std::string(button) == "btnPatch";
    {
      // Another command's hold on the machine's lock, from a thread of this
      // program (a mutex belongs to the thread that took it).
      win32::ScopedKernelHandle taken(CreateEventA(nullptr, TRUE, FALSE, nullptr));
      win32::ScopedKernelHandle release(CreateEventA(nullptr, TRUE, FALSE, nullptr));
      testing::Thread other([&] {
        const win32::ScopedKernelHandle mutex(CreateMutexA(nullptr, TRUE, "Global\\Quillmend.Command"));
        SetEvent(taken.Get());
        WaitForSingleObject(release.Get(), INFINITE);
        ReleaseMutex(mutex.Get());
      });
      WaitForSingleObject(taken.Get(), INFINITE);

      Window().Click(button);
      const HWND box = App().WaitForMessageBox();
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(MessageBoxText(box), "Another Quillmend command is running. Try again once it has ended.");
      ExpectDefaultHandlerTargets(!patch);
      ExpectSystemDcu(!patch);
      CloseMessageBox(box);
      ASSERT_TRUE(WaitUntil([&] { return App().FindMessageBox() == nullptr; }));
      SetEvent(release.Get());
    }
    // The command once the other has ended.
    Window().Click(button);
    ExpectStatus(kDefaultHandlerStatus, patch ? "Patch applied" : "Patch removed", kGreen);
    EXPECT_EQ(App().FindMessageBox(), nullptr);
    ExpectDefaultHandlerTargets(patch);
  }
}

TEST_F(E2eTest, AFailingFirstFixEndsTheCommandAndTheWindowStaysUsable) {
  struct Case {
    const char* name;
    bool patch;           // else Uninstall
    bool unsafeControls;  // else a folder where Uninstall parks the patched Controls.dcu
    const char* message;  // %R stands for RootDir
    const char* failure;
    const char* secondOutcome;  // of the System.pas workaround, run alone afterwards
  } const cases[] = {
      {"Patch, unsafe Controls.dcu", true, true, "It is unsafe to patch the file \"%R\\lib\\Controls.dcu\"",
       "Patch failed", "Patch applied"},
      {"Uninstall, a folder named Controls.dcu.restorefile", false, false,
       "\"%R\\Lib\\Controls.dcu.restorefile\" is a folder, not a file", "Uninstall failed", "Nothing to do"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SandboxFile> files = Sandbox(false);
    const SandboxFile controls = files[kReleaseControls];
    if (c.unsafeControls) files[kReleaseControls].content = UnsafeContent(controls);
    Install(files, Dirs().rootDir);
    if (!c.unsafeControls) {
      testing::WriteFileBytes(Name(kReleaseControls) + ".org", controls.content);
      testing::MakeFolder(Name(kReleaseControls) + ".restorefile");
    }
    ASSERT_TRUE(Start());

    Window().Click(c.patch ? "btnPatch" : "btnUninstall");
    const HWND box = App().WaitForMessageBox();
    ASSERT_NE(box, nullptr);
    std::string message = c.message;
    message.replace(message.find("%R"), 2, Dirs().rootDir);
    EXPECT_EQ(MessageBoxText(box), message);
    // The status is set before the box shows, and the second fix never ran.
    const ControlState failed = Window().Read(kDefaultHandlerStatus);
    EXPECT_TRUE(failed.visible);
    EXPECT_EQ(failed.text, c.failure);
    ExpectHidden(kSystemPasStatus);
    CloseMessageBox(box);
    ASSERT_TRUE(WaitUntil([&] { return App().FindMessageBox() == nullptr; }));

    ExpectStatus(kDefaultHandlerStatus, c.failure, kRed);
    ExpectHidden(kSystemPasStatus);
    EXPECT_TRUE(App().Running());
    EXPECT_TRUE(testing::ReadFileBytes(FullName(Dirs(), files[kReleaseControls])) == files[kReleaseControls].content);
    if (c.patch) {
      EXPECT_FALSE(testing::FileIsThere(FullName(Dirs(), controls) + ".org"));
    }
    for (SandboxRow later : {kDebugControls, kVcl100Bpl, kReleaseVclLib, kDebugVclLib})
      EXPECT_FALSE(testing::FileIsThere(Name(later) + ".org")) << Name(later);
    ExpectSystemDcu(false);

    // The window answers the next command as before.
    Window().Click("chkDefaultHandlerPatch");
    ASSERT_TRUE(WaitUntil([&] { return !Window().Read("chkDefaultHandlerPatch").checked; }));
    Window().Click(c.patch ? "btnPatch" : "btnUninstall");
    ExpectStatus(kSystemPasStatus, c.secondOutcome, c.patch ? kGreen : kBlue);
    ExpectHidden(kDefaultHandlerStatus);
    EXPECT_EQ(App().FindMessageBox(), nullptr);
    ExpectSystemDcu(c.patch);
    Reset();
  }
}

TEST_F(E2eTest, PatchTakesTheWorkaroundBackOnceSystemPasIsThere) {
  std::vector<SandboxFile> files = Sandbox(true);
  SandboxFile backup = files[kDebugSystemDcu];
  backup.relativeName += ".debugdcu";
  files[kDebugSystemDcu].content = files[kReleaseSystemDcu].content;
  files.push_back(backup);
  Install(files, Dirs().rootDir);
  ASSERT_TRUE(Start());

  Window().Click("btnPatch");
  ExpectStatus(kDefaultHandlerStatus, "Patch applied", kGreen);
  ExpectStatus(kSystemPasStatus, "Patch removed", kGreen);
  const ControlState box = Window().Read("chkSystemPasPatch");
  EXPECT_FALSE(box.checked);
  EXPECT_FALSE(box.enabled);
  EXPECT_FALSE(Window().Read("lblSystemPasPatchDescr").enabled);
  EXPECT_TRUE(testing::ReadFileBytes(Name(kDebugSystemDcu)) == backup.content);
  for (const char* suffix : {".debugdcu", ".restorefile", ".patch.tmp"})
    EXPECT_FALSE(testing::FileIsThere(Name(kDebugSystemDcu) + suffix)) << suffix;
}

// Clicks a button whose command fails, checks the box's message (followed by
// the platform's own reason if `reasonFollows`) and the status shown
// meanwhile, and closes the box.
void ExpectFailure(MainWindow& window, AppProcess& app, const char* button, const char* label, const char* status,
                   const std::string& message, bool reasonFollows) {
  SCOPED_TRACE(std::string(button) + " -> " + status);
  window.Click(button);
  const HWND box = app.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  const std::string text = MessageBoxText(box);
  if (reasonFollows) {
    EXPECT_EQ(text.rfind(message, 0), 0u) << text;
    EXPECT_GT(text.size(), message.size()) << "no reason given: " << text;
  } else {
    EXPECT_EQ(text, message);
  }
  EXPECT_EQ(window.Read(label).text, status);
  CloseMessageBox(box);
  ASSERT_TRUE(WaitUntil([&] { return app.FindMessageBox() == nullptr; }));
}

// A RootDir whose library folder the file functions reach, but not the
// names the fixes build below it (the longest, "\lib\Debug\Controls.dcu"
// with ".delete_temporary.tmp", would pass MAX_PATH), or one beyond MAX_PATH
// itself: no usable RootDir. Start-up shows the root-directory message, as
// for a RootDir without its library folder, and the window never shows.
TEST_F(E2eTest, ARootDirTooLongForTheNamesBelowItEndsStartUp) {
  // Each row moves the RootDir further down, to this length.
  for (const std::size_t length : {230, 290}) {
    SCOPED_TRACE(length);
    const std::size_t below = length - RootDir().size() - 1;
    MoveRootDir(below > 150 ? "\\" + std::string(150, 'r') + "\\" + std::string(below - 151, 'd')
                            : "\\" + std::string(below, 'd'));
    ASSERT_EQ(RootDir().size(), length);
    Install(Sandbox(true), RootDir());
    AppProcess& app = Launch();
    bool windowSeen = false;
    HWND box = nullptr;
    WaitUntil([&] {
      const HWND form = app.FindMainWindow();
      windowSeen = windowSeen || (form && IsWindowVisible(form));
      box = app.FindMessageBox();
      return (box && IsWindowVisible(box)) || !app.Running();
    });
    ASSERT_TRUE(box) << "no message box";
    EXPECT_EQ(MessageBoxText(box), "Cannot obtain Delphi root directory. Is Delphi 2007 installed?");
    CloseMessageBox(box);
    EXPECT_TRUE(WaitUntil([&] { return !app.Running(); })) << "still running once the message was closed";
    EXPECT_FALSE(windowSeen);
    ExpectDefaultHandlerTargets(false);
    ExpectSystemDcu(false);
    Reset();
  }
}

// A folder where the debug System.dcu belongs is never moved: the workaround
// fails naming it, the folder stays where it is, and nothing else moves.
TEST_F(E2eTest, AFolderInPlaceOfTheDebugSystemDcuIsNeverMoved) {
  std::vector<SandboxFile> files = Sandbox(false);
  files.erase(files.begin() + kDebugSystemDcu);
  Install(files, RootDir());
  const std::string debugUnit = Dirs().rootDir + "\\Lib\\Debug\\System.dcu";
  testing::MakeFolder(debugUnit);
  ASSERT_TRUE(Start());

  ExpectFailure(Window(), App(), "btnPatch", kSystemPasStatus, "Patch failed",
                "\"" + debugUnit + "\" is a folder, not a file", false);
  ExpectStatus(kDefaultHandlerStatus, "Patch applied", kGreen);
  ExpectStatus(kSystemPasStatus, "Patch failed", kRed);
  ExpectDefaultHandlerTargets(true);

  // Uninstall finds no backup: the folder is still no installed workaround.
  Window().Click("btnUninstall");
  ExpectStatus(kDefaultHandlerStatus, "Patch removed", kGreen);
  ExpectStatus(kSystemPasStatus, "Nothing to do", kBlue);
  EXPECT_EQ(App().FindMessageBox(), nullptr);

  ExpectDefaultHandlerTargets(false);
  EXPECT_TRUE(std::filesystem::is_directory(debugUnit)) << "the folder moved";
  for (const char* suffix : {".debugdcu", ".patch.tmp", ".restorefile", ".delete_temporary.tmp"})
    EXPECT_FALSE(std::filesystem::exists(debugUnit + suffix)) << suffix;
  EXPECT_TRUE(testing::ReadFileBytes(Name(kReleaseSystemDcu)) == File(kReleaseSystemDcu).content);
}

// A run stopped between the two renames of a swap leaves the file missing
// beside its backup. Patch fails there, naming both; Uninstall gives the
// backup its name back and removes what the stopped run left beside it.
TEST_F(E2eTest, ASwapCutShortFailsPatchAndUninstallFinishesIt) {
  const auto patched = [](const SandboxFile& file) {
    std::string content = file.content;
    content[file.jumpByteAt] = '\xEB';
    return content;
  };
  struct Case {
    const char* name;
    bool installed;  // everything else patched and replaced
    SandboxRow cut;
    const char* installName;  // the cut file as Patch names it, below RootDir
    const char* backupSuffix;
    const char* transientSuffix;
    // The first rename parks the file under the transient name (an uninstall),
    // else it makes the backup and the new file waits under the transient name.
    bool parksTheFile;
    const char* failedLabel;
    const char* defaultHandlerAfterPatch;  // its status after the failed Patch
  } const cases[] = {
      {"the DefaultHandler patch of vcl.lib after its first rename", false, kReleaseVclLib, "\\lib\\release\\vcl.lib",
       ".org", ".patch.tmp", false, kDefaultHandlerStatus, "Patch failed"},
      {"the DefaultHandler uninstall of Controls.dcu after its first rename", true, kReleaseControls,
       "\\lib\\Controls.dcu", ".org", ".restorefile", true, kDefaultHandlerStatus, "Patch failed"},
      {"the System.pas install after its first rename", false, kDebugSystemDcu, "\\Lib\\Debug\\System.dcu", ".debugdcu",
       ".patch.tmp", false, kSystemPasStatus, "Patch applied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Install();
    if (c.installed) {
      for (SandboxRow row : {kReleaseControls, kDebugControls, kVcl100Bpl, kReleaseVclLib, kDebugVclLib}) {
        testing::WriteFileBytes(Name(row) + ".org", File(row).content);
        testing::WriteFileBytes(Name(row), patched(File(row)));
      }
      testing::WriteFileBytes(Name(kDebugSystemDcu) + ".debugdcu", File(kDebugSystemDcu).content);
      testing::WriteFileBytes(Name(kDebugSystemDcu), File(kReleaseSystemDcu).content);
    }
    // The state right after the swap's first rename.
    const std::string cut = Name(c.cut);
    const std::string transient = c.cut == kDebugSystemDcu ? File(kReleaseSystemDcu).content : patched(File(c.cut));
    const std::string movedTo = cut + (c.parksTheFile ? c.transientSuffix : c.backupSuffix);
    ASSERT_TRUE(::MoveFileA(cut.c_str(), movedTo.c_str())) << ::GetLastError();
    if (!c.parksTheFile) testing::WriteFileBytes(cut + c.transientSuffix, transient);
    ASSERT_TRUE(Start());

    const std::string named = Dirs().rootDir + c.installName;
    ExpectFailure(Window(), App(), "btnPatch", c.failedLabel, "Patch failed",
                  "\"" + named + "\" is missing; its original is kept in \"" + named + c.backupSuffix +
                      "\". Uninstall puts it back.",
                  false);
    ExpectStatus(kDefaultHandlerStatus, c.defaultHandlerAfterPatch,
                 std::string(c.defaultHandlerAfterPatch) == "Patch failed" ? kRed : kGreen);
    if (c.cut != kDebugSystemDcu) {
      ExpectHidden(kSystemPasStatus);
    } else {
      ExpectStatus(kSystemPasStatus, "Patch failed", kRed);
    }
    EXPECT_FALSE(testing::FileIsThere(cut)) << "Patch made the cut file";
    EXPECT_TRUE(testing::ReadFileBytes(cut + c.transientSuffix) == transient);

    Window().Click("btnUninstall");
    ExpectStatus(kDefaultHandlerStatus, "Patch removed", kGreen);
    ExpectStatus(kSystemPasStatus, c.installed || c.cut == kDebugSystemDcu ? "Patch removed" : "Nothing to do",
                 c.installed || c.cut == kDebugSystemDcu ? kGreen : kBlue);
    EXPECT_EQ(App().FindMessageBox(), nullptr);
    ExpectDefaultHandlerTargets(false);
    ExpectSystemDcu(false);
    Reset();
  }
}

// A Patch over an existing ".org" that an earlier version stopped after its
// first rename leaves the newer Controls.dcu under the scratch name, its only
// copy, and its patched copy under the temporary name. Uninstall puts the
// ".org" back, keeps both under kept names, and a box names them once both
// statuses show.
TEST_F(E2eTest, AnUninstallThatKeepsAFilesFormerContentNamesIt) {
  Install();
  const std::string cut = Name(kReleaseControls);
  const std::string older = File(kReleaseControls).content;
  std::string newer = older;
  newer[0] = static_cast<char>(newer[0] ^ 1);
  std::string newerPatched = newer;
  newerPatched[File(kReleaseControls).jumpByteAt] = '\xEB';
  testing::WriteFileBytes(cut + ".org", older);
  testing::WriteFileBytes(cut + ".delete_temporary.tmp", newer);
  testing::WriteFileBytes(cut + ".patch.tmp", newerPatched);
  ASSERT_TRUE(std::filesystem::remove(cut));
  ASSERT_TRUE(Start());

  const std::string named = Dirs().rootDir + "\\Lib\\Controls.dcu";
  const auto kept = [&](const std::string& suffix) {
    return "\"" + named + suffix + "\" may hold what \"" + named +
           "\" held before a run that was cut short, and is no copy that Quillmend can make again: Quillmend keeps "
           "it under that name, which it never writes, reuses or deletes. Delete it once you no longer need it.";
  };
  ExpectFailure(Window(), App(), "btnUninstall", kDefaultHandlerStatus, "Patch removed",
                kept(".kept") + "\n\n" + kept(".kept-2"), false);
  ExpectStatus(kDefaultHandlerStatus, "Patch removed", kGreen);
  ExpectStatus(kSystemPasStatus, "Nothing to do", kBlue);
  EXPECT_TRUE(testing::ReadFileBytes(cut) == older);
  EXPECT_TRUE(testing::ReadFileBytes(cut + ".kept") == newerPatched);
  EXPECT_TRUE(testing::ReadFileBytes(cut + ".kept-2") == newer);
  for (const char* suffix : {".org", ".patch.tmp", ".delete_temporary.tmp"})
    EXPECT_FALSE(testing::FileIsThere(cut + suffix)) << suffix;
}

// "Patch applied" or "Already applied" only when some target holds the patch:
// with nothing to patch, Patch fails saying where it looked.
TEST_F(E2eTest, APatchWithNothingToPatchFailsSayingWhereItLooked) {
  struct Case {
    const char* name;
    bool targetsThere;  // holding no signature; else absent
  } const cases[] = {{"no target exists", false}, {"no target holds the code", true}};
  const SandboxRow targets[] = {kReleaseControls, kDebugControls, kVcl100Bpl, kReleaseVclLib, kDebugVclLib};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Install();
    for (SandboxRow row : targets) {
      if (c.targetsThere) {
        testing::WriteFileBytes(Name(row), TargetWithoutCode());
      } else {
        ASSERT_TRUE(std::filesystem::remove(Name(row))) << Name(row);
      }
    }
    ASSERT_TRUE(Start());

    ExpectFailure(Window(), App(), "btnPatch", kDefaultHandlerStatus, "Patch failed",
                  "No file could be patched: neither the library folder \"" + Dirs().rootDir +
                      "\\lib\" nor the system folder \"" + Dirs().systemDir +
                      "\" holds a file with the code that this patch changes. Untick \"TWinControl.DefaultHandler "
                      "patch\" to let the System.pas workaround run on its own: while this patch fails, the command "
                      "stops before it.",
                  false);
    ExpectStatus(kDefaultHandlerStatus, "Patch failed", kRed);
    ExpectHidden(kSystemPasStatus);
    for (SandboxRow row : targets) {
      EXPECT_EQ(testing::FileIsThere(Name(row)), c.targetsThere) << Name(row);
      EXPECT_FALSE(testing::FileIsThere(Name(row) + ".org")) << Name(row);
      EXPECT_FALSE(testing::FileIsThere(Name(row) + ".patch.tmp")) << Name(row);
    }
    ExpectSystemDcu(false);
    Reset();
  }
}

// Patched files the user marked read-only: Uninstall parks them under the
// tool's transient names, and deletes them there all the same.
TEST_F(E2eTest, ReadOnlyPatchedFilesLeaveNothingBehind) {
  Install();
  ASSERT_TRUE(Start());
  Window().Click("btnPatch");
  ExpectStatus(kDefaultHandlerStatus, "Patch applied", kGreen);
  ExpectStatus(kSystemPasStatus, "Patch applied", kGreen);
  const SandboxRow readOnly[] = {kReleaseVclLib, kDebugSystemDcu};
  for (SandboxRow row : readOnly) ASSERT_TRUE(::SetFileAttributesA(Name(row).c_str(), FILE_ATTRIBUTE_READONLY));

  Window().Click("btnUninstall");
  ExpectStatus(kDefaultHandlerStatus, "Patch removed", kGreen);
  ExpectStatus(kSystemPasStatus, "Patch removed", kGreen);
  EXPECT_EQ(App().FindMessageBox(), nullptr);
  ExpectDefaultHandlerTargets(false);
  ExpectSystemDcu(false);

  // Whatever a failure left read-only must not block the sandbox's removal.
  for (SandboxRow row : readOnly)
    for (const char* suffix : {"", ".restorefile", ".patch.tmp", ".delete_temporary.tmp"})
      ::SetFileAttributesA((Name(row) + suffix).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A read-only leftover that has another name keeps its attribute, as clearing
// it would change the other name's file too; the box says what to do, and
// doing it lets the next Patch through. (The leftover is the patched copy the
// tool makes: anything else there would be kept for good instead.)
TEST_F(E2eTest, AReadOnlyLeftoverWithAnotherNameSaysWhatToDo) {
  Install();
  const std::string leftover = Name(kReleaseControls) + ".patch.tmp";
  const std::string otherName = Name(kReleaseControls) + ".another-name";
  std::string patchedCopy = File(kReleaseControls).content;
  patchedCopy[File(kReleaseControls).jumpByteAt] = '\xEB';
  testing::WriteFileBytes(otherName, patchedCopy);
  ASSERT_TRUE(::CreateHardLinkA(leftover.c_str(), otherName.c_str(), nullptr)) << ::GetLastError();
  ASSERT_TRUE(::SetFileAttributesA(leftover.c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(Start());

  ExpectFailure(
      Window(), App(), "btnPatch", kDefaultHandlerStatus, "Patch failed",
      "Cannot delete the leftover file \"" + Dirs().rootDir +
          "\\lib\\Controls.dcu.patch.tmp\". If it is read-only, clear that attribute or remove the file "
          "yourself (Quillmend leaves the attribute of a file that has other names, such as hard links), then "
          "try again.",
      false);
  EXPECT_TRUE(testing::FileIsThere(leftover));
  ASSERT_TRUE(::SetFileAttributesA(leftover.c_str(), FILE_ATTRIBUTE_NORMAL));
  Window().Click("btnPatch");
  ExpectStatus(kDefaultHandlerStatus, "Patch applied", kGreen);
  ExpectDefaultHandlerTargets(true);
  EXPECT_TRUE(testing::ReadFileBytes(otherName) == patchedCopy);
  std::filesystem::remove(otherName);
}

// Once a swap is done, a parked name that cannot be deleted (here a leftover
// .restorefile, read-only with another name, the patched copy the tool
// parks there) fails nothing: both fixes are removed and no box shows.
TEST_F(E2eTest, AParkedFileThatCannotBeDeletedAfterItsSwapFailsNothing) {
  Install();
  ASSERT_TRUE(Start());
  Window().Click("btnPatch");
  ExpectStatus(kDefaultHandlerStatus, "Patch applied", kGreen);
  const std::string parked = Name(kReleaseControls) + ".restorefile";
  const std::string otherName = Name(kReleaseControls) + ".another-name";
  testing::WriteFileBytes(otherName, testing::ReadFileBytes(Name(kReleaseControls)));
  ASSERT_TRUE(::CreateHardLinkA(parked.c_str(), otherName.c_str(), nullptr)) << ::GetLastError();
  ASSERT_TRUE(::SetFileAttributesA(parked.c_str(), FILE_ATTRIBUTE_READONLY));

  Window().Click("btnUninstall");
  ExpectStatus(kDefaultHandlerStatus, "Patch removed", kGreen);
  ExpectStatus(kSystemPasStatus, "Patch removed", kGreen);
  EXPECT_EQ(App().FindMessageBox(), nullptr);
  EXPECT_TRUE(testing::ReadFileBytes(Name(kReleaseControls)) == File(kReleaseControls).content);
  EXPECT_FALSE(testing::FileIsThere(Name(kReleaseControls) + ".org"));
  ExpectSystemDcu(false);
  ::SetFileAttributesA(parked.c_str(), FILE_ATTRIBUTE_NORMAL);
  std::filesystem::remove(otherName);
}

// Clicks a button and returns the text of the box the command shows, closing
// it; "" when none shows.
std::string BoxAfter(MainWindow& window, AppProcess& app, const char* button) {
  window.Click(button);
  const HWND box = app.WaitForMessageBox();
  if (!box) return "";
  const std::string text = MessageBoxText(box);
  CloseMessageBox(box);
  WaitUntil([&] { return app.FindMessageBox() == nullptr; });
  return text;
}

// A RAD Studio update after a Patch: new vcl.lib and Controls.dcu beside the
// old ones' backups. The window's Patch and Uninstall leave every byte of the
// new files, and the box says what to do.
TEST_F(E2eTest, AnUpdateAfterAPatchLosesNoByteOfTheNewFiles) {
  Install();
  ASSERT_TRUE(Start());
  Window().Click("btnPatch");
  ExpectStatus(kDefaultHandlerStatus, "Patch applied", kGreen);
  const std::string newControls = Updated(File(kReleaseControls)), newVclLib = Updated(File(kReleaseVclLib));
  ASSERT_TRUE(DeleteFileA(Name(kReleaseControls).c_str()) && DeleteFileA(Name(kReleaseVclLib).c_str()));
  testing::WriteFileBytes(Name(kReleaseControls), newControls);
  testing::WriteFileBytes(Name(kReleaseVclLib), newVclLib);

  EXPECT_EQ(BoxAfter(Window(), App(), "btnPatch"), NotTheOriginal(RootDir() + "\\lib\\Controls.dcu") + "\n\n" +
                                                       NotTheOriginal(RootDir() + "\\lib\\release\\vcl.lib"));
  ExpectStatus(kDefaultHandlerStatus, "Patch failed", kRed);
  EXPECT_EQ(BoxAfter(Window(), App(), "btnUninstall"), NotTheOriginal(RootDir() + "\\Lib\\Controls.dcu") + "\n\n" +
                                                           NotTheOriginal(RootDir() + "\\lib\\release\\vcl.lib"));
  ExpectStatus(kDefaultHandlerStatus, "Uninstall failed", kRed);
  ExpectHidden(kSystemPasStatus);
  EXPECT_TRUE(testing::ReadFileBytes(Name(kReleaseControls)) == newControls);
  EXPECT_TRUE(testing::ReadFileBytes(Name(kReleaseVclLib)) == newVclLib);
  for (SandboxRow row : {kDebugControls, kVcl100Bpl, kDebugVclLib})
    EXPECT_TRUE(testing::ReadFileBytes(Name(row)) == File(row).content) << Name(row);
}

// A ".debugdcu" the workaround did not make: the window's Patch and Uninstall
// of the workaround fail naming both files, and change nothing there.
TEST_F(E2eTest, AForeignDebugdcuIsNeitherAppliedNorRestored) {
  Install();
  const std::string foreign = "an older debug System.dcu";
  testing::WriteFileBytes(Name(kDebugSystemDcu) + ".debugdcu", foreign);
  const std::string unit = RootDir() + File(kDebugSystemDcu).relativeName;
  const std::string release = RootDir() + File(kReleaseSystemDcu).relativeName;
  const std::string message = "\"" + unit +
                              ".debugdcu\" is not the debug unit that the workaround set aside: the workaround is "
                              "installed only while \"" +
                              unit + "\" is the release unit \"" + release +
                              "\" byte for byte, and it is not (a RAD Studio update may have replaced either unit "
                              "since). Move \"" +
                              unit + ".debugdcu\" away, then try again.";
  ASSERT_TRUE(Start());

  EXPECT_EQ(BoxAfter(Window(), App(), "btnPatch"), message);
  ExpectStatus(kDefaultHandlerStatus, "Patch applied", kGreen);
  ExpectStatus(kSystemPasStatus, "Patch failed", kRed);
  EXPECT_EQ(BoxAfter(Window(), App(), "btnUninstall"), message);
  ExpectStatus(kDefaultHandlerStatus, "Patch removed", kGreen);
  ExpectStatus(kSystemPasStatus, "Uninstall failed", kRed);
  EXPECT_TRUE(testing::ReadFileBytes(Name(kDebugSystemDcu)) == File(kDebugSystemDcu).content);
  EXPECT_EQ(testing::ReadFileBytes(Name(kDebugSystemDcu) + ".debugdcu"), foreign);
}

// A patched file whose ".org" was deleted: the window's Uninstall says so and
// shows "Uninstall failed", having put the other rows back.
TEST_F(E2eTest, APatchedFileWithoutItsOrgFailsTheUninstall) {
  Install();
  ASSERT_TRUE(Start());
  Window().Click("chkSystemPasPatch");
  ASSERT_TRUE(WaitUntil([&] { return !Window().Read("chkSystemPasPatch").checked; }));
  Window().Click("btnPatch");
  ExpectStatus(kDefaultHandlerStatus, "Patch applied", kGreen);
  ASSERT_TRUE(DeleteFileA((Name(kReleaseVclLib) + ".org").c_str()));

  const std::string file = RootDir() + File(kReleaseVclLib).relativeName;
  EXPECT_EQ(BoxAfter(Window(), App(), "btnUninstall"), "\"" + file + "\" holds the patch, but its original \"" + file +
                                                           ".org\" is gone: Uninstall cannot put it back.");
  ExpectStatus(kDefaultHandlerStatus, "Uninstall failed", kRed);
  for (SandboxRow row : {kReleaseControls, kDebugControls, kVcl100Bpl, kDebugVclLib})
    EXPECT_TRUE(testing::ReadFileBytes(Name(row)) == File(row).content) << Name(row);
}

// A file that finishing a swap cut short keeps for good: the window's
// Uninstall shows its success and names the kept file in a box; two round
// trips later the kept file is there as it was, and no box came.
TEST_F(E2eTest, AKeptFileSurvivesTwoRoundTrips) {
  Install();
  ASSERT_TRUE(MoveFileA(Name(kDebugVclLib).c_str(), (Name(kDebugVclLib) + ".org").c_str()));
  const std::string former = "what an earlier version of the tool parked: a newer vcl.lib";
  testing::WriteFileBytes(Name(kDebugVclLib) + ".delete_temporary.tmp", former);
  const std::string file = RootDir() + File(kDebugVclLib).relativeName;
  ASSERT_TRUE(Start());

  EXPECT_EQ(BoxAfter(Window(), App(), "btnUninstall"),
            "\"" + file + ".kept\" may hold what \"" + file +
                "\" held before a run that was cut short, and is no copy that Quillmend can make again: Quillmend "
                "keeps it under that name, which it never writes, reuses or deletes. Delete it once you no longer "
                "need it.");
  ExpectStatus(kDefaultHandlerStatus, "Patch removed", kGreen);
  for (int trip = 0; trip < 2; ++trip) {
    for (const char* button : {"btnPatch", "btnUninstall"}) {
      Window().Click(button);
      ExpectStatus(kDefaultHandlerStatus, button == std::string("btnPatch") ? "Patch applied" : "Patch removed",
                   kGreen);
      EXPECT_EQ(App().FindMessageBox(), nullptr) << button;
    }
  }
  EXPECT_EQ(testing::ReadFileBytes(Name(kDebugVclLib) + ".kept"), former);
  ExpectDefaultHandlerTargets(false);
}

}  // namespace
}  // namespace quillmend::e2e
