// TFormMain on the headless widget side: the state as created, the idle-time
// enabling of Patch and Uninstall, the check boxes greying their descriptions,
// the status labels keeping their right edge, and Quit. Where the controls sit
// and what they show is compared with the layout table on real windows.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/fix_controls.h"
#include "app/main_frm.h"
#include "fixes/default_handler_patch.h"
#include "fixes/install_dirs.h"
#include "fixes/patch_status.h"
#include "fixes/system_pas_workaround.h"
#include "platform/exception.h"
#include "tests/support/command_lock_holder.h"
#include "tests/support/fault_injecting_file_system.h"
#include "tests/support/installation.h"
#include "tests/support/system_never_asked.h"
#include "tests/support/temp_dir.h"
#include "widgets/controls.h"

namespace quillmend {
namespace {

TEST(MainFormTest, AsCreatedBothFixesAreOfferedAndNothingIsShown) {
  TFormMain form(NativeFileSystem(), testing::SystemNeverAsked());

  for (const widgets::TCheckBox* box : {&form.chkDefaultHandlerPatch, &form.chkSystemPasPatch}) {
    SCOPED_TRACE(box->Name());
    EXPECT_TRUE(box->Checked());
    EXPECT_TRUE(box->Enabled());
  }
  EXPECT_TRUE(form.lblDefaultHandlerPatchDescr.Enabled());
  EXPECT_TRUE(form.lblSystemPasPatchDescr.Enabled());
  EXPECT_FALSE(form.lblDefaultHandlerPatchStatus.Visible());
  EXPECT_FALSE(form.lblSystemPasPatchStatus.Visible());
  for (const widgets::TButton* button : {&form.btnPatch, &form.btnUninstall, &form.btnQuit}) {
    SCOPED_TRACE(button->Name());
    EXPECT_TRUE(button->Enabled());
  }
}

TEST(MainFormTest, UpdateActionsEnablesTheCommandsExactlyWhileAFixIsTicked) {
  struct Case {
    const char* name;
    bool defaultHandlerTicked;
    bool systemPasTicked;
    bool probeFindsSystemPas;  // the start-up probe unticks and disables the second box
    bool commandsEnabled;
  } const cases[] = {
      {"both ticked", true, true, false, true},
      {"only the first ticked", true, false, false, true},
      {"only the second ticked", false, true, false, true},
      {"neither ticked", false, false, false, false},
      {"second disabled by the probe, first ticked", true, true, true, true},
      {"second disabled by the probe, first unticked", false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir root;
    if (c.probeFindsSystemPas) {
      testing::WriteFileBytes(root.Join("\\source\\Win32\\rtl\\sys\\System.pas"), "unit System;");
    }
    TFormMain form(NativeFileSystem(), testing::SystemNeverAsked());
    ProbeSystemPasWorkaround(TInstallDirs{root.Path(), root.Path()}, form.SystemPasFix(), NativeFileSystem());
    ASSERT_EQ(form.chkSystemPasPatch.Enabled(), !c.probeFindsSystemPas);
    form.chkDefaultHandlerPatch.SetChecked(c.defaultHandlerTicked);
    if (!c.probeFindsSystemPas) form.chkSystemPasPatch.SetChecked(c.systemPasTicked);
    // From the opposite state, and out of step with each other.
    form.btnPatch.SetEnabled(!c.commandsEnabled);
    form.btnUninstall.SetEnabled(c.commandsEnabled);

    form.UpdateActions();

    EXPECT_EQ(form.btnPatch.Enabled(), c.commandsEnabled);
    EXPECT_EQ(form.btnUninstall.Enabled(), c.commandsEnabled);
    EXPECT_TRUE(form.btnQuit.Enabled());
  }
}

TEST(MainFormTest, ACheckBoxGreysItsDescriptionAtOnceByClickOrByCode) {
  struct Case {
    const char* name;
    widgets::TCheckBox TFormMain::*box;
    widgets::TLabel TFormMain::*descr;
    widgets::TLabel TFormMain::*otherDescr;
    bool byCode;
  } const cases[] = {
      {"DefaultHandler by click", &TFormMain::chkDefaultHandlerPatch, &TFormMain::lblDefaultHandlerPatchDescr,
       &TFormMain::lblSystemPasPatchDescr, false},
      {"DefaultHandler by code", &TFormMain::chkDefaultHandlerPatch, &TFormMain::lblDefaultHandlerPatchDescr,
       &TFormMain::lblSystemPasPatchDescr, true},
      {"System.pas by click", &TFormMain::chkSystemPasPatch, &TFormMain::lblSystemPasPatchDescr,
       &TFormMain::lblDefaultHandlerPatchDescr, false},
      {"System.pas by code", &TFormMain::chkSystemPasPatch, &TFormMain::lblSystemPasPatchDescr,
       &TFormMain::lblDefaultHandlerPatchDescr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFormMain form(NativeFileSystem(), testing::SystemNeverAsked());
    widgets::TCheckBox& box = form.*c.box;
    const auto change = [&](bool ticked) {
      if (c.byCode) {
        box.SetChecked(ticked);
      } else {
        box.Toggle();
      }
    };

    change(false);
    EXPECT_FALSE(box.Checked());
    EXPECT_FALSE((form.*c.descr).Enabled()) << "unticked, the description is not greyed";
    EXPECT_TRUE((form.*c.otherDescr).Enabled());

    change(true);
    EXPECT_TRUE(box.Checked());
    EXPECT_TRUE((form.*c.descr).Enabled()) << "ticked again, the description stays greyed";
  }
}

TEST(MainFormTest, AStatusLabelKeepsItsRightEdgeWhateverItShows) {
  struct Case {
    const char* name;
    widgets::TLabel TFormMain::*label;
  } const cases[] = {
      {"DefaultHandler status", &TFormMain::lblDefaultHandlerPatchStatus},
      {"System.pas status", &TFormMain::lblSystemPasPatchStatus},
  };
  const TPatchStatus codes[] = {psUninstallFailed, psNothingToDo, psHidden, psAlreadyApplied, psUninstallFailed};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFormMain form(NativeFileSystem(), testing::SystemNeverAsked());
    widgets::TLabel& label = form.*c.label;
    const widgets::ControlBounds designed = label.Bounds();
    for (const TPatchStatus code : codes) {
      SCOPED_TRACE("code " + std::to_string(code));
      ShowStatus(label, code);
      const widgets::ControlBounds& b = label.Bounds();
      EXPECT_EQ(b.Right(), designed.Right());
      EXPECT_EQ(b.Top, designed.Top);
      EXPECT_EQ(b.Width, widgets::CurrentTextMeasurer().Measure(label.Font(), label.Caption()).width);
      if (code != psHidden) {
        EXPECT_GT(b.Width, 0);
      }
    }
  }
}

TEST(MainFormTest, QuitClosesTheWindow) {
  TFormMain form(NativeFileSystem(), testing::SystemNeverAsked());
  ASSERT_FALSE(form.CloseRequested());

  form.btnQuit.Click();

  EXPECT_TRUE(form.CloseRequested());
}

// A DefaultHandler patch that found nothing to patch stops the command before
// the workaround; the window's advice names the box to untick by its caption,
// and only where unticking it lets the workaround run: its box ticked and enabled.
TEST(MainFormTest, TheAdviceToUntickThePatchOnlyWhereTheWorkaroundWouldRun) {
  struct Case {
    const char* name;
    bool checked, enabled;
    bool advice;
  } const cases[] = {
      {"the workaround ticked", true, true, true},
      {"the workaround unticked", false, true, false},
      {"the workaround withdrawn", false, false, false},
      {"the workaround ticked but disabled", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::Installation install;
    TFormMain form(NativeFileSystem(), testing::SystemNeverAsked());
    form.chkSystemPasPatch.SetChecked(c.checked);
    form.chkSystemPasPatch.SetEnabled(c.enabled);
    std::string failure;
    try {
      ApplyDefaultHandlerPatch(install.Dirs(), form.DefaultHandlerFix(), NativeFileSystem());
    } catch (const Exception& e) {
      failure = e.what();
    }
    const std::string message = "No file could be patched: neither the library folder \"" + install.Dirs().RootDir +
                                "\\lib\" nor the system folder \"" + install.Dirs().SystemDir +
                                "\" holds a file with the code that this patch changes.";
    EXPECT_EQ(failure, c.advice ? message +
                                      " Untick \"TWinControl.DefaultHandler patch\" to let the System.pas workaround "
                                      "run on its own: while this patch fails, the command stops before it."
                                : message);
  }
}

TEST(MainFormTest, PatchAndUninstallWaitBrieflyForAnotherCommandThenChangeNothing) {
  using Clock = std::chrono::steady_clock;
  for (const bool patch : {true, false}) {
    SCOPED_TRACE(patch ? "Patch" : "Uninstall");
    testing::Installation install;
    for (int row = 1; row <= 5; ++row) testing::WriteFileBytes(install.Target(row).onDisk, testing::Unpatched(row));
    testing::WriteFileBytes(install.ReleaseUnit(), "release");
    testing::WriteFileBytes(install.DebugUnit(), "debug");
    const auto before = testing::FilesUnder(install.Dirs().RootDir);
    testing::FaultInjectingFileSystem files(NativeFileSystem());
    testing::PrivateCommandLock lock;
    TFormMain form(files, testing::SystemNeverAsked(), lock.Get());
    form.InstallDirs = install.Dirs();
    widgets::TButton& button = patch ? form.btnPatch : form.btnUninstall;
    form.DefaultHandlerFix().ShowStatus(psApplied);

    {
      testing::CommandLockHolder other(lock.Get());
      const auto start = Clock::now();
      try {
        button.Click();
        ADD_FAILURE() << "the command ran";
      } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "Another Quillmend command is running. Try again once it has ended.");
      }
      const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
      EXPECT_GE(waited, 1500);
      EXPECT_LE(waited, 5000);
      EXPECT_EQ(files.Count(), 0u) << "it looked at the installation";
      EXPECT_EQ(testing::FilesUnder(install.Dirs().RootDir), before);
      EXPECT_TRUE(form.lblDefaultHandlerPatchStatus.Visible()) << "the labels were hidden";
    }

    // Another command that ends within the wait: the click goes on after it.
    testing::CommandLockHolder brief(lock.Get(), 300);
    button.Click();
    EXPECT_EQ(form.lblDefaultHandlerPatchStatus.Caption(), patch ? "Patch applied" : "Nothing to do");
  }
}

}  // namespace
}  // namespace quillmend
