// The Patch and Uninstall commands as the window runs them, called directly
// with its controls and through its buttons: both labels hidden first, the
// ticked fixes run DefaultHandler patch first, and a failing first fix
// skipping the second.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/main_frm.h"
#include "fixes/commands.h"
#include "fixes/install_dirs.h"
#include "platform/exception.h"
#include "platform/paths.h"
#include "tests/support/fault_injecting_file_system.h"
#include "tests/support/installation.h"
#include "tests/support/system_never_asked.h"
#include "widgets/controls.h"

namespace quillmend {
namespace {

using testing::ContentNames;
using testing::DescribedFilesUnder;
using testing::Installation;
using testing::Patched;
using testing::Unpatched;
using testing::WriteFileBytes;
using Files = std::map<std::string, std::string>;

// A status label hidden and empty.
void ExpectHiddenAndEmpty(const widgets::TLabel& label) {
  EXPECT_EQ(label.Caption(), "") << label.Name();
  EXPECT_FALSE(label.Visible()) << label.Name();
}

const std::string kRelease = "release System.dcu";
const std::string kDebug = "debug System.dcu";

// Keeps every showing and hiding of the status labels, in order.
class LabelEvents : public widgets::ControlPeer {
 public:
  void Changed(widgets::TControl& control, widgets::Change what) override {
    if (what != widgets::Change::kVisible) return;
    events.push_back(control.Name() + (control.Visible() ? " shows " + control.Caption() : " hidden"));
  }
  std::vector<std::string> events;
};

enum class Command { kPatch, kUninstall };
enum class Via { kFunction, kButton };

const char* NameOf(Command command, Via via) {
  if (command == Command::kPatch) return via == Via::kFunction ? "RunPatchCommand" : "btnPatch";
  return via == Via::kFunction ? "RunUninstallCommand" : "btnUninstall";
}

// A fresh installation with the window over it, one for each case.
struct WindowOverInstallation {
  // Neither fix installed, or both.
  explicit WindowOverInstallation(bool installed) {
    form.InstallDirs = install.Dirs();
    form.lblDefaultHandlerPatchStatus.SetPeer(&labels);
    form.lblSystemPasPatchStatus.SetPeer(&labels);
    for (int row = 1; row <= 5; ++row) {
      WriteFileBytes(install.Target(row).onDisk, installed ? Patched(row) : Unpatched(row));
      if (installed) WriteFileBytes(install.Target(row).onDisk + ".org", Unpatched(row));
    }
    WriteFileBytes(install.ReleaseUnit(), kRelease);
    WriteFileBytes(install.DebugUnit(), installed ? kRelease : kDebug);
    if (installed) WriteFileBytes(install.DebugBackup(), kDebug);
  }
  WindowOverInstallation(const WindowOverInstallation&) = delete;
  WindowOverInstallation& operator=(const WindowOverInstallation&) = delete;

  void Run(Command command, Via via) {
    const FixReporters controls{form.DefaultHandlerFix(), form.SystemPasFix()};
    if (via == Via::kButton) {
      (command == Command::kPatch ? form.btnPatch : form.btnUninstall).Click();
    } else if (command == Command::kPatch) {
      RunPatchCommand(install.Dirs(), controls, fs);
    } else {
      RunUninstallCommand(install.Dirs(), controls, fs);
    }
  }

  Files Disk() const {
    ContentNames names = {{kRelease, "release"}, {kDebug, "debug"}, {testing::UnsafeContent(), "unsafe"}};
    for (int row = 1; row <= 5; ++row) {
      names.emplace_back(Unpatched(row), "unpatched");
      names.emplace_back(Patched(row), "patched");
    }
    return DescribedFilesUnder(install.Dirs().RootDir, names);
  }
  // What the disk holds for each fix, installed or not.
  Files DefaultHandlerFiles(bool installed) const {
    Files files;
    for (int row = 1; row <= 5; ++row) {
      files[install.Target(row).relative] = installed ? "patched" : "unpatched";
      if (installed) files[install.Target(row).relative + ".org"] = "unpatched";
    }
    return files;
  }
  static Files SystemPasFiles(bool installed) {
    Files files = {{"Lib\\System.dcu", "release"}, {"Lib\\Debug\\System.dcu", installed ? "release" : "debug"}};
    if (installed) files["Lib\\Debug\\System.dcu.debugdcu"] = "debug";
    return files;
  }
  bool NamedSystemPasFile() const {
    return fs.Named(install.ReleaseUnit()) || fs.Named(install.DebugUnit()) || fs.Named(install.SourceFile());
  }
  bool NamedDefaultHandlerTarget() const {
    for (int row = 1; row <= 5; ++row)
      if (fs.Named(install.Target(row).installName)) return true;
    return false;
  }

