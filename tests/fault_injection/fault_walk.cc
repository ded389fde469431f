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
      FaultInjectingFileSystem fs;
      fs.FailAt(k, mode);
      attempt(dir.Path(), fs);
      if (!fs.Injected()) break;
      ASSERT_LT(k, 100u) << "the walk does not end";
    }
  }
}

void ExpectSoundOutcome(const Scenario& scenario, const FaultInjectingFileSystem& fs, const RunResult& run,
                        const FolderContent& after) {
  const bool injected = fs.Injected();
  const FileOperation op = fs.InjectedOperation();
  if (!injected || fs.Mode() == FaultMode::ShortTransfer) {
    EXPECT_FALSE(run.failed) << run.message;
  } else if (fs.Mode() == FaultMode::NoTransfer || op != FileOperation::Delete) {
    EXPECT_TRUE(run.failed) << "the fault was reported as success";
  }

  if (!run.failed) {
    FolderContent rest = after;
    for (const auto& [name, content] : scenario.success) {
      const auto found = rest.find(name);
      if (found == rest.end()) {
        ADD_FAILURE() << name << " is missing";
        continue;
      }
      EXPECT_TRUE(found->second == content)
          << name << " holds " << found->second.size() << " bytes, not the " << content.size() << " expected";
      rest.erase(found);
    }
    for (const auto& [name, content] : rest) {
      EXPECT_TRUE(injected && op == FileOperation::Delete) << name << " is left over";
      EXPECT_TRUE(IsCopyOfSomethingBefore(scenario.before, content)) << name << " holds something new";
    }
    return;
  }

  if (injected && (op == FileOperation::OpenForReading || op == FileOperation::Read)) {
    EXPECT_TRUE(after == scenario.before) << "a failed read changed the folder";
  }
  for (const auto& [name, content] : scenario.before) {
    const auto found = after.find(name);
    if (found == after.end()) {
      EXPECT_TRUE(scenario.mayVanish.count(name)) << name << " is gone";
    } else {
      EXPECT_TRUE(found->second == content) << name << " was changed";
    }
  }
  for (const auto& entry : after) {
    EXPECT_TRUE(scenario.before.count(entry.first)) << entry.first << " was made";
  }
}

}  // namespace quillmend::testing
