// What stands under a fix's backup name and transient names, against each
// command: a backup is trusted only as the original of the file beside it,
// a file under a transient name goes only when it is what the tool makes from
// that original, and anything else is kept for good under a name of its own.
// Each row states the status the fix shows, its message, the state that the
// inspection gives, and every file afterwards.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fixes/default_handler_patch.h"
#include "fixes/installation_state.h"
#include "fixes/interrupted_swap.h"
#include "fixes/system_pas_workaround.h"
#include "platform/exception.h"
#include "tests/support/fault_injecting_file_system.h"
#include "tests/support/folder_content.h"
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

enum class Command { kPatch, kUninstall };

constexpr int kRow = 4;  // release vcl.lib

// The kinds of thing that can stand under a name, each with its label in the
// files afterwards ("" for nothing, "folder" for a folder).
enum class Stands { kOriginal, kJumpTurned, kOlder, kOther, kNothing, kFolder };

const char* LabelOf(Stands s) {
  switch (s) {
    case Stands::kOriginal: return "original";
    case Stands::kJumpTurned: return "jump turned";
    case Stands::kOlder: return "older";
    case Stands::kOther: return "other";
    case Stands::kNothing: return "";
    case Stands::kFolder: return "folder";
  }
  return "";
}

const char kOther[] = "a file of someone's own";

// The library file: its original, the same with its jump byte turned (what a
// Patch makes), an older version three bytes apart, and other content. Made
// on first use: the content builders use tables of their own.
struct RowContents {
  std::string original = testing::Unpatched(kRow);
  std::string jumpTurned = testing::Patched(kRow);
  std::string older = testing::WithByte(
      testing::WithByte(testing::WithByte(testing::Unpatched(kRow), 40, '\x11'), 41, '\x22'), 2000, '\x33');
  ContentNames names = {{original, "original"}, {jumpTurned, "jump turned"}, {older, "older"}, {kOther, "other"}};
};
const RowContents& Contents() {
  static const RowContents contents;
  return contents;
}

void Lay(const std::string& name, Stands s) {
  switch (s) {
    case Stands::kOriginal: WriteFileBytes(name, Contents().original); break;
    case Stands::kJumpTurned: WriteFileBytes(name, Contents().jumpTurned); break;
    case Stands::kOlder: WriteFileBytes(name, Contents().older); break;
    case Stands::kOther: WriteFileBytes(name, kOther); break;
    case Stands::kFolder: testing::MakeFolder(name); break;
    case Stands::kNothing: break;
  }
}

// Every file below the root, with each folder among the tool's names shown as "folder".
Files Disk(const Installation& install, const std::vector<std::string>& names) {
  Files files = DescribedFilesUnder(install.Dirs().RootDir, Contents().names);
  for (const std::string& name : names)
    if (NativeFileSystem().FolderExists(name)) files[name.substr(install.Dirs().RootDir.size() + 1)] = "folder";
  return files;
}

std::string NotOriginal(const std::string& file, const char* what) {
  return "\"" + file + ".org\" is not the original of \"" + file + "\": " + what + ". Move \"" + file +
         ".org\" away, then try again.";
}
const char kOtherContent[] =
    "it holds other content (a RAD Studio update may have replaced the library after an earlier Patch)";

std::string Kept(const std::string& kept, const std::string& file) {
  return "\"" + kept + "\" may hold what \"" + file +
         "\" held before a run that was cut short, and is no copy that Quillmend can make again: Quillmend keeps it "
         "under that name, which it never writes, reuses or deletes. Delete it once you no longer need it.";
}

struct Outcome {
  const char* status;   // the fix's status text afterwards
  std::string message;  // of the failure; "" for none
  KeptFiles kept;
};

