// The System.pas workaround over real files: the start-up probe and both
// directions in each state of the installation, what each failure leaves, and
// leftovers of interrupted runs that must not block a later run.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fixes/commands.h"
#include "fixes/patch_status.h"
#include "fixes/system_pas_workaround.h"
#include "platform/exception.h"
#include "tests/support/fault_injecting_file_system.h"
#include "tests/support/installation.h"
#include "tests/support/recording_fix_reporter.h"

namespace quillmend {
namespace {

using testing::ContentNames;
using testing::DescribedFilesUnder;
using testing::Installation;
using testing::RecordingFixReporter;
using testing::WriteFileBytes;
using Files = std::map<std::string, std::string>;
using TColor = std::uint32_t;

constexpr TColor kGreen = 0x008000, kBlue = 0xFF0000, kRed = 0x0000FF;

const std::string kReleaseContent("release System.dcu\0\x01\x02 code", 27);
const std::string kDebugContent("debug System.dcu with line numbers\0\xFF", 36);
const ContentNames kNames = {
    {kReleaseContent, "release"}, {kDebugContent, "debug"}, {"unit System;", "source"}, {"leftover", "leftover"}};

const char* const kRelease = "Lib\\System.dcu";
const char* const kDebug = "Lib\\Debug\\System.dcu";
const char* const kBackup = "Lib\\Debug\\System.dcu.debugdcu";
const char* const kSource = "source\\Win32\\rtl\\sys\\System.pas";

struct Present {
  bool release, debug, backup, source;
};

// The workaround installed means the debug unit is a copy of the release one
// and the backup holds the former debug unit.
void Lay(const Installation& install, const Present& s) {
  testing::MakeFolder(install.Root("\\Lib\\Debug"));  // there even when the debug unit is not
  if (s.release) WriteFileBytes(install.ReleaseUnit(), kReleaseContent);
  if (s.debug) WriteFileBytes(install.DebugUnit(), s.backup ? kReleaseContent : kDebugContent);
  if (s.backup) WriteFileBytes(install.DebugBackup(), kDebugContent);
  if (s.source) WriteFileBytes(install.SourceFile(), "unit System;");
}

struct After {
  const char* debugUnit;  // "release" or "debug"
  bool backup;            // the backup holds the former debug unit
  bool checked, enabled;  // the fix still offered: the window's box ticked and enabled
  const char* text;       // what the fix's status shows; "" for nothing
  TColor color;
};

enum class Direction { kInstall, kUninstall };

void RunDirection(Direction direction, const TInstallDirs& dirs, FixReporter& fix, FileSystem& fs) {
  if (direction == Direction::kInstall) {
    ApplySystemPasWorkaround(dirs, fix, fs);
  } else {
    RemoveSystemPasWorkaround(dirs, fix, fs);
  }
}

// The message of the failure that the direction raises; raising none fails the test.
std::string FailureOf(Direction direction, const TInstallDirs& dirs, FixReporter& fix, FileSystem& fs) {
  try {
    RunDirection(direction, dirs, fix, fs);
  } catch (const Exception& e) {
    return e.what();
  }
  ADD_FAILURE() << "nothing raised";
  return "";
}

class SystemPasWorkaroundTest : public ::testing::Test {
 protected:
  // What the fix reported, against what its controls in the window show
  // after it: a withdrawn fix's box is unticked and disabled; the status
  // label shows the last status, or, where no command ran after the probe,
  // the probe's finding in the label's own colour.
  void ExpectReported(const RecordingFixReporter& fix, const After& a) {
    EXPECT_EQ(a.checked, a.enabled);
    EXPECT_EQ(fix.Withdrawn(), !a.checked);
    if (!fix.statuses.empty()) {
      if (*a.text == '\0') {
        EXPECT_EQ(fix.Status(), psHidden);
      } else {
        ASSERT_NE(fix.Status(), psHidden) << "expected " << a.text;
        EXPECT_STREQ(DisplayOf(fix.Status()).text, a.text);
        EXPECT_EQ(DisplayOf(fix.Status()).color, a.color);
      }
    } else if (*a.text == '\0') {
      EXPECT_TRUE(fix.findings.empty());
    } else {
      EXPECT_EQ(fix.findings, std::vector<std::string>{a.text});
    }
  }
};

TEST_F(SystemPasWorkaroundTest, ProbeInstallAndUninstallInEachState) {
  enum class Run { kProbe, kPatch, kUninstall };
  struct Case {
    const char* name;
    bool backup, source;
    After probe, patch, uninstall;
  } const cases[] = {
      // clang-format off
      {"no backup, no source", false, false,
       {"debug", false, true, true, "", 0},
       {"release", true, true, true, "Patch applied", kGreen},
       {"debug", false, true, true, "Nothing to do", kBlue}},
      {"backup, no source", true, false,
       {"release", true, true, true, "", 0},
       {"release", true, true, true, "Already applied", kBlue},
       {"debug", false, true, true, "Patch removed", kGreen}},
      {"backup and source", true, true,
       {"release", true, true, true, "Uninstall", kGreen},
       {"debug", false, false, false, "Patch removed", kGreen},
       {"debug", false, true, true, "Patch removed", kGreen}},
      // The probe takes the fix out of both commands.
      {"source, no backup", false, true,
       {"debug", false, false, false, "System.pas exists", kGreen},
       {"debug", false, false, false, "", 0},
       {"debug", false, false, false, "", 0}},
      // clang-format on
  };
  for (const Case& c : cases) {
    for (const Run run : {Run::kProbe, Run::kPatch, Run::kUninstall}) {
      const char* const runName = run == Run::kProbe   ? ", probe"
                                  : run == Run::kPatch ? ", probe then Patch"
                                                       : ", probe then Uninstall";
      SCOPED_TRACE(std::string(c.name) + runName);
      Installation install;
      Lay(install, {true, true, c.backup, c.source});
      RecordingFixReporter defaultHandler(false), systemPas;
      // As the window runs it: the probe at start-up, then a command with only
      // this fix ticked.
      ProbeSystemPasWorkaround(install.Dirs(), systemPas, NativeFileSystem());
      const FixReporters fixes{defaultHandler, systemPas};
      if (run == Run::kPatch) RunPatchCommand(install.Dirs(), fixes, NativeFileSystem());
      if (run == Run::kUninstall) RunUninstallCommand(install.Dirs(), fixes, NativeFileSystem());

      const After& a = run == Run::kProbe ? c.probe : run == Run::kPatch ? c.patch : c.uninstall;
      ExpectReported(systemPas, a);
      Files expected = {{kRelease, "release"}, {kDebug, a.debugUnit}};
      if (a.backup) expected[kBackup] = "debug";
      if (c.source) expected[kSource] = "source";
      EXPECT_EQ(DescribedFilesUnder(install.Dirs().RootDir, kNames), expected);
    }
  }
}

TEST_F(SystemPasWorkaroundTest, AFailureShowsItsStatusAndLeavesTheFilesSafe) {
  struct Case {
    const char* name;
    Present present;
    Direction direction;
    std::string (*message)(const Installation&);
    const char* status;
    Files after;
  } const cases[] = {
      // clang-format off
      {"release unit missing", {false, true, false, false}, Direction::kInstall,
       [](const Installation& i) {
         return "Cannot copy file \"" + i.ReleaseUnit() + "\" to \"" + i.DebugUnit() + ".patch.tmp\"";
       },
       "Patch failed", {{kDebug, "debug"}}},
      {"debug unit missing", {true, false, false, false}, Direction::kInstall,
       [](const Installation& i) {
         return "Cannot rename file \"" + i.DebugUnit() + "\" to \"System.dcu.debugdcu\"";
       },
       "Patch failed", {{kRelease, "release"}}},
      // A swap cut short is not the workaround installed.
      {"a backup but no debug unit", {true, false, true, false}, Direction::kInstall,
       [](const Installation& i) {
         return "\"" + i.DebugUnit() + "\" is missing; its original is kept in \"" + i.DebugBackup() +
                "\". Uninstall puts it back.";
       },
       "Patch failed", {{kRelease, "release"}, {kBackup, "debug"}}},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation install;
    Lay(install, c.present);
    RecordingFixReporter fix;

    EXPECT_EQ(FailureOf(c.direction, install.Dirs(), fix, NativeFileSystem()), c.message(install));

    // A failed removal leaves the box as it was.
    ExpectReported(fix, {"", false, true, true, c.status, kRed});
    EXPECT_EQ(DescribedFilesUnder(install.Dirs().RootDir, kNames), c.after);
  }
}

// The folders in Lib\Debug, by name.
std::set<std::string> FoldersBeside(const Installation& install) {
  std::set<std::string> folders;
  for (const auto& entry : std::filesystem::directory_iterator(testing::LocalPath(install.Root("\\Lib\\Debug"))))
    if (entry.is_directory()) folders.insert(entry.path().filename().string());
  return folders;
}

// A folder in a file's place fails the fix naming it, and nothing moves: taken
// for the debug unit, it would become the backup and no run could get back.
TEST_F(SystemPasWorkaroundTest, AFolderWhereAFileBelongsMovesNothing) {
  struct Case {
    const char* name;
    Present present;
    const char* folder;  // "System.dcu" or "System.dcu.debugdcu", in Lib\Debug
    Direction direction;
    const char* status;
    Files after;
  } const cases[] = {
      {"the debug unit, install",
       {true, false, false, false},
       "System.dcu",
       Direction::kInstall,
       "Patch failed",
       {{kRelease, "release"}}},
      {"the debug unit, uninstall",
       {true, false, true, false},
       "System.dcu",
       Direction::kUninstall,
       "Uninstall failed",
       {{kRelease, "release"}, {kBackup, "debug"}}},
      {"the debug unit, automatic removal",
       {true, false, true, true},
       "System.dcu",
       Direction::kInstall,
       "Uninstall failed",
       {{kRelease, "release"}, {kBackup, "debug"}, {kSource, "source"}}},
      {"the debug backup, install",
       {true, true, false, false},
       "System.dcu.debugdcu",
       Direction::kInstall,
       "Patch failed",
       {{kRelease, "release"}, {kDebug, "debug"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation install;
    Lay(install, c.present);
    const std::string folder = install.Root("\\Lib\\Debug\\") + c.folder;
    testing::MakeFolder(folder);
    RecordingFixReporter fix;

    EXPECT_EQ(FailureOf(c.direction, install.Dirs(), fix, NativeFileSystem()),
              "\"" + folder + "\" is a folder, not a file");

    ExpectReported(fix, {"", false, true, true, c.status, kRed});
    EXPECT_EQ(DescribedFilesUnder(install.Dirs().RootDir, kNames), c.after);
    EXPECT_EQ(FoldersBeside(install), std::set<std::string>{c.folder});
  }
}

// A file that cannot be looked at is not an absent one: taken for absent, a
// backup that is there would be overwritten by a new install, and the window
// would report success. The direction fails, naming the file, and nothing moves.
TEST_F(SystemPasWorkaroundTest, AFileThatCannotBeLookedAtFailsTheDirection) {
  struct Case {
    const char* name;
    Present present;
    std::string (*unanswerable)(const Installation&);
    Direction direction;
    const char* status;
  } const cases[] = {
      {"install, the debug backup",
       {true, true, true, false},
       [](const Installation& i) { return i.DebugBackup(); },
       Direction::kInstall,
       "Patch failed"},
      {"install, the source file",
       {true, true, true, true},
       [](const Installation& i) { return i.SourceFile(); },
       Direction::kInstall,
       "Patch failed"},
      {"uninstall, the debug backup",
       {true, true, true, false},
       [](const Installation& i) { return i.DebugBackup(); },
       Direction::kUninstall,
       "Uninstall failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation install;
    Lay(install, c.present);
    const Files before = DescribedFilesUnder(install.Dirs().RootDir, kNames);
    testing::FaultInjectingFileSystem fs{NativeFileSystem()};
    fs.MakeUnanswerable(c.unanswerable(install));
    RecordingFixReporter fix;

    const std::string failure = FailureOf(c.direction, install.Dirs(), fix, fs);
    EXPECT_NE(failure.find("\"" + c.unanswerable(install) + "\""), std::string::npos) << failure;

    ExpectReported(fix, {"", false, true, true, c.status, kRed});
    EXPECT_EQ(DescribedFilesUnder(install.Dirs().RootDir, kNames), before);
  }
}

// The probe raises nothing of its own: when it cannot look, the fix stays
// offered as designed, and the commands meet the failure and report it.
TEST_F(SystemPasWorkaroundTest, TheProbeLeavesTheControlsAsDesignedWhenItCannotLook) {
  struct Case {
    const char* name;
    bool backup;
    std::string (*unanswerable)(const Installation&);
  } const cases[] = {
      {"the source file", false, [](const Installation& i) { return i.SourceFile(); }},
      {"the debug backup", false, [](const Installation& i) { return i.DebugBackup(); }},
      {"the debug backup, which is there", true, [](const Installation& i) { return i.DebugBackup(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation install;
    Lay(install, {true, true, c.backup, true});
    testing::FaultInjectingFileSystem fs{NativeFileSystem()};
    fs.MakeUnanswerable(c.unanswerable(install));
    RecordingFixReporter fix;

    EXPECT_NO_THROW(ProbeSystemPasWorkaround(install.Dirs(), fix, fs));

    ExpectReported(fix, {"", false, true, true, "", 0});
  }
}

// A run stopped between the two renames leaves the debug unit missing beside
// its backup. The uninstall and the automatic removal give the backup its
// name back, and remove what the stopped run left only when it is a copy of
// the release unit; anything else goes to the kept names, in the order of
// the transient names.
TEST_F(SystemPasWorkaroundTest, TheUninstallAndTheAutomaticRemovalFinishASwapCutShort) {
  struct Case {
    const char* name;
    bool release, source;
    Files beside;  // beside the missing debug unit, by suffix
    Direction direction;
    std::vector<const char*> kept;  // under ".kept", ".kept-2", ...
    After after;
  } const cases[] = {
      // clang-format off
      {"an install or an uninstall stopped after its first rename", true, false, {{".patch.tmp", "release"}},
       Direction::kUninstall, {}, {"debug", false, true, true, "Patch removed", kGreen}},
      {"an automatic removal stopped after its first rename", true, true, {{".restorefile", "release"}},
       Direction::kInstall, {}, {"debug", false, false, false, "Patch removed", kGreen}},
      {"an uninstall over a leftover .patch.tmp, stopped after its first rename", true, false,
       {{".patch.tmp", "leftover"}, {".delete_temporary.tmp", "release"}}, Direction::kUninstall,
       {"leftover"}, {"debug", false, true, true, "Patch removed", kGreen}},
      {"transient names holding what the tool did not make", true, true,
       {{".patch.tmp", "leftover"}, {".restorefile", "debug"}}, Direction::kInstall,
       {"leftover", "debug"}, {"debug", false, false, false, "Patch removed", kGreen}},
      {"no release unit to compare with", false, false, {{".patch.tmp", "release"}}, Direction::kUninstall,
       {"release"}, {"debug", false, true, true, "Patch removed", kGreen}},
      // clang-format on
  };
  const std::map<std::string, std::string> contents = {
      {"release", kReleaseContent}, {"debug", kDebugContent}, {"leftover", "leftover"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation install;
    Lay(install, {c.release, false, true, c.source});
    for (const auto& [suffix, content] : c.beside) WriteFileBytes(install.DebugUnit() + suffix, contents.at(content));
    RecordingFixReporter fix;

    RunDirection(c.direction, install.Dirs(), fix, NativeFileSystem());

    ExpectReported(fix, c.after);
    Files expected = {{kDebug, "debug"}};
    if (c.release) expected[kRelease] = "release";
    if (c.source) expected[kSource] = "source";
    for (std::size_t i = 0; i < c.kept.size(); ++i)
      expected[std::string(kDebug) + ".kept" + (i == 0 ? "" : "-" + std::to_string(i + 1))] = c.kept[i];
    EXPECT_EQ(DescribedFilesUnder(install.Dirs().RootDir, kNames), expected);
  }
}

// A copy of the release unit under a transient name is cleared by the next
// command that reaches the workaround; anything else there goes to a kept
// name, never away.
TEST_F(SystemPasWorkaroundTest, ALeftoverDoesNotBlockALaterRun) {
  struct Case {
    const char* name;
    Present present;
    const char* leftover;  // beside the debug unit
    Direction direction;
    After after;
  } const cases[] = {
      // clang-format off
      {".patch.tmp before an install", {true, true, false, false}, ".patch.tmp", Direction::kInstall,
       {"release", true, true, true, "Patch applied", kGreen}},
      {".restorefile before the automatic removal", {true, true, true, true}, ".restorefile", Direction::kInstall,
       {"debug", false, false, false, "Patch removed", kGreen}},
      {".patch.tmp before an uninstall", {true, true, true, false}, ".patch.tmp", Direction::kUninstall,
       {"debug", false, true, true, "Patch removed", kGreen}},
      {".delete_temporary.tmp beside the installed workaround", {true, true, true, false}, ".delete_temporary.tmp",
       Direction::kInstall, {"release", true, true, true, "Already applied", kBlue}},
      {".restorefile where there is nothing to do", {true, true, false, false}, ".restorefile",
       Direction::kUninstall, {"debug", false, true, true, "Nothing to do", kBlue}},
      // clang-format on
  };
  for (const bool releaseCopy : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (releaseCopy ? ", a copy of the release unit" : ", other content"));
      Installation install;
      Lay(install, c.present);
      WriteFileBytes(install.DebugUnit() + c.leftover, releaseCopy ? kReleaseContent : "leftover");
      RecordingFixReporter fix;

      RunDirection(c.direction, install.Dirs(), fix, NativeFileSystem());

      ExpectReported(fix, c.after);
      Files expected = {{kRelease, "release"}, {kDebug, c.after.debugUnit}};
      if (c.after.backup) expected[kBackup] = "debug";
      if (c.present.source) expected[kSource] = "source";
      if (!releaseCopy) expected[std::string(kDebug) + ".kept"] = "leftover";
      EXPECT_EQ(DescribedFilesUnder(install.Dirs().RootDir, kNames), expected);
    }
  }
}

#ifndef _WIN32

// A link planted under the temporary copy's name is moved to a kept name,
// never copied through: the file it leads to keeps its content.
TEST_F(SystemPasWorkaroundTest, ALinkUnderTheTemporaryCopysNameIsNeverWrittenThrough) {
  for (const bool symbolic : {false, true}) {
    SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
    Installation install;
    Lay(install, {true, true, false, false});
    const std::string victim = install.Root("\\victim.txt");
    WriteFileBytes(victim, "leftover");
    const std::filesystem::path link = testing::LocalPath(install.DebugUnit() + ".patch.tmp");
    if (symbolic) {
      std::filesystem::create_symlink(testing::LocalPath(victim), link);
    } else {
      std::filesystem::create_hard_link(testing::LocalPath(victim), link);
    }
    RecordingFixReporter fix;

    RunDirection(Direction::kInstall, install.Dirs(), fix, NativeFileSystem());

    ExpectReported(fix, {"", false, true, true, "Patch applied", kGreen});
    Files expected = {{kRelease, "release"}, {kDebug, "release"}, {kBackup, "debug"}, {"victim.txt", "leftover"}};
    // The listing leaves symbolic links out: the link itself is under the kept name.
    const std::filesystem::path kept = testing::LocalPath(install.DebugUnit() + ".kept");
    if (symbolic) {
      EXPECT_TRUE(std::filesystem::is_symlink(kept));
    } else {
      expected["Lib\\Debug\\System.dcu.kept"] = "leftover";
    }
    EXPECT_EQ(DescribedFilesUnder(install.Dirs().RootDir, kNames), expected);
  }
}

#endif

}  // namespace
}  // namespace quillmend
