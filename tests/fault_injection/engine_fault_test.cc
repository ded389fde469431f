// PatchFile and ReplaceFile with each file operation failing in turn, from
// every state a target can be in.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/patch_engine.h"
#include "tests/fault_injection/fault_walk.h"
#include "tests/support/signature_content.h"

namespace quillmend {
namespace {

using testing::FaultInjectingFileSystem;
using testing::RunResult;
using testing::Scenario;
using testing::SignatureBytes;
using testing::SignatureForm;

const std::string kTarget = "Controls.dcu";
const std::string kBackup = "Controls.dcu.org";
const std::string kTemporary = "Controls.dcu.patch.tmp";
const std::string kScratch = "Controls.dcu.delete_temporary.tmp";

// The call under every fault, its outcome checked against the scenario.
void ExpectSoundUnderEveryFault(const Scenario& scenario,
                                const std::function<void(const std::string&, FaultInjectingFileSystem&)>& call) {
  testing::WalkEveryFault(scenario, [&](const std::string& dir, FaultInjectingFileSystem& fs) {
    const RunResult run = testing::RunCatching([&] { call(dir, fs); });
    SCOPED_TRACE(fs.Describe());
    ExpectSoundOutcome(scenario, fs, run, testing::ReadFolder(dir));
  });
}

TEST(EngineFaultTest, PatchFileInEveryStartingState) {
  // Larger than one transfer of the fault's half, with zero bytes and the signature near the end.
  const std::string former =
      testing::CodeLikeFiller(40000) + SignatureBytes(SignatureForm::kRegister) + testing::CodeLikeFiller(100, 2);
  const std::string patched = [&] {
    std::string p = former;
    p[40000 + 26] = '\xEB';
    return p;
  }();
  const std::string leftover(400000, '\x5A');
  const std::vector<Scenario> scenarios = {
      {"unpatched", {{kTarget, former}}, {{kTarget, patched}, {kBackup, former}}, {}},
      {"unpatched, its copy as .org",
       {{kTarget, former}, {kBackup, former}},
       {{kTarget, patched}, {kBackup, former}},
       {}},
      {"patched", {{kTarget, patched}, {kBackup, former}}, {{kTarget, patched}, {kBackup, former}}, {}},
      {"unpatched, .patch.tmp left over",
       {{kTarget, former}, {kTemporary, leftover}},
       {{kTarget, patched}, {kBackup, former}},
       {kTemporary}},
      {"unpatched, .org and a scratch file left over",
       {{kTarget, former}, {kBackup, former}, {kScratch, leftover}},
       {{kTarget, patched}, {kBackup, former}},
       {kScratch}},
  };
  for (const Scenario& scenario : scenarios) {
    ExpectSoundUnderEveryFault(
        scenario, [](const std::string& dir, FaultInjectingFileSystem& fs) { PatchFile(dir + "\\" + kTarget, fs); });
  }
}

TEST(EngineFaultTest, ReplaceFileWithAndWithoutBackup) {
  const std::string target = "the target's content";
  const std::string replacement = "the new content";
  const std::string older = "the first backup";
  const std::vector<Scenario> scenarios = {
      {"no backup", {{kTarget, target}, {kTemporary, replacement}}, {{kTarget, replacement}, {kBackup, target}}, {}},
      {"a backup",
       {{kTarget, target}, {kTemporary, replacement}, {kBackup, older}},
       {{kTarget, replacement}, {kBackup, older}},
       {}},
      {"a backup and a scratch file left over",
       {{kTarget, target}, {kTemporary, replacement}, {kBackup, older}, {kScratch, "left over"}},
       {{kTarget, replacement}, {kBackup, older}},
       {kScratch}},
      // A scratch file without a backup is not ReplaceFile's to touch.
      {"a scratch file left over, no backup",
       {{kTarget, target}, {kTemporary, replacement}, {kScratch, "left over"}},
       {{kTarget, replacement}, {kBackup, target}, {kScratch, "left over"}},
       {}},
  };
  for (const Scenario& scenario : scenarios) {
    ExpectSoundUnderEveryFault(scenario, [](const std::string& dir, FaultInjectingFileSystem& fs) {
      const std::string name = dir + "\\" + kTarget;
      ReplaceFile(name + ".patch.tmp", name, name + ".org", fs);
    });
  }
}

}  // namespace
}  // namespace quillmend