Outcome RunDefaultHandler(Command command, const TInstallDirs& dirs, FileSystem& fs) {
  RecordingFixReporter report;
  Outcome outcome{"", "", {}};
  try {
    if (command == Command::kPatch) {
      ApplyDefaultHandlerPatch(dirs, report, fs, &outcome.kept);
    } else {
      RemoveDefaultHandlerPatch(dirs, report, fs, &outcome.kept);
    }
  } catch (const Exception& e) {
    outcome.message = e.what();
  }
  outcome.status = DisplayOf(report.Status()).text;
  return outcome;
}

// The ".org" beside the target: a Patch finds the target unpatched (the
// original), an Uninstall finds it patched (the original, jump byte turned).
TEST(TrustedBackupsTest, WhatStandsUnderTheOrgAgainstEachCommand) {
  struct Row {
    Stands org;
    Command command;
    const char* stateBefore;
    const char* status;
    const char* what;  // of the refusal; nullptr for none, "gone" for a patched target without its ".org"
    const char* fileAfter;
    const char* orgAfter;
  } const rows[] = {
      // clang-format off
      {Stands::kOriginal,   Command::kPatch, "unpatched",      "Patch applied", nullptr,             "jump turned", "original"},
      {Stands::kJumpTurned, Command::kPatch, "foreign-backup", "Patch failed",  kOtherContent,       "original",    "jump turned"},
      {Stands::kOlder,      Command::kPatch, "foreign-backup", "Patch failed",  kOtherContent,       "original",    "older"},
      {Stands::kOther,      Command::kPatch, "foreign-backup", "Patch failed",  kOtherContent,       "original",    "other"},
      {Stands::kNothing,    Command::kPatch, "unpatched",      "Patch applied", nullptr,             "jump turned", "original"},
      {Stands::kFolder,     Command::kPatch, "foreign-backup", "Patch failed",  "it is a folder",    "original",    "folder"},
      {Stands::kOriginal,   Command::kUninstall, "patched",        "Patch removed",    nullptr,          "original",    ""},
      {Stands::kJumpTurned, Command::kUninstall, "foreign-backup", "Uninstall failed", kOtherContent,    "jump turned", "jump turned"},
      {Stands::kOlder,      Command::kUninstall, "foreign-backup", "Uninstall failed", kOtherContent,    "jump turned", "older"},
      {Stands::kOther,      Command::kUninstall, "foreign-backup", "Uninstall failed", kOtherContent,    "jump turned", "other"},
      {Stands::kNothing,    Command::kUninstall, "patched",        "Uninstall failed", "gone",           "jump turned", ""},
      {Stands::kFolder,     Command::kUninstall, "foreign-backup", "Uninstall failed", "it is a folder", "jump turned", "folder"},
      // clang-format on
  };
  for (const Row& row : rows) {
    const bool patching = row.command == Command::kPatch;
    SCOPED_TRACE(std::string(patching ? "Patch" : "Uninstall") +
                 ", .org: " + (row.org == Stands::kNothing ? "nothing" : LabelOf(row.org)));
    Installation install;
    const testing::TargetNames target = install.Target(kRow);
    WriteFileBytes(target.onDisk, patching ? Contents().original : Contents().jumpTurned);
    Lay(target.onDisk + ".org", row.org);
    const std::vector<std::string> names = {target.onDisk + ".org"};

    EXPECT_EQ(StateName(InspectInstallation(install.Dirs(), NativeFileSystem()).targets[kRow - 1].state),
              std::string(row.stateBefore));
    const Outcome outcome = RunDefaultHandler(row.command, install.Dirs(), NativeFileSystem());

    EXPECT_EQ(outcome.status, std::string(row.status));
    const std::string& file = patching ? target.installName : target.uninstallName;
    std::string message;
    if (row.what && std::string(row.what) == "gone") {
      message = "\"" + file + "\" holds the patch, but its original \"" + file +
                ".org\" is gone: Uninstall cannot put it back.";
    } else if (row.what) {
      message = NotOriginal(file, row.what);
    }
    EXPECT_EQ(outcome.message, message);
    EXPECT_TRUE(outcome.kept.empty());
    Files expected = {{target.relative, row.fileAfter}};
    if (*row.orgAfter) expected[target.relative + ".org"] = row.orgAfter;
    EXPECT_EQ(Disk(install, names), expected);
  }
}