  Installation install;
  testing::RecordingFileSystem fs;
  LabelEvents labels;
  TFormMain form{fs, testing::SystemNeverAsked()};
};

Files Both(Files a, const Files& b) {
  a.insert(b.begin(), b.end());
  return a;
}

const Via kVias[] = {Via::kFunction, Via::kButton};

TEST(CommandsTest, BothTickedRunBothFixesTheDefaultHandlerFirst) {
  struct Case {
    Command command;
    bool installedBefore;
    const char* outcome;
  } const cases[] = {{Command::kPatch, false, "Patch applied"}, {Command::kUninstall, true, "Patch removed"}};
  for (const Case& c : cases) {
    for (const Via via : kVias) {
      SCOPED_TRACE(NameOf(c.command, via));
      WindowOverInstallation s(c.installedBefore);

      s.Run(c.command, via);

      const std::vector<std::string> events = {std::string("lblDefaultHandlerPatchStatus shows ") + c.outcome,
                                               std::string("lblSystemPasPatchStatus shows ") + c.outcome};
      EXPECT_EQ(s.labels.events, events);
      const bool installedAfter = !c.installedBefore;
      EXPECT_EQ(s.Disk(), Both(s.DefaultHandlerFiles(installedAfter), s.SystemPasFiles(installedAfter)));
    }
  }
}

TEST(CommandsTest, AnUntickedFixIsLeftAloneAndItsLabelHidden) {
  struct Case {
    const char* name;
    bool defaultHandler, systemPas;
    Command command;
    const char* defaultHandlerShows;  // "" for hidden
    const char* systemPasShows;
  } const cases[] = {
      {"only DefaultHandler, Patch", true, false, Command::kPatch, "Patch applied", ""},
      {"only System.pas, Patch", false, true, Command::kPatch, "", "Patch applied"},
      {"only DefaultHandler, Uninstall", true, false, Command::kUninstall, "Patch removed", ""},
      {"only System.pas, Uninstall", false, true, Command::kUninstall, "", "Patch removed"},
      {"neither, Patch", false, false, Command::kPatch, "", ""},
      {"neither, Uninstall", false, false, Command::kUninstall, "", ""},
  };
  for (const Case& c : cases) {
    for (const Via via : kVias) {
      SCOPED_TRACE(std::string(c.name) + ", " + NameOf(c.command, via));
      const bool installedBefore = c.command == Command::kUninstall;
      WindowOverInstallation s(installedBefore);
      s.form.chkDefaultHandlerPatch.SetChecked(c.defaultHandler);
      s.form.chkSystemPasPatch.SetChecked(c.systemPas);

      s.Run(c.command, via);

      const auto expectLabel = [](const widgets::TLabel& label, const char* text) {
        if (*text == '\0') {
          ExpectHiddenAndEmpty(label);
        } else {
          EXPECT_EQ(label.Caption(), text);
          EXPECT_TRUE(label.Visible());
        }
      };
      expectLabel(s.form.lblDefaultHandlerPatchStatus, c.defaultHandlerShows);
      expectLabel(s.form.lblSystemPasPatchStatus, c.systemPasShows);
      EXPECT_EQ(s.NamedDefaultHandlerTarget(), c.defaultHandler);
      EXPECT_EQ(s.NamedSystemPasFile(), c.systemPas);
      EXPECT_EQ(s.Disk(), Both(s.DefaultHandlerFiles(installedBefore != c.defaultHandler),
                               s.SystemPasFiles(installedBefore != c.systemPas)));
    }
  }
}

TEST(CommandsTest, AFailingFirstFixSkipsTheSecondAndReachesTheCaller) {
  struct Case {
    Command command;
    const char* status;
  } const cases[] = {{Command::kPatch, "Patch failed"}, {Command::kUninstall, "Uninstall failed"}};
  for (const Case& c : cases) {
    for (const Via via : kVias) {
      SCOPED_TRACE(NameOf(c.command, via));
      const bool installedBefore = c.command == Command::kUninstall;
      WindowOverInstallation s(installedBefore);
      const testing::TargetNames first = s.install.Target(1);
      std::string expectedMessage;
      Files after = Both(s.DefaultHandlerFiles(installedBefore), s.SystemPasFiles(installedBefore));
      if (c.command == Command::kPatch) {
        WriteFileBytes(first.onDisk, testing::UnsafeContent());
        expectedMessage = "It is unsafe to patch the file \"" + first.installName + "\"";
        after[first.relative] = "unsafe";
      } else {
        testing::MakeFolder(first.onDisk + ".restorefile");
        expectedMessage = "\"" + first.uninstallName + ".restorefile\" is a folder, not a file";
      }

      try {
        s.Run(c.command, via);
        ADD_FAILURE() << "nothing raised";
      } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), expectedMessage);
      }

