// quillmend-cli --json: the document of each outcome, parsed and checked
// against the published schema; what `changed`, `results`, `findings`,
// `exitCode` and `errorCode` say in each.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/cli/cli_fixture.h"

namespace quillmend::testing {
namespace {

// Fixture for the tests below: each test starts from an installation that SetUp writes. The tests
// then alter its files and system state, run the command through Run and read the outcome back
// from Document and output_.
class JsonTest : public CliTest {
 public:
  void SetUp() override { WriteInstallation(); }
};

// Each row rebuilds the starting state, brings it to the row's situation with `make`, runs the
// command with --json added, and compares the exit code and the document's fields with the row.
TEST_F(JsonTest, TheDocumentOfEachOutcome) {
  struct Row {
    const char* name;
    // Runs after the files and the system are reset and before the run under test. It may call Run
    // itself, so an earlier patch can be part of the starting state.
    std::function<void(JsonTest&)> make;
    std::vector<std::string> args;
    int exitCode;
    bool changed;
    // Null here also means that the document must have no "results" key at all, and `findings` is
    // then not compared. An empty object, as for a patch with no installation, is compared like
    // any other value.
    nlohmann::json results;   // patch and uninstall; null for status
    nlohmann::json findings;  // patch and uninstall
    nlohmann::json fixes;
  };
  const auto none = [](JsonTest&) {};
  // A failing ASSERT_EQ leaves only this lambda, not the test: the failure is recorded and the
  // row's own run still follows.
  const auto patched = [](JsonTest& t) { ASSERT_EQ(t.Run({"patch"}), 0); };
  const auto systemPas = [](JsonTest& t) { t.Write(kSourceFile, "unit System;"); };
  // The order matters: with System.pas there first, the workaround would not be installed, and the
  // row could not show an installed one being taken out again.
  const auto installedThenSystemPas = [](JsonTest& t) {
    ASSERT_EQ(t.Run({"patch", "--fix=system-pas"}), 0);
    t.Write(kSourceFile, "unit System;");
  };
  // A null `text` must become a JSON null, since the key is expected even where there is nothing
  // to say. It is tested first because a JSON string cannot be built from a null pointer.
  const auto result = [](const char* token, const char* text) {
    return nlohmann::json{{"result", token}, {"text", text ? nlohmann::json(text) : nlohmann::json(nullptr)}};
  };
  // nlohmann::json turns a braced list into an object only if every element is a pair that starts
  // with a string. Two plain strings therefore give an array, while {{"system-pas", ...}} in the
  // rows gives an object.
  const nlohmann::json both = {"default-handler", "system-pas"};
  // Written out because empty braces would give a JSON null, which does not equal an empty object.
  const nlohmann::json noFindings = nlohmann::json::object();
  const Row rows[] = {
      {"status", none, {"status"}, 4, false, nullptr, nullptr, both},
      {"status after a patch", patched, {"status"}, 0, false, nullptr, nullptr, both},
      // The window unticks the workaround there at start: status judges it not.
      {"status, System.pas there", systemPas, {"status"}, 4, false, nullptr, nullptr, {"default-handler"}},
      {"status after a patch, System.pas there",
       [](JsonTest& t) {
         // Only default-handler is installed, so exit code 0 shows that the missing system-pas
         // does not count once System.pas is there.
         ASSERT_EQ(t.Run({"patch", "--fix=default-handler"}), 0);
         t.Write(kSourceFile, "unit System;");
       },
       {"status"},
       0,
       false,
       nullptr,
       nullptr,
       {"default-handler"}},
      {"status of the workaround by name, System.pas there",
       systemPas,
       {"status", "--fix=system-pas"},
       4,
       false,
       nullptr,
       nullptr,
       {"system-pas"}},
      {"patch",
       none,
       {"patch"},
       0,
       true,
       {{"default-handler", result("applied", "Patch applied")}, {"system-pas", result("applied", "Patch applied")}},
       noFindings,
       both},
      {"patch again: nothing changes",
       patched,
       {"patch"},
       0,
       false,
       {{"default-handler", result("already-applied", "Already applied")},
        {"system-pas", result("already-applied", "Already applied")}},
       noFindings,
       both},
      {"uninstall",
       patched,
       {"uninstall", "--fix=default-handler"},
       0,
       true,
       {{"default-handler", result("removed", "Patch removed")}},
       noFindings,
       {"default-handler"}},
      {"uninstall, nothing there",
       none,
       {"uninstall"},
       0,
       false,
       {{"default-handler", result("nothing-to-do", "Nothing to do")},
        {"system-pas", result("nothing-to-do", "Nothing to do")}},
       noFindings,
       both},
      {"patch, System.pas there",
       systemPas,
       {"patch"},
       0,
       true,
       {{"default-handler", result("applied", "Patch applied")}, {"system-pas", result("withdrawn", nullptr)}},
       {{"system-pas", "System.pas exists"}},
       both},
      {"patch, the workaround installed and System.pas there",
       installedThenSystemPas,
       {"patch", "--fix=system-pas"},
       1,
       true,
       {{"system-pas", result("withdrawn", "Patch removed")}},
       noFindings,
       {"system-pas"}},
      {"patch, no file with the code",
       [](JsonTest& t) {
         for (const char* name : kTargetFiles) t.Write(name, ContentWithoutCode());
       },
       {"patch"},
       1,
       false,
       {{"default-handler", result("failed", "Patch failed")}, {"system-pas", result("skipped", nullptr)}},
       noFindings,
       both},
      // Finishing a swap cut short is a change too.
      {"uninstall, a swap cut short",
       [](JsonTest& t) {
         // The state of a swap cut short: the content exists only under the .org name and the
         // target itself is missing. No patch ran before, yet the uninstall reports "removed" and
         // a change.
         t.Write(std::string(kTargetFiles[2]) + ".org", TargetContent(2));
         t.Remove(kTargetFiles[2]);
       },
       {"uninstall", "--fix=default-handler"},
       0,
       true,
       {{"default-handler", result("removed", "Patch removed")}},
       noFindings,
       {"default-handler"}},
      {"patch, a swap cut short: refused, nothing changed",
       [](JsonTest& t) {
         t.Write(std::string(kTargetFiles[0]) + ".org", TargetContent(0));
         t.Remove(kTargetFiles[0]);
       },
       {"patch"},
       1,
       false,
       {{"default-handler", result("failed", "Patch failed")}, {"system-pas", result("skipped", nullptr)}},
       noFindings,
       both},
      {"no installation",
       [](JsonTest& t) { t.system_.rootDir.reset(); },
       {"patch"},
       3,
       false,
       nlohmann::json::object(),
       noFindings,
       both},
      {"no installation, status",
       [](JsonTest& t) { t.system_.rootDir.reset(); },
       {"status"},
       3,
       false,
       nullptr,
       nullptr,
       both},
  };
  // A copy taken before any row runs. Its names lack the drive, so "Q:\\" is put back in front
  // when files are removed or written.
  const auto fresh = Files();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Everything goes first, because writing the fresh files alone would leave behind what an
    // earlier row added, such as System.pas or a .org file.
    for (const auto& [name, content] : Files()) Remove("Q:\\" + name);
    for (const auto& [name, content] : fresh) Write("Q:\\" + name, content);
    // Undoes the rows that clear rootDir; without it each later row would find no installation.
    system_ = DriveSystem();
    row.make(*this);
    std::vector<std::string> args = row.args;
    args.push_back("--json");
    EXPECT_EQ(Run(args), row.exitCode);
    const nlohmann::json document = Document();
    EXPECT_EQ(document["command"], row.args.front());
    EXPECT_EQ(document["exitCode"], row.exitCode);
    EXPECT_EQ(document["changed"], row.changed);
    EXPECT_EQ(document["fixes"], row.fixes);
    // Exit code 4 is status reporting that a fix is not installed, which is an answer and not an
    // error, so `error` is null there as it is for 0.
    EXPECT_EQ(document["error"].is_null(), row.exitCode == 0 || row.exitCode == 4) << document["error"];
    if (row.results.is_null()) {
      EXPECT_FALSE(document.contains("results"));
    } else {
      EXPECT_EQ(document["results"], row.results);
      EXPECT_EQ(document["findings"], row.findings);
    }
  }
}

// errorCode is the system's number of the failing call, reason its text;
// the advice to run elevated comes only where the process is not.
TEST_F(JsonTest, TheSystemsErrorNumber) {
  struct Row {
    const char* name;
    bool elevated;
    bool advice;
  };
  const Row rows[] = {{"not elevated", false, true}, {"elevated", true, false}};
  const auto fresh = Files();
  const auto restore = [&] {
    for (const auto& [name, content] : Files()) Remove("Q:\\" + name);
    for (const auto& [name, content] : fresh) Write("Q:\\" + name, content);
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    system_.elevated = row.elevated;
    // 5 is the Windows code for access denied. The number and the text must come back as
    // `errorCode` and `reason`.
    files_.InjectReason({5, "Access is denied."});
    // The first file created: the first target's new content.
    std::size_t k = 1;
    // Finds which file operation to fail by trying: k = 1, 2, 3 and so on, each from restored
    // files, until the injected failure hits a create for writing. The break skips the increment,
    // so k still names that operation afterwards; reaching 200 means none was found.
    for (; k < 200; ++k) {
      files_.FailAt(k);
      Run({"patch", "--fix=default-handler", "--quiet"});
      const bool found = files_.Injected() && files_.InjectedOperation() == FileOperation::kCreateForWriting;
      // Injection is switched off before the files are put back, and only after its result has
      // been read.
      files_.FailAt(0);
      restore();
      if (found) break;
    }
    ASSERT_LT(k, 200u);
    // The files are again as they were in the search, so the same k meets the same create, this
    // time with the JSON document to look at.
    files_.FailAt(k);
    EXPECT_EQ(Run({"patch", "--fix=default-handler", "--json"}), 1);
    files_.FailAt(0);
    const nlohmann::json document = Document();
    EXPECT_EQ(document["errorCode"], 5);
    EXPECT_EQ(document["error"],
              "Cannot create file \"Q:\\RAD\\lib\\Controls.dcu.patch.tmp\". Injected access denied.");
    EXPECT_EQ(document["reason"], "Access is denied.");
    EXPECT_EQ(document["changed"], false);
    // The advice is looked for in the error output, not in the document, and must be absent in the
    // elevated row.
    EXPECT_EQ(output_.err.find("run quillmend-cli elevated") != std::string::npos, row.advice) << output_.err;
  }
}

// Access is denied to a leftover with other names that stays read-only:
// elevation would not cure that, so the leftover's own advice is all.
TEST_F(JsonTest, NoElevationAdviceWhereALeftoverStandsInTheWay) {
  // The name the patch gives the first target's new content, so the leftover blocks the very first
  // file it has to create.
  const std::string leftover = std::string(kTargetFiles[0]) + ".patch.tmp";
  Write(leftover, TargetContent(0, true));  // a copy the tool can make again: it goes, or stops the run
  files_.InjectReason({5, "Access is denied."});
  files_.MakeUndeletable(leftover);
  EXPECT_EQ(Run({"patch", "--json"}), 1);
  const nlohmann::json document = Document();
  EXPECT_EQ(document["errorCode"], 5);
  EXPECT_EQ(document["changed"], false);
  // The whole error output is compared, not searched, so any added advice to run elevated would
  // fail the test.
  EXPECT_EQ(output_.err,
            "Cannot delete the leftover file \"Q:\\RAD\\lib\\Controls.dcu.patch.tmp\". If it is read-only, clear that "
            "attribute or remove the file yourself (Quillmend leaves the attribute of a file that has other names, "
            "such as hard links), then try again.\nAccess is denied.\n");
}

}  // namespace
}  // namespace quillmend::testing