// A refused row changes nothing there, while the other rows are patched or
// restored; the direction fails after the walk, naming each refused row.
TEST(TrustedBackupsTest, ARefusedRowLeavesTheOtherRowsToTheCommand) {
  for (const Command command : {Command::kPatch, Command::kUninstall}) {
    const bool patching = command == Command::kPatch;
    SCOPED_TRACE(patching ? "Patch" : "Uninstall");
    Installation install;
    for (int row = 1; row <= 5; ++row) {
      const testing::TargetNames target = install.Target(row);
      WriteFileBytes(target.onDisk, patching ? testing::Unpatched(row) : testing::Patched(row));
      if (!patching) WriteFileBytes(target.onDisk + ".org", testing::Unpatched(row));
    }
    // Rows 2 and 4 were replaced by an update after an earlier Patch.
    for (const int row : {2, 4}) {
      const testing::TargetNames target = install.Target(row);
      WriteFileBytes(target.onDisk, testing::Unpatched(row, 1));
      WriteFileBytes(target.onDisk + ".org", testing::Unpatched(row));
    }

    const Outcome outcome = RunDefaultHandler(command, install.Dirs(), NativeFileSystem());

    EXPECT_EQ(outcome.status, std::string(patching ? "Patch failed" : "Uninstall failed"));
    const auto name = [&](int row) {
      return patching ? install.Target(row).installName : install.Target(row).uninstallName;
    };
    EXPECT_EQ(outcome.message, NotOriginal(name(2), kOtherContent) + "\n\n" + NotOriginal(name(4), kOtherContent));
    for (int row = 1; row <= 5; ++row) {
      SCOPED_TRACE("row " + std::to_string(row));
      const testing::TargetNames target = install.Target(row);
      const bool updated = row == 2 || row == 4;
      EXPECT_EQ(testing::ReadFileBytes(target.onDisk), updated    ? testing::Unpatched(row, 1)
                                                       : patching ? testing::Patched(row)
                                                                  : testing::Unpatched(row));
      bool orgThere = false;
      const std::string org = testing::ReadFileBytes(target.onDisk + ".org", &orgThere);
      EXPECT_EQ(orgThere, updated || patching);
      if (orgThere) {
        EXPECT_EQ(org, testing::Unpatched(row));
      }
    }
  }
}

