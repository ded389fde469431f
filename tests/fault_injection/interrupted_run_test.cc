// Patch and Uninstall stopped right after each rename they make, as a power
// loss or a killed process would stop them, and then run again in full: the
// Patch never calls a half-swapped file applied, and the Uninstall afterwards
// always brings back the installation as it was, byte for byte, with nothing
// left beside it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fixes/commands.h"
#include "fixes/install_dirs.h"
#include "fixes/patch_status.h"
#include "fixes/system_pas_workaround.h"
#include "platform/exception.h"
#include "tests/support/fault_injecting_file_system.h"
#include "tests/support/installation.h"
#include "tests/support/recording_fix_reporter.h"

namespace quillmend {
namespace {

using testing::FaultInjectingFileSystem;
using testing::Installation;
using testing::RecordingFixReporter;
using testing::RunStopped;
using testing::WriteFileBytes;
using Files = std::map<std::string, std::string>;

enum class Command { kPatch, kUninstall };

// Both fixes asked for; with an installation, as a front end started on it
// has them, after the start-up probe.
struct Fixes {
  Fixes() = default;
  explicit Fixes(const TInstallDirs& dirs) { ProbeSystemPasWorkaround(dirs, systemPas, NativeFileSystem()); }
  FixReporters Get() { return {defaultHandler, systemPas}; }
  RecordingFixReporter defaultHandler;
  RecordingFixReporter systemPas;
};

void RunCommand(Command command, const TInstallDirs& dirs, Fixes& fixes, FileSystem& fs) {
  if (command == Command::kPatch) {
    RunPatchCommand(dirs, fixes.Get(), fs);
  } else {
    RunUninstallCommand(dirs, fixes.Get(), fs);
  }
}

// The fix shows this status in the end: the last it reported, with nothing
// at all reported where that is psHidden, so that no finding shows instead.
void ExpectShows(const RecordingFixReporter& fix, TPatchStatus status) {
  EXPECT_EQ(fix.Status(), status);
  if (fix.statuses.empty()) {
    EXPECT_TRUE(fix.findings.empty()) << "it shows the finding \"" << fix.findings.back() << "\"";
  }
}

void LayFreshInstallation(const Installation& install) {
  for (int row = 1; row <= 5; ++row) WriteFileBytes(install.Target(row).onDisk, testing::Unpatched(row));
  WriteFileBytes(install.ReleaseUnit(), std::string("release System.dcu\0\x01", 20));
  WriteFileBytes(install.DebugUnit(), std::string("debug System.dcu, more in it\0\xFF", 30));
}

const std::string kDebugUnit = "Lib\\Debug\\System.dcu";  // on disk, relative to RootDir
const char* const kTransientSuffixes[] = {".patch.tmp", ".restorefile", ".delete_temporary.tmp"};

// The installation as it was, byte for byte. A run stopped after its last
// rename, before it deleted what it parked, may leave that one file, which a
// later run leaves alone: it must lie under a transient name and be a whole
// copy of a file of the installation, patched or not.
void ExpectOriginalBack(const Files& disk, const Files& original) {
  std::set<std::string> copies;
  for (const auto& [name, content] : original) copies.insert(content);
  for (int row = 1; row <= 5; ++row) copies.insert(testing::Patched(row));
  for (const auto& [name, content] : original) {
    const auto found = disk.find(name);
    EXPECT_TRUE(found != disk.end() && found->second == content) << name << " is not as it was";
  }
  for (const auto& [name, content] : disk) {
    if (original.count(name)) continue;
    const bool transient =
        std::any_of(std::begin(kTransientSuffixes), std::end(kTransientSuffixes), [&](const char* suffix) {
          const std::string s = suffix;
          return name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
        });
    EXPECT_TRUE(transient && copies.count(content)) << name << " is left over";
    // Beside the debug unit the next command removes such copies, whether or
    // not it runs the workaround.
    EXPECT_NE(name.rfind(kDebugUnit, 0), 0u) << name << " is left beside the debug unit";
  }
}

// The first file, in the order the Patch command walks them, whose name is
// empty while its backup is there; "" when there is none.
std::string FirstCutShort(const Installation& install, const Files& disk) {
  std::vector<std::pair<std::string, std::string>> swaps;  // relative file, backup suffix
  for (int row = 1; row <= 5; ++row) swaps.emplace_back(install.Target(row).relative, ".org");
  swaps.emplace_back(kDebugUnit, ".debugdcu");
  for (const auto& [file, suffix] : swaps)
    if (!disk.count(file) && disk.count(file + suffix)) return file;
  return "";
}

TEST(InterruptedRunTest, AStoppedRunIsNeverCalledAppliedAndUninstallBringsEverythingBack) {
  struct Case {
    const char* name;
    bool installed;  // the stopped command starts from a patched installation
    bool source;     // System.pas is there when the stopped command runs
    Command stopped;
  } const cases[] = {
      {"Patch on a fresh installation", false, false, Command::kPatch},
      {"Uninstall of a patched installation", true, false, Command::kUninstall},
      {"Patch taking the System.pas workaround back", true, true, Command::kPatch},
  };
  for (const Case& c : cases) {
    for (std::size_t k = 1;; ++k) {
      SCOPED_TRACE(std::string(c.name) + ", stopped after rename " + std::to_string(k));
      Installation install;
      LayFreshInstallation(install);
      if (c.installed) {
        Fixes fixes;
        RunCommand(Command::kPatch, install.Dirs(), fixes, NativeFileSystem());
      }
      if (c.source) WriteFileBytes(install.SourceFile(), "unit System;");
      // What the Uninstall at the end must give back.
      Files original;
      {
        Installation fresh;
        LayFreshInstallation(fresh);
        if (c.source) WriteFileBytes(fresh.SourceFile(), "unit System;");
        original = testing::FilesUnder(fresh.Dirs().RootDir);
      }

      FaultInjectingFileSystem stopping{NativeFileSystem()};
      stopping.StopAfterRename(k);
      Fixes stoppedFixes;
      try {
        RunCommand(c.stopped, install.Dirs(), stoppedFixes, stopping);
      } catch (const RunStopped&) {
      }
      if (!stopping.Stopped()) {
        EXPECT_GT(k, 2u) << "the command made no renames";
        break;
      }
      ASSERT_LT(k, 50u) << "the walk does not end";

      const Files disk = testing::FilesUnder(install.Dirs().RootDir);
      const std::string cutShort = FirstCutShort(install, disk);
      // The automatic removal finishes a System.pas swap cut short itself.
      const bool patchFails = !cutShort.empty() && !(c.source && cutShort == kDebugUnit);
      Fixes patchFixes(install.Dirs());
      std::string failure;
      try {
        RunCommand(Command::kPatch, install.Dirs(), patchFixes, NativeFileSystem());
      } catch (const Exception& e) {
        failure = e.what();
      }
      if (patchFails) {
        EXPECT_NE(failure.find(" is missing; its original is kept in "), std::string::npos) << failure;
        const bool systemPas = cutShort == kDebugUnit;
        ExpectShows(systemPas ? patchFixes.systemPas : patchFixes.defaultHandler, psFailed);
        // The half-swapped file is left for the Uninstall, its backup as it was.
        const Files afterPatch = testing::FilesUnder(install.Dirs().RootDir);
        const std::string backup = cutShort + (systemPas ? ".debugdcu" : ".org");
        EXPECT_FALSE(afterPatch.count(cutShort)) << cutShort << " was made";
        EXPECT_TRUE(afterPatch.count(backup) && afterPatch.at(backup) == disk.at(backup)) << backup << " changed";
      } else {
        EXPECT_EQ(failure, "");
      }

      Fixes uninstallFixes(install.Dirs());
      EXPECT_NO_THROW(RunCommand(Command::kUninstall, install.Dirs(), uninstallFixes, NativeFileSystem()));
      ExpectShows(uninstallFixes.defaultHandler, psRemoved);
      ExpectOriginalBack(testing::FilesUnder(install.Dirs().RootDir), original);
    }
  }
}

// A stopped run's last rename leaves the release copy it parked beside the
// debug unit; with System.pas there the workaround is not offered again. The
// next start only reads; the next command removes the copy when it is the
// release unit byte for byte, and leaves anything else.
TEST(InterruptedRunTest, TheNextCommandRemovesAReleaseCopyParkedBesideTheDebugUnit) {
  struct Case {
    const char* name;
    Command stopped;
    const char* parked;  // suffix of the debug unit
    bool replaced;       // the parked file holds something else by the next start
    Command next;
  } const cases[] = {
      {"automatic removal, then Patch", Command::kPatch, ".restorefile", false, Command::kPatch},
      {"Uninstall, then Uninstall", Command::kUninstall, ".patch.tmp", false, Command::kUninstall},
      {"automatic removal, another file under the name", Command::kPatch, ".restorefile", true, Command::kPatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation install;
    LayFreshInstallation(install);
    {
      Fixes fixes;
      RunCommand(Command::kPatch, install.Dirs(), fixes, NativeFileSystem());
    }
    WriteFileBytes(install.SourceFile(), "unit System;");
    FaultInjectingFileSystem stopping{NativeFileSystem()};
    stopping.StopAfterRename(2);  // the System.pas swap's last
    Fixes stoppedFixes;
    stoppedFixes.defaultHandler.selected = false;
    try {
      RunCommand(c.stopped, install.Dirs(), stoppedFixes, stopping);
    } catch (const RunStopped&) {
    }
    const std::string parked = install.DebugUnit() + c.parked;
    ASSERT_TRUE(NativeFileSystem().Exists(parked));
    if (c.replaced) {
      testing::RemoveFromDisk(parked);
      WriteFileBytes(parked, "someone's own file");
    }
    const std::string content = testing::ReadFileBytes(parked);

    Fixes started(install.Dirs());

    EXPECT_EQ(testing::ReadFileBytes(parked), content) << "the start changed it";
    EXPECT_TRUE(started.systemPas.Withdrawn());
    EXPECT_EQ(started.systemPas.findings, std::vector<std::string>{"System.pas exists"});
    EXPECT_TRUE(started.systemPas.statuses.empty());

    RunCommand(c.next, install.Dirs(), started, NativeFileSystem());

    EXPECT_EQ(NativeFileSystem().Exists(parked), c.replaced);
    if (c.replaced) {
      EXPECT_EQ(testing::ReadFileBytes(parked), content);
    }
  }
}

// A file under a transient name that finishing a swap cut short cannot prove
// a copy of the tool's may hold content found nowhere else (a newer library
// file, a debug unit replaced meanwhile). The command that finishes the swap
// puts the backup back, moves that file to a kept name of its own and returns
// it once both fixes have shown their success, or names it after a failure's
// message. Later commands never touch the kept name.
TEST(InterruptedRunTest, ACommandThatKeepsAFilesFormerContentNamesIt) {
  struct Case {
    const char* name;
    bool systemPas;  // else the DefaultHandler patch
    Command finishing;
    bool laterRowFails;  // the last DefaultHandler row's uninstall fails
    TPatchStatus defaultHandlerShows;
    TPatchStatus systemPasShows;
  } const cases[] = {
      {"a scratch file beside a swap cut short, then Uninstall", false, Command::kUninstall, false, psRemoved,
       psNothingToDo},
      {"a scratch file beside a swap cut short, then an Uninstall that fails later", false, Command::kUninstall, true,
       psUninstallFailed, psHidden},
      {"a parked file beside an automatic removal cut short, then Patch", true, Command::kPatch, false,
       psAlreadyApplied, psRemoved},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation install;
    LayFreshInstallation(install);
    const std::string file = c.systemPas ? install.DebugUnit() : install.Target(1).uninstallName;
    const std::string backup = file + (c.systemPas ? ".debugdcu" : ".org");
    const std::string former = c.systemPas ? "a debug unit put there meanwhile" : testing::Unpatched(1, 1);
    std::string left;  // where the cut-short run left the former content
    if (c.systemPas) {
      // An automatic removal stopped after its first rename, over a file that
      // was put in the debug unit's place meanwhile.
      Fixes fixes;
      RunCommand(Command::kPatch, install.Dirs(), fixes, NativeFileSystem());
      WriteFileBytes(install.SourceFile(), "unit System;");
      testing::RemoveFromDisk(file);
      left = file + ".restorefile";
      WriteFileBytes(left, former);
    } else {
      // As an earlier version's Patch over a backup that was not the file's
      // own left it, stopped after its first rename.
      testing::RemoveFromDisk(install.Target(1).onDisk);
      WriteFileBytes(backup, testing::Unpatched(1));
      left = file + ".delete_temporary.tmp";
      WriteFileBytes(left, former);
    }
    ASSERT_EQ(testing::ReadFileBytes(left), former);
    const std::string original = testing::ReadFileBytes(backup);

    std::string failure;
    if (c.laterRowFails) {
      const testing::TargetNames last = install.Target(5);
      WriteFileBytes(last.onDisk, testing::Patched(5));
      WriteFileBytes(last.onDisk + ".org", testing::Unpatched(5));
      testing::MakeFolder(last.onDisk + ".restorefile");
      failure = "\"" + last.uninstallName + ".restorefile\" is a folder, not a file\n\n";
    }
    const std::string kept = file + ".kept";
    const std::string note = "\"" + kept + "\" may hold what \"" + file +
                             "\" held before a run that was cut short, and is no copy that Quillmend can make again: "
                             "Quillmend keeps it under that name, which it never writes, reuses or deletes. Delete it "
                             "once you no longer need it.";

    Fixes fixes(install.Dirs());
    KeptFiles returned;
    try {
      returned = c.finishing == Command::kPatch ? RunPatchCommand(install.Dirs(), fixes.Get(), NativeFileSystem())
                                                : RunUninstallCommand(install.Dirs(), fixes.Get(), NativeFileSystem());
      EXPECT_FALSE(c.laterRowFails) << "nothing raised";
      EXPECT_EQ(DescribeKept(returned), note);
    } catch (const Exception& e) {
      EXPECT_TRUE(c.laterRowFails) << e.what();
      EXPECT_EQ(std::string(e.what()), failure + note);
    }
    ExpectShows(fixes.defaultHandler, c.defaultHandlerShows);
    ExpectShows(fixes.systemPas, c.systemPasShows);
    EXPECT_EQ(testing::ReadFileBytes(file), original);
    EXPECT_FALSE(NativeFileSystem().Exists(left));
    EXPECT_EQ(testing::ReadFileBytes(kept), former);

    // Two round trips later the kept file is there as it was, and nothing new is kept.
    if (c.laterRowFails) std::filesystem::remove(testing::LocalPath(install.Target(5).onDisk + ".restorefile"));
    for (int trip = 0; trip < 2; ++trip) {
      for (const Command command : {Command::kPatch, Command::kUninstall}) {
        Fixes again(install.Dirs());
        const KeptFiles more = command == Command::kPatch
                                   ? RunPatchCommand(install.Dirs(), again.Get(), NativeFileSystem())
                                   : RunUninstallCommand(install.Dirs(), again.Get(), NativeFileSystem());
        EXPECT_TRUE(more.empty()) << DescribeKept(more);
      }
    }
    EXPECT_EQ(testing::ReadFileBytes(kept), former);
  }
}

}  // namespace
}  // namespace quillmend