      const std::vector<std::string> events = {std::string("lblDefaultHandlerPatchStatus shows ") + c.status};
      EXPECT_EQ(s.labels.events, events);
      ExpectHiddenAndEmpty(s.form.lblSystemPasPatchStatus);
      EXPECT_FALSE(s.NamedSystemPasFile()) << "the second fix ran";
      EXPECT_EQ(s.Disk(), after);
    }
  }
}

TEST(CommandsTest, ACommandAfterAFailedOneStartsWithBothLabelsHidden) {
  struct Case {
    const char* name;
    bool firstFails;  // else the second fix fails
    Command next;
    bool nextDefaultHandler;
    std::vector<std::string> nextEvents;
  } const cases[] = {
      // clang-format off
      {"first fix failed, then Patch", true, Command::kPatch, false,
       {"lblDefaultHandlerPatchStatus hidden", "lblSystemPasPatchStatus shows Patch applied"}},
      {"second fix failed, then Uninstall", false, Command::kUninstall, true,
       {"lblDefaultHandlerPatchStatus hidden", "lblSystemPasPatchStatus hidden",
        "lblDefaultHandlerPatchStatus shows Patch removed", "lblSystemPasPatchStatus shows Nothing to do"}},
      // clang-format on
  };
  for (const Case& c : cases) {
    for (const Via via : kVias) {
      SCOPED_TRACE(std::string(c.name) + ", " + NameOf(c.next, via));
      WindowOverInstallation s(false);
      if (c.firstFails) {
        WriteFileBytes(s.install.Target(1).onDisk, testing::UnsafeContent());
      } else {
        testing::RemoveFromDisk(s.install.DebugUnit());
      }
      EXPECT_THROW(s.Run(Command::kPatch, via), Exception);
      s.labels.events.clear();
      s.form.chkDefaultHandlerPatch.SetChecked(c.nextDefaultHandler);

      s.Run(c.next, via);

      EXPECT_EQ(s.labels.events, c.nextEvents);
      // The new text never shows in the failure's red.
      const widgets::TLabel& systemPas = s.form.lblSystemPasPatchStatus;
      EXPECT_EQ(systemPas.Font().Color, c.firstFails ? widgets::TColor{0x008000} : widgets::TColor{0xFF0000});
    }
  }
}