// The transient names beside a target that is not cut short: a Patch clears
// the names it writes (".patch.tmp", the scratch name), an Uninstall the
// names it parks under (".restorefile", the scratch name). What the tool
// makes from the original goes; anything else is kept for good; a folder
// stops the swap; the name the command does not use stays as it is.
TEST(TrustedBackupsTest, WhatStandsUnderATransientNameAgainstEachCommand) {
  enum class Left { kGone, kStays, kKept, kFails };
  struct Row {
    Command command;
    const char* suffix;
    Stands stands;
    Left left;
  } const rows[] = {
      // clang-format off
      {Command::kPatch, ".patch.tmp", Stands::kOriginal, Left::kGone},
      {Command::kPatch, ".patch.tmp", Stands::kJumpTurned, Left::kGone},
      {Command::kPatch, ".patch.tmp", Stands::kOlder, Left::kKept},
      {Command::kPatch, ".patch.tmp", Stands::kOther, Left::kKept},
      {Command::kPatch, ".patch.tmp", Stands::kFolder, Left::kFails},
      {Command::kPatch, ".delete_temporary.tmp", Stands::kOriginal, Left::kGone},
      {Command::kPatch, ".delete_temporary.tmp", Stands::kJumpTurned, Left::kGone},
      {Command::kPatch, ".delete_temporary.tmp", Stands::kOlder, Left::kKept},
      {Command::kPatch, ".delete_temporary.tmp", Stands::kOther, Left::kKept},
      {Command::kPatch, ".restorefile", Stands::kOther, Left::kStays},
      {Command::kUninstall, ".restorefile", Stands::kOriginal, Left::kGone},
      {Command::kUninstall, ".restorefile", Stands::kJumpTurned, Left::kGone},
      {Command::kUninstall, ".restorefile", Stands::kOlder, Left::kKept},
      {Command::kUninstall, ".restorefile", Stands::kOther, Left::kKept},
      {Command::kUninstall, ".restorefile", Stands::kFolder, Left::kFails},
      {Command::kUninstall, ".delete_temporary.tmp", Stands::kOriginal, Left::kGone},
      {Command::kUninstall, ".delete_temporary.tmp", Stands::kJumpTurned, Left::kGone},
      {Command::kUninstall, ".delete_temporary.tmp", Stands::kOlder, Left::kKept},
      {Command::kUninstall, ".delete_temporary.tmp", Stands::kOther, Left::kKept},
      {Command::kUninstall, ".patch.tmp", Stands::kOther, Left::kStays},
      // clang-format on
  };
  for (const Row& row : rows) {
    const bool patching = row.command == Command::kPatch;
    SCOPED_TRACE(std::string(patching ? "Patch, " : "Uninstall, ") + row.suffix + ": " + LabelOf(row.stands));
    Installation install;
    const testing::TargetNames target = install.Target(kRow);
    WriteFileBytes(target.onDisk, patching ? Contents().original : Contents().jumpTurned);
    // The scratch name is used where the ".org" name is taken: a Patch finds
    // the file's copy there.
    WriteFileBytes(target.onDisk + ".org", Contents().original);
    const std::string transient = target.onDisk + row.suffix;
    Lay(transient, row.stands);

    const Outcome outcome = RunDefaultHandler(row.command, install.Dirs(), NativeFileSystem());

    const std::string& file = patching ? target.installName : target.uninstallName;
    const std::string relative = target.relative + row.suffix;
    Files expected = {{target.relative, patching ? "jump turned" : "original"}};
    if (patching) expected[target.relative + ".org"] = "original";
    std::string message;
    switch (row.left) {
      case Left::kGone: break;
      case Left::kStays: expected[relative] = LabelOf(row.stands); break;
      case Left::kKept:
        expected[target.relative + ".kept"] = LabelOf(row.stands);
        ASSERT_EQ(outcome.kept.size(), 1u);
        EXPECT_EQ(DescribeKept(outcome.kept), Kept(file + ".kept", file));
        break;
      case Left::kFails:
        expected = {{target.relative, patching ? "original" : "jump turned"},
                    {target.relative + ".org", "original"},
                    {relative, "folder"}};
        message = "folder";
        break;
    }
    if (row.left != Left::kKept) {
      EXPECT_TRUE(outcome.kept.empty());
    }
    EXPECT_EQ(outcome.status, std::string(message.empty() ? (patching ? "Patch applied" : "Patch removed")
                                                          : (patching ? "Patch failed" : "Uninstall failed")));
    if (message.empty()) {
      EXPECT_EQ(outcome.message, "");
    } else {
      EXPECT_NE(outcome.message.find(row.suffix), std::string::npos) << outcome.message;
    }
    EXPECT_EQ(Disk(install, {transient}), expected);
  }
}

