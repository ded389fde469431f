#include "tests/fault_injection/fault_walk.h"

#include <gtest/gtest.h>

#include "platform/exception.h"
#include "tests/support/temp_dir.h"

namespace quillmend::testing {
namespace {

bool IsCopyOfSomethingBefore(const FolderContent& before, const std::string& content) {
  for (const auto& entry : before)
    if (entry.second == content) return true;
  return false;
}

}  // namespace

RunResult RunCatching(const std::function<void()>& call) {
  RunResult run;
  try {
    call();
  } catch (const Exception& e) {
    run.failed = true;
    run.message = e.what();
  }
  return run;
}

void WalkEveryFault(const Scenario& scenario,
                    const std::function<void(const std::string& folder, FaultInjectingFileSystem& fs)>& attempt) {
  SCOPED_TRACE(scenario.name);
  for (const FaultMode mode : kFaultModes) {
    for (std::size_t k = 1;; ++k) {
      TempDir dir;
      LayFolder(dir.Path(), scenario.before);
      FaultInjectingFileSystem fs{NativeFileSystem()};
      fs.FailAt(k, mode);
      attempt(dir.Path(), fs);
      if (!fs.Injected()) break;
      ASSERT_LT(k, 100u) << "the walk does not end";
    }
  }
}

namespace {

// The folder after a call that did its work: `success`, plus, if `leftovers`
// allows, files that each hold a whole copy of a file from before. The
// mismatches, empty when it is so.
std::string MismatchWithSuccess(const Scenario& scenario, const FolderContent& after, bool leftovers) {
  std::string mismatches;
  FolderContent rest = after;
  for (const auto& [name, content] : scenario.success) {
    const auto found = rest.find(name);
    if (found == rest.end()) {
      mismatches += name + " is missing; ";
      continue;
    }
    if (found->second != content) {
      mismatches += name + " holds " + std::to_string(found->second.size()) + " bytes, not the " +
                    std::to_string(content.size()) + " expected; ";
    }
    rest.erase(found);
  }
  for (const auto& [name, content] : rest) {
    if (!leftovers) mismatches += name + " is left over; ";
    if (!IsCopyOfSomethingBefore(scenario.before, content)) mismatches += name + " holds something new; ";
  }
  return mismatches;
}

// The folder after a failed call: each file of `before` unchanged or, if in
// `mayVanish`, gone, and nothing new. The mismatches, empty when it is so.
std::string MismatchWithBefore(const Scenario& scenario, const FolderContent& after) {
  std::string mismatches;
  for (const auto& [name, content] : scenario.before) {
    const auto found = after.find(name);
    if (found == after.end()) {
      if (!scenario.mayVanish.count(name)) mismatches += name + " is gone; ";
    } else if (found->second != content) {
      mismatches += name + " was changed; ";
    }
  }
  for (const auto& entry : after) {
    if (!scenario.before.count(entry.first)) mismatches += entry.first + " was made; ";
  }
  return mismatches;
}

// The folder with each file that a failed call may have moved back under its
// former name.
FolderContent Unmoved(const Scenario& scenario, FolderContent folder) {
  for (const auto& [from, to] : scenario.mayMove) {
    const auto moved = folder.find(to);
    if (moved == folder.end() || folder.count(from)) continue;
    folder[from] = moved->second;
    folder.erase(to);
  }
  return folder;
}

}  // namespace

void ExpectSoundOutcome(const Scenario& scenario, const FaultInjectingFileSystem& fs, const RunResult& run,
                        const FolderContent& folder) {
  const bool injected = fs.Injected();
  const FileOperation op = fs.InjectedOperation();
  const bool failedDeletion = injected && fs.Mode() == FaultMode::kFail && op == FileOperation::kDelete;
  if (!injected || fs.Mode() == FaultMode::kShortTransfer) {
    EXPECT_FALSE(run.failed) << run.message;
  } else if (!failedDeletion) {
    EXPECT_TRUE(run.failed) << "the fault was reported as success";
  }

  if (!run.failed) {
    // Only a deletion after the work may fail silently, leaving its file.
    EXPECT_EQ(MismatchWithSuccess(scenario, folder, failedDeletion), "");
    return;
  }

  const FolderContent after = Unmoved(scenario, folder);
  if (injected && (op == FileOperation::kOpenForReading || op == FileOperation::kRead)) {
    EXPECT_TRUE(after == scenario.before) << "a failed read changed the folder";
  }
  // A call that did its work is no failure, whatever it could not delete.
  EXPECT_EQ(MismatchWithBefore(scenario, after), "");
}

}  // namespace quillmend::testing
