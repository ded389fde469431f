// The System.pas workaround with each file operation failing in turn, during
// the install, the uninstall and the automatic removal: the debug unit's
// former content is always under its own name or the debug backup's, and the
// status the fix reports tells whether the direction failed.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixes/install_dirs.h"
#include "fixes/patch_status.h"
#include "fixes/system_pas_workaround.h"
#include "tests/fault_injection/fault_walk.h"
#include "tests/support/recording_fix_reporter.h"
#include "tests/support/temp_dir.h"

namespace quillmend {
namespace {

using testing::FaultInjectingFileSystem;
using testing::FolderContent;
using testing::RecordingFixReporter;
using testing::RunResult;
using testing::Scenario;

const std::string kSource = "source\\Win32\\rtl\\sys\\System.pas";
const std::string kRelease = "Lib\\System.dcu";
const std::string kDebug = "Lib\\Debug\\System.dcu";
const std::string kDebugBackup = kDebug + ".debugdcu";
const std::string kTemporaryCopy = kDebug + ".patch.tmp";
const std::string kRemovalParking = kDebug + ".restorefile";
const std::string kKept = kDebug + ".kept";

// The two units differ in text and in length, so neither can pass for the other when the tree is
// compared after a run.
const std::string kReleaseUnit = "release build of System.dcu";
const std::string kDebugUnit = "debug build of System.dcu, with more in it";

enum class Direction { kInstall, kUninstall };

struct SystemPasScenario {
  Scenario files;  // names relative to RootDir
  Direction direction;
  TPatchStatus succeeded;
  TPatchStatus failed;
  bool withdrawnOnSuccess;  // the automatic removal withdraws the fix
  // The operations by which the install direction decides what to do (the
  // existence tests, each name asked once, and the comparison of the debug
  // unit with the release unit); a failure among them is the direction's own
  // ("Patch failed").
  std::size_t decidingTests = 0;
  // Of those, the reads (counted alone where a fault moves nothing).
  std::size_t decidingReads = 0;
};

// Every file below the root, by its relative Windows name.
FolderContent ReadTree(const std::string& root) {
  FolderContent tree;
  // Only these four folders are read, so a file left anywhere else goes unnoticed; a scenario that
  // uses another folder needs it added here. Subfolders come back as kFolderEntry and are skipped,
  // as each has its own turn in the list.
  for (const char* folder : {"", "Lib", "Lib\\Debug", "source\\Win32\\rtl\\sys"}) {
    const std::string path = std::string(folder).empty() ? root : root + "\\" + folder;
    if (!std::filesystem::is_directory(testing::LocalPath(path))) continue;
    for (const auto& [name, content] : testing::ReadFolder(path)) {
      if (content == testing::kFolderEntry) continue;
      // Files directly in the root keep their bare name; "System.dcu" found in "Lib" becomes
      // "Lib\System.dcu", the form of kRelease.
      tree[std::string(folder).empty() ? name : std::string(folder) + "\\" + name] = content;
    }
  }
  return tree;
}

TEST(SystemPasFaultTest, EveryFaultInEveryDirection) {
  const FolderContent installed = {{kRelease, kReleaseUnit}, {kDebug, kReleaseUnit}, {kDebugBackup, kDebugUnit}};
  const FolderContent notInstalled = {{kRelease, kReleaseUnit}, {kDebug, kDebugUnit}};
  const auto with = [](FolderContent content, const std::string& name, const std::string& bytes) {
    content[name] = bytes;
    return content;
  };
  const std::vector<SystemPasScenario> scenarios = {
      // clang-format off
      {{"install", notInstalled, installed, {}}, Direction::kInstall, psApplied, psFailed, false},
      {{"install over a leftover temporary copy", with(notInstalled, kTemporaryCopy, kReleaseUnit), installed,
        {kTemporaryCopy}},
       Direction::kInstall, psApplied, psFailed, false},
      {{"install over other content under the temporary copy's name", with(notInstalled, kTemporaryCopy, "left over"),
        with(installed, kKept, "left over"), {}, {{kTemporaryCopy, kKept}}},
       Direction::kInstall, psApplied, psFailed, false},
      {{"install when installed already", installed, installed, {}}, Direction::kInstall, psAlreadyApplied, psFailed,
       false},
      {{"automatic removal", with(installed, kSource, "source"), with(notInstalled, kSource, "source"), {}},
       Direction::kInstall, psRemoved, psUninstallFailed, true, 8, 2},
      {{"automatic removal over a leftover .restorefile",
        with(with(installed, kSource, "source"), kRemovalParking, "left over"),
        with(with(notInstalled, kSource, "source"), kKept, "left over"), {}, {{kRemovalParking, kKept}}},
       Direction::kInstall, psRemoved, psUninstallFailed, true, 8, 2},
      {{"uninstall", installed, notInstalled, {}}, Direction::kUninstall, psRemoved, psUninstallFailed, false},
      {{"uninstall over a leftover .patch.tmp", with(installed, kTemporaryCopy, "left over"),
        with(notInstalled, kKept, "left over"), {}, {{kTemporaryCopy, kKept}}},
       Direction::kUninstall, psRemoved, psUninstallFailed, false},
      {{"uninstall over a copy of the release unit under .patch.tmp", with(installed, kTemporaryCopy, kReleaseUnit),
        notInstalled, {kTemporaryCopy}},
       Direction::kUninstall, psRemoved, psUninstallFailed, false},
      {{"uninstall with the source present", with(installed, kSource, "source"),
        with(notInstalled, kSource, "source"), {}},
       Direction::kUninstall, psRemoved, psUninstallFailed, false},
      // clang-format on
  };

  for (const SystemPasScenario& s : scenarios) {
    testing::WalkEveryFault(s.files, [&](const std::string& root, FaultInjectingFileSystem& fs) {
      RecordingFixReporter systemPasFix;
      const TInstallDirs dirs{root, root + "\\system32"};
      const RunResult run = testing::RunCatching([&] {
        if (s.direction == Direction::kInstall) {
          ApplySystemPasWorkaround(dirs, systemPasFix, fs);
        } else {
          RemoveSystemPasWorkaround(dirs, systemPasFix, fs);
        }
      });
      SCOPED_TRACE(fs.Describe());
      const FolderContent after = ReadTree(root);
      ExpectSoundOutcome(s.files, fs, run, after);

      const auto debug = after.find(kDebug);
      const auto backup = after.find(kDebugBackup);
      EXPECT_TRUE((debug != after.end() && debug->second == kDebugUnit) ||
                  (backup != after.end() && backup->second == kDebugUnit))
          << "the debug unit's former content is lost";
      const bool whileDeciding =
          fs.FaultAt() <= (fs.Mode() == testing::FaultMode::kFail ? s.decidingTests : s.decidingReads);
      // Each expected status shows, so none is psHidden.
      EXPECT_EQ(systemPasFix.Status(), run.failed ? (whileDeciding ? psFailed : s.failed) : s.succeeded);
      EXPECT_TRUE(systemPasFix.findings.empty());
      EXPECT_EQ(systemPasFix.Withdrawn(), !run.failed && s.withdrawnOnSuccess);
    });
  }
}

}  // namespace
}  // namespace quillmend