// Once a swap is done, a parked file that cannot be deleted fails nothing: the
// walk goes on, the second fix runs, and a withdrawn fix stays withdrawn.
TEST(CommandsTest, AFileThatCannotBeDeletedAfterItsSwapFailsNothing) {
  struct Case {
    const char* name;
    bool installed;
    bool source;  // System.pas is there
    Command command;
    std::string undeletable;  // relative to RootDir
    const char* defaultHandlerShows;
    const char* systemPasShows;
    Files expected;  // some files afterwards, by their described content; "" for none
  } const cases[] = {
      // clang-format off
      {"Patch over a first backup", false, false, Command::kPatch, "Lib\\Controls.dcu.delete_temporary.tmp",
       "Patch applied", "Patch applied",
       {{"Lib\\Controls.dcu", "patched"}, {"Lib\\Controls.dcu.delete_temporary.tmp", "unpatched"},
        {"Lib\\Debug\\vcl.lib", "patched"}, {"Lib\\Debug\\System.dcu", "release"}}},
      {"Uninstall", true, false, Command::kUninstall, "Lib\\Controls.dcu.restorefile", "Patch removed",
       "Patch removed", {{"Lib\\Controls.dcu", "unpatched"}, {"Lib\\Controls.dcu.restorefile", "patched"},
                         {"Lib\\Debug\\vcl.lib", "unpatched"}, {"Lib\\Debug\\System.dcu", "debug"}}},
      {"Uninstall of the System.pas workaround", true, false, Command::kUninstall,
       "Lib\\Debug\\System.dcu.patch.tmp", "Patch removed", "Patch removed",
       {{"Lib\\Debug\\System.dcu", "debug"}, {"Lib\\Debug\\System.dcu.patch.tmp", "release"},
        {"Lib\\Debug\\System.dcu.debugdcu", ""}}},
      {"automatic removal", true, true, Command::kPatch, "Lib\\Debug\\System.dcu.restorefile", "Already applied",
       "Patch removed", {{"Lib\\Debug\\System.dcu", "debug"}, {"Lib\\Debug\\System.dcu.restorefile", "release"},
                         {"Lib\\Debug\\System.dcu.debugdcu", ""}}},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowOverInstallation s(c.installed);
    // A first backup from before, which a Patch keeps.
    if (!c.installed) WriteFileBytes(s.install.Target(1).onDisk + ".org", Unpatched(1));
    if (c.source) WriteFileBytes(s.install.SourceFile(), "unit System;");
    testing::FaultInjectingFileSystem fs{NativeFileSystem()};
    fs.MakeUndeletable(s.install.Root("\\" + c.undeletable));
    const FixReporters fixes{s.form.DefaultHandlerFix(), s.form.SystemPasFix()};
    const auto run = [&] {
      if (c.command == Command::kPatch) {
        RunPatchCommand(s.install.Dirs(), fixes, fs);
      } else {
        RunUninstallCommand(s.install.Dirs(), fixes, fs);
      }
    };

    EXPECT_NO_THROW(run());
    EXPECT_EQ(s.form.lblDefaultHandlerPatchStatus.Caption(), c.defaultHandlerShows);
    EXPECT_EQ(s.form.lblSystemPasPatchStatus.Caption(), c.systemPasShows);
    const bool withdrawn = c.source;
    EXPECT_EQ(s.form.chkSystemPasPatch.Checked(), !withdrawn);
    EXPECT_EQ(s.form.chkSystemPasPatch.Enabled(), !withdrawn);
    // A second Patch in the same run leaves a withdrawn fix alone.
    if (withdrawn) {
      EXPECT_NO_THROW(run());
      ExpectHiddenAndEmpty(s.form.lblSystemPasPatchStatus);
    }
    const Files disk = s.Disk();
    for (const auto& [name, content] : c.expected) {
      const auto found = disk.find(name);
      EXPECT_EQ(found == disk.end() ? "" : found->second, content) << name;
    }
  }
}

// When the backup cannot take the missing file's name back, Uninstall fails
// and says where the original is; nothing moves.
TEST(CommandsTest, AnUninstallThatCannotFinishASwapCutShortFailsNamingWhereTheOriginalIs) {
  struct Case {
    const char* name;
    std::string missing;  // relative to RootDir
    std::string backup;
    bool defaultHandler;  // the fix that finishes it
  } const cases[] = {
      {"a DefaultHandler target", "Lib\\Debug\\Controls.dcu", "Lib\\Debug\\Controls.dcu.org", true},
      {"the debug System.dcu", "Lib\\Debug\\System.dcu", "Lib\\Debug\\System.dcu.debugdcu", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowOverInstallation s(true);
    testing::RemoveFromDisk(s.install.Root("\\" + c.missing));
    s.form.chkDefaultHandlerPatch.SetChecked(c.defaultHandler);
    const Files before = s.Disk();
    const std::string missing = s.install.Root("\\" + c.missing), backup = s.install.Root("\\" + c.backup);
    testing::FaultInjectingFileSystem fs{NativeFileSystem()};
    fs.MakeUnrenamable(backup);

    try {
      RunUninstallCommand(s.install.Dirs(), {s.form.DefaultHandlerFix(), s.form.SystemPasFix()}, fs);
      ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot rename file \"" + backup + "\" to \"" + ExtractFileName(missing) +
                                           "\": \"" + missing + "\" is still missing, and its original is kept in \"" +
                                           backup + "\"");
    }
    const widgets::TLabel& status =
        c.defaultHandler ? s.form.lblDefaultHandlerPatchStatus : s.form.lblSystemPasPatchStatus;
    EXPECT_EQ(status.Caption(), "Uninstall failed");
    const Files after = s.Disk();
    EXPECT_EQ(after.count(c.missing), 0u) << c.missing << " was made";
    EXPECT_EQ(after.count(c.backup) ? after.at(c.backup) : "gone", before.at(c.backup));
  }
}

}  // namespace
}  // namespace quillmend
