// quillmend-cli --log=FILE: a line per event, appended, in UTF-8, each
// stamped with the time in UTC: the start, the folders, every file operation
// with its result, each fix's result and the exit code; a log that cannot be
// opened stops the run before anything is looked at.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/cli/cli_fixture.h"

namespace quillmend::testing {
namespace {

const char kLog[] = "Q:\\logs\\quillmend.log";

class LogTest : public CliTest {
 public:
  void SetUp() override {
    WriteInstallation();
    MakeFolder(drive_.Local("Q:\\logs"));
  }
  // The log's lines without their time stamps, each of which must be one.
  std::vector<std::string> Lines() const {
    const std::string text = Read(kLog);
    std::vector<std::string> lines;
    const std::regex stamp(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z )");
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t end = text.find("\r\n", at);
      EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
      if (end == std::string::npos) break;
      const std::string line = text.substr(at, end - at);
      std::smatch match;
      EXPECT_TRUE(std::regex_search(line, match, stamp)) << line;
      lines.push_back(line.substr(match.length()));
      at = end + 2;
    }
    return lines;
  }
};

std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : lines)
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  return found;
}

TEST_F(LogTest, ARoundTripAppendsEveryStep) {
  EXPECT_EQ(Run({"patch", "--fix=default-handler", std::string("--log=") + kLog}), 0);
  EXPECT_EQ(output_.err, "");
  const std::vector<std::string> patch = Lines();
  ASSERT_GE(patch.size(), 4u);
  EXPECT_EQ(patch[0], "start: quillmend-cli " QUILLMEND_PROJECT_VERSION
                      "; command line: quillmend-cli patch --fix=default-handler --log=Q:\\logs\\quillmend.log");
  EXPECT_EQ(patch[1], "folders: RootDir \"Q:\\RAD\", system folder \"Q:\\Windows\\system32\"");
  // Each target: read, its new content written, then the two renames.
  for (const char* target : kTargetNames) {
    const std::string name = std::string("\"") + target + "\"";
    EXPECT_EQ(Matching(patch, "read " + name).size(), 1u) << target;
    EXPECT_EQ(Matching(patch, "create " + std::string(target).insert(0, "\"") + ".patch.tmp\": done").size(), 1u)
        << target;
    EXPECT_EQ(Matching(patch, "rename " + name + " to " + std::string(name).insert(name.size() - 1, ".org") + ": done")
                  .size(),
              1u)
        << target;
  }
  EXPECT_EQ(patch[patch.size() - 2], "result default-handler: applied (Patch applied)");
  EXPECT_EQ(patch.back(), "exit 0; changed: yes");

  EXPECT_EQ(Run({"uninstall", "--fix=default-handler", std::string("--log=") + kLog}), 0);
  EXPECT_EQ(Run({"uninstall", "--fix=default-handler", std::string("--log=") + kLog, "--json"}), 0);
  const std::vector<std::string> all = Lines();
  ASSERT_GT(all.size(), patch.size());
  EXPECT_TRUE(std::equal(patch.begin(), patch.end(), all.begin())) << "appended, never rewritten";
  EXPECT_EQ(Matching(all, "start: ").size(), 3u);
  const std::vector<std::string> exits = Matching(all, "exit ");
  EXPECT_EQ(exits, (std::vector<std::string>{"exit 0; changed: yes", "exit 0; changed: yes", "exit 0; changed: no"}));
  EXPECT_EQ(Matching(all, "result default-handler: removed (Patch removed)").size(), 1u);
  EXPECT_EQ(Matching(all, "result default-handler: nothing-to-do (Nothing to do)").size(), 1u);
  EXPECT_FALSE(Files().empty());
}

TEST_F(LogTest, AFailureWithTheSystemsErrorNumber) {
  // The third target's first rename, refused as a file in use is.
  files_.MakeUnrenamable(kTargetFiles[2]);
  EXPECT_EQ(Run({"patch", std::string("--log=") + kLog}), 1);
  const std::vector<std::string> lines = Lines();
  EXPECT_EQ(Matching(lines,
                     "rename \"Q:\\Windows\\system32\\vcl100.bpl\" to \"Q:\\Windows\\system32\\vcl100.bpl.org\": "
                     "failed (error 32: The process cannot access the file because it is being used by another "
                     "process.)")
                .size(),
            1u);
  EXPECT_EQ(Matching(lines, "result default-handler: failed (Patch failed)").size(), 1u);
  EXPECT_EQ(Matching(lines, "result system-pas: skipped").size(), 1u);
  EXPECT_EQ(Matching(lines,
                     "error: Cannot rename file \"Q:\\Windows\\system32\\vcl100.bpl\" to \"vcl100.bpl.org\" "
                     "(error 32: ")
                .size(),
            1u);
  EXPECT_EQ(lines.back(), "exit 1; changed: yes");
}

TEST_F(LogTest, ALogThatCannotBeOpenedStopsTheRunFirst) {
  const auto before = Files();
  for (const bool json : {false, true}) {
    std::vector<std::string> args{"patch", "--log=Q:\\no such folder\\quillmend.log"};
    if (json) args.push_back("--json");
    EXPECT_EQ(Run(args), 1);
    EXPECT_EQ(files_.Count(), 0u) << "nothing looked at";
    EXPECT_EQ(system_.keysOpened.size(), 0u);
    // The name as the file system was given it (the test's drive Q: mapped).
    const std::string message =
        "Cannot open the log file \"" + drive_.Local("Q:\\no such folder\\quillmend.log") + "\". ";
    EXPECT_EQ(output_.err.rfind(message, 0), 0u) << output_.err;
    if (json) {
      const nlohmann::json document = Document();
      EXPECT_EQ(document["exitCode"], 1);
      EXPECT_EQ(document["changed"], false);
      EXPECT_EQ(document["error"].get<std::string>().rfind("Cannot open the log file", 0), 0u);
    } else {
      EXPECT_EQ(output_.out, "");
    }
  }
  EXPECT_EQ(Files(), before);
}

TEST_F(LogTest, NamesInUtf8AndEachEventOnOneLine) {
  system_.rootDir =
      "Q:\\R\xE4"
      "D";  // "RäD" in code page 1252
  for (int row : {0, 1, 3, 4}) {
    std::string name = kTargetFiles[row];
    Write(name.replace(0, 6,
                       "Q:\\R\xE4"
                       "D"),
          TargetContent(row));
  }
  Write(
      "Q:\\R\xE4"
      "D\\Lib\\Debug\\System.dcu",
      "debug System.dcu");
  Write(
      "Q:\\R\xE4"
      "D\\Lib\\System.dcu",
      "release System.dcu");
  // A line break in an argument: no usable folder (3), or a name Windows refuses (1).
  const int code = Run({"status", std::string("--log=") + kLog,
                        "--root=Q:\\R\xE4"
                        "D\nX"});
  EXPECT_TRUE(code == 3 || code == 1) << code;
  const std::vector<std::string> lines = Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "start: quillmend-cli " QUILLMEND_PROJECT_VERSION
                      "; command line: quillmend-cli status --log=Q:\\logs\\quillmend.log --root=Q:\\R\xC3\xA4"
                      "D X");
  EXPECT_EQ(lines.back(), "exit " + std::to_string(code) + "; changed: no");

  EXPECT_EQ(Run({"status", std::string("--log=") + kLog}), 4);
  EXPECT_EQ(Matching(Lines(),
                     "folders: RootDir \"Q:\\R\xC3\xA4"
                     "D\"")
                .size(),
            1u);
}

}  // namespace
}  // namespace quillmend::testing