// A leftover that cannot be moved to its kept name stays where it was, and
// the command fails naming both names: nothing is deleted in its place.
TEST(TrustedBackupsTest, ALeftoverThatCannotBeKeptStaysAndTheCommandFails) {
  for (const Command command : {Command::kPatch, Command::kUninstall}) {
    const bool patching = command == Command::kPatch;
    SCOPED_TRACE(patching ? "Patch" : "Uninstall");
    Installation install;
    const testing::TargetNames target = install.Target(kRow);
    WriteFileBytes(target.onDisk, patching ? Contents().original : Contents().jumpTurned);
    WriteFileBytes(target.onDisk + ".org", Contents().original);
    const std::string leftover = target.onDisk + ".delete_temporary.tmp";
    WriteFileBytes(leftover, kOther);
    // Kept names before it are taken already, one of them by a folder.
    WriteFileBytes(target.onDisk + ".kept", "kept earlier");
    testing::MakeFolder(target.onDisk + ".kept-2");
    testing::FaultInjectingFileSystem fs{NativeFileSystem()};
    const std::string named = (patching ? target.installName : target.uninstallName) + ".delete_temporary.tmp";
    fs.MakeUnrenamable(named);

    const Outcome outcome = RunDefaultHandler(command, install.Dirs(), fs);

    EXPECT_EQ(outcome.status, std::string(patching ? "Patch failed" : "Uninstall failed"));
    const std::string& file = patching ? target.installName : target.uninstallName;
    EXPECT_EQ(outcome.message.rfind("Cannot rename file \"" + named + "\" to \"vcl.lib.kept-3\"", 0), 0u)
        << outcome.message;
    EXPECT_EQ(testing::ReadFileBytes(leftover), kOther);
    EXPECT_EQ(testing::ReadFileBytes(target.onDisk), patching ? Contents().original : Contents().jumpTurned);
    EXPECT_EQ(testing::ReadFileBytes(target.onDisk + ".kept"), "kept earlier");
    EXPECT_FALSE(NativeFileSystem().Exists(file + ".kept-3"));

    // Once it can be moved, it goes to the first free kept name.
    const Outcome again = RunDefaultHandler(command, install.Dirs(), NativeFileSystem());
    EXPECT_EQ(again.message, "");
    ASSERT_EQ(again.kept.size(), 1u);
    EXPECT_EQ(again.kept[0].kept, file + ".kept-3");
    EXPECT_EQ(testing::ReadFileBytes(target.onDisk + ".kept-3"), kOther);
    EXPECT_EQ(testing::ReadFileBytes(target.onDisk + ".kept"), "kept earlier");
  }
}

