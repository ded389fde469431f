// One patch or uninstall at a time on a machine: a run waits for another
// command's lock as long as --wait says, then ends with exit code 5 having
// looked at nothing; status never waits.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/cli/cli_fixture.h"

namespace quillmend::testing {
namespace {

using Clock = std::chrono::steady_clock;

class CommandLockTest : public CliTest {
 public:
  void SetUp() override { WriteInstallation(); }

  // Run, and how long it took.
  std::chrono::milliseconds TimedRun(const std::vector<std::string>& args, int& code) {
    const auto start = Clock::now();
    code = Run(args);
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  }
};

TEST_F(CommandLockTest, ARunWaitsForTheOtherCommandAndThenGoesOn) {
  for (const char* command : {"patch", "uninstall"}) {
    CommandLockHolder other(commandLock_.Get(), 400);
    int code = -1;
    const auto took = TimedRun({command}, code);
    EXPECT_EQ(code, 0) << command << "\n" << output_.err;
    EXPECT_GE(took.count(), 300) << command << ": it did not wait";
    EXPECT_EQ(Read(kTargetFiles[0]), TargetContent(0, std::string(command) == "patch")) << command;
  }
}

TEST_F(CommandLockTest, WhileAnotherCommandRunsARunEndsWithFiveAndTouchesNothing) {
  struct Row {
    std::vector<std::string> args;
    long shortest, longest;  // how long it may take, in milliseconds
  };
  const Row rows[] = {
      {{"patch", "--wait=0"}, 0, 500},
      {{"uninstall", "--wait=0"}, 0, 500},
      {{"patch", "--wait=1", "--fix=system-pas"}, 900, 5000},
      {{"--json", "uninstall", "--wait=0"}, 0, 500},
  };
  CommandLockHolder other(commandLock_.Get());
  const auto before = Files();
  for (const Row& row : rows) {
    const std::string what = row.args[0] + " " + row.args[1];
    files_.FailAt(0);
    int code = -1;
    const auto took = TimedRun(row.args, code);
    EXPECT_EQ(code, 5) << what;
    EXPECT_GE(took.count(), row.shortest) << what;
    EXPECT_LE(took.count(), row.longest) << what;
    EXPECT_EQ(output_.err, "another Quillmend command is running\n") << what;
    if (row.args[0] == "--json") {
      const nlohmann::json document = Document();
      EXPECT_EQ(document["exitCode"], 5) << document;
      EXPECT_EQ(document["error"], "another Quillmend command is running");
      EXPECT_EQ(document["errorCode"], nullptr);
      EXPECT_EQ(document["changed"], false);
      EXPECT_EQ(document["command"], "uninstall");
      EXPECT_EQ(document["results"], nlohmann::json::object()) << "nothing ran";
    } else {
      EXPECT_EQ(output_.out, "") << what;
    }
    EXPECT_EQ(files_.Count(), 0u) << what << ": it looked at the installation";
    EXPECT_EQ(system_.keysOpened.size(), 0u) << what;
  }
  EXPECT_EQ(Files(), before);
}

TEST_F(CommandLockTest, StatusDoesNotWait) {
  CommandLockHolder other(commandLock_.Get());
  int code = -1;
  const auto took = TimedRun({"status"}, code);
  EXPECT_EQ(code, 4) << output_.err;
  EXPECT_LT(took.count(), 1000);
  EXPECT_EQ(output_.err, "");
}

TEST_F(CommandLockTest, TheLockIsLetGoAfterEachRun) {
  ASSERT_EQ(Run({"patch"}), 0);
  ASSERT_EQ(Run({"uninstall", "--wait=0"}), 0) << output_.err;
  ASSERT_EQ(Run({"patch", "--wait=0", "--fix=nonsense"}), 2);
  // A run that fails lets go too.
  files_.MakeUnrenamable(kTargetFiles[0]);
  EXPECT_EQ(Run({"patch", "--wait=0"}), 1) << output_.err;
  system_.rootDir = "relative";
  EXPECT_EQ(Run({"patch", "--wait=0"}), 3) << output_.err;
  EXPECT_NO_THROW(CommandLockHolder(commandLock_.Get(), 0)) << "a run kept the lock";
}

}  // namespace
}  // namespace quillmend::testing