// The workaround's backup beside the debug unit: trusted only while the debug
// unit is the release unit byte for byte.
TEST(TrustedBackupsTest, WhatStandsBesideTheDebugUnitAgainstEachCommand) {
  const std::string release("release System.dcu\0\x01", 20), debug("debug System.dcu, more in it\0\xFF", 30);
  const std::string olderDebug("debug System.dcu, less in it\0\xFF", 30);
  const ContentNames names = {{release, "release"}, {debug, "debug"}, {olderDebug, "older debug"}, {kOther, "other"}};
  enum class Unit { kRelease, kDebug, kFolder };
  struct Row {
    const char* name;
    Unit unit;
    const char* backup;  // content name, "" for none, "folder"
    const char* stateBefore;
    const char* patchStatus;
    bool patchRefused;
    const char* uninstallStatus;
    bool uninstallRefused;
  } const rows[] = {
      // clang-format off
      {"installed", Unit::kRelease, "debug", "patched", "Already applied", false, "Patch removed", false},
      {"an older debug unit beside the debug unit", Unit::kDebug, "older debug", "foreign-backup",
       "Patch failed", true, "Uninstall failed", true},
      {"other content beside the debug unit", Unit::kDebug, "other", "foreign-backup",
       "Patch failed", true, "Uninstall failed", true},
      {"the release unit beside the debug unit", Unit::kDebug, "release", "foreign-backup",
       "Patch failed", true, "Uninstall failed", true},
      {"nothing beside the debug unit", Unit::kDebug, "", "unpatched", "Patch applied", false, "Nothing to do", false},
      {"a folder beside the debug unit", Unit::kDebug, "folder", "foreign-backup", "Patch failed", true,
       "Nothing to do", false},
      {"a folder in the debug unit's place", Unit::kFolder, "debug", "unsafe", "Patch failed", true,
       "Uninstall failed", true},
      // clang-format on
  };
  const std::map<std::string, std::string> contents = {
      {"release", release}, {"debug", debug}, {"older debug", olderDebug}, {"other", kOther}};
  for (const Row& row : rows) {
    for (const Command command : {Command::kPatch, Command::kUninstall}) {
      const bool patching = command == Command::kPatch;
      SCOPED_TRACE(std::string(row.name) + (patching ? ", Patch" : ", Uninstall"));
      Installation install;
      WriteFileBytes(install.ReleaseUnit(), release);
      if (row.unit == Unit::kFolder) {
        testing::MakeFolder(install.DebugUnit());
      } else {
        WriteFileBytes(install.DebugUnit(), row.unit == Unit::kRelease ? release : debug);
      }
      const std::string backup = row.backup;
      if (backup == "folder") {
        testing::MakeFolder(install.DebugBackup());
      } else if (!backup.empty()) {
        WriteFileBytes(install.DebugBackup(), contents.at(backup));
      }
      const auto disk = [&] {
        Files files = DescribedFilesUnder(install.Dirs().RootDir, names);
        for (const std::string& name : {install.DebugUnit(), install.DebugBackup()})
          if (NativeFileSystem().FolderExists(name)) files[name.substr(install.Dirs().RootDir.size() + 1)] = "folder";
        return files;
      };
      const Files before = disk();
      EXPECT_EQ(StateName(InspectInstallation(install.Dirs(), NativeFileSystem()).targets[5].state),
                std::string(row.stateBefore));

      RecordingFixReporter report;
      std::string message;
      try {
        if (patching) {
          ApplySystemPasWorkaround(install.Dirs(), report, NativeFileSystem());
        } else {
          RemoveSystemPasWorkaround(install.Dirs(), report, NativeFileSystem());
        }
      } catch (const Exception& e) {
        message = e.what();
      }

      EXPECT_EQ(DisplayOf(report.Status()).text, std::string(patching ? row.patchStatus : row.uninstallStatus));
      const bool refused = patching ? row.patchRefused : row.uninstallRefused;
      if (refused && row.unit == Unit::kDebug && backup != "folder") {
        EXPECT_EQ(message, "\"" + install.DebugBackup() +
                               "\" is not the debug unit that the workaround set aside: the workaround is installed "
                               "only while \"" +
                               install.DebugUnit() + "\" is the release unit \"" + install.ReleaseUnit() +
                               "\" byte for byte, and it is not (a RAD Studio update may have replaced either unit "
                               "since). Move \"" +
                               install.DebugBackup() + "\" away, then try again.");
      } else if (refused) {
        const std::string folder = row.unit == Unit::kFolder ? install.DebugUnit() : install.DebugBackup();
        EXPECT_EQ(message, "\"" + folder + "\" is a folder, not a file");
      } else {
        EXPECT_EQ(message, "");
      }
      if (refused || (!patching && std::string(row.uninstallStatus) == "Nothing to do")) {
        EXPECT_EQ(disk(), before);
      } else if (patching && std::string(row.patchStatus) == "Patch applied") {
        EXPECT_EQ(disk(), (Files{{"Lib\\System.dcu", "release"},
                                 {"Lib\\Debug\\System.dcu", "release"},
                                 {"Lib\\Debug\\System.dcu.debugdcu", "debug"}}));
      } else if (!patching) {
        EXPECT_EQ(disk(), (Files{{"Lib\\System.dcu", "release"}, {"Lib\\Debug\\System.dcu", "debug"}}));
      } else {
        EXPECT_EQ(disk(), before);
      }
    }
  }
}

}  // namespace
}  // namespace quillmend
