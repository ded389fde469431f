// quillmend-cli status: each target's state, its backup and leftovers, the
// summing-up line, the JSON document, and the exit code; nothing written.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/cli/cli_fixture.h"
#include "tests/support/file_stamps.h"

namespace quillmend::testing {
namespace {

// The helpers are public because the table rows below call them through a StatusTest&, and a test
// class derived from this one could not reach protected members that way.
class StatusTest : public CliTest {
 public:
  // Leaves what a finished patch leaves: the changed content under the target's name and the
  // untouched content beside it as ".org". Status needs the first for "patched" and names the
  // second as the backup.
  void PatchRow(int row) {
    Write(kTargetFiles[row], TargetContent(row, true));
    Write(std::string(kTargetFiles[row]) + ".org", TargetContent(row));
  }
  // The two contents tell the swap apart: the debug unit is parked as ".debugdcu" while the
  // release unit stands under its name. Status counts this as system-pas applied.
  void InstallWorkaround() {
    Write(std::string(kDebugUnit) + ".debugdcu", "debug System.dcu");
    Write(kDebugUnit, "release System.dcu");
  }
};

// Gives each target a different state in one run, so that a single report covers them all. Both
// fixes end up partly applied, which makes the exit code 4.
TEST_F(StatusTest, EveryStateWithItsBackupAndLeftovers) {
  WriteInstallation(true);
  PatchRow(0);
  // Scratch files do not change a target's state: this one is still reported as unpatched, with
  // both files listed as leftovers.
  Write(std::string(kTargetFiles[1]) + ".patch.tmp", "part of a copy");
  Write(std::string(kTargetFiles[1]) + ".delete_temporary.tmp", "scratch");
  // No ".org" stands beside this file, so its absence reads as "missing" and not as "interrupted".
  Remove(kTargetFiles[2]);
  Write(kTargetFiles[3], ContentWithoutCode());
  Write(kTargetFiles[4], UnsafeTargetContent());
  // A backup whose target is gone is what a swap cut short leaves; this pair gives "interrupted"
  // and makes system-pas partly applied.
  Write(std::string(kDebugUnit) + ".debugdcu", "debug System.dcu");
  Remove(kDebugUnit);
  const auto before = Files();

  EXPECT_EQ(Run({"status"}), 4);
  EXPECT_EQ(
      output_.out,
      "\"Q:\\RAD\\lib\\Controls.dcu\": patched; backup \"Q:\\RAD\\lib\\Controls.dcu.org\"\n"
      "\"Q:\\RAD\\lib\\Debug\\Controls.dcu\": unpatched; leftover \"Q:\\RAD\\lib\\Debug\\Controls.dcu.patch.tmp\"; "
      "leftover \"Q:\\RAD\\lib\\Debug\\Controls.dcu.delete_temporary.tmp\"\n"
      "\"Q:\\Windows\\system32\\vcl100.bpl\": missing\n"
      "\"Q:\\RAD\\lib\\release\\vcl.lib\": no-signature\n"
      "\"Q:\\RAD\\lib\\debug\\vcl.lib\": unsafe\n"
      "\"Q:\\RAD\\Lib\\Debug\\System.dcu\": interrupted; backup \"Q:\\RAD\\Lib\\Debug\\System.dcu.debugdcu\"; "
      "System.pas exists\n"
      "default-handler: partly applied; system-pas: partly applied\n");
  EXPECT_EQ(output_.err, "");
  EXPECT_EQ(Files(), before) << "status writes nothing";

  // --quiet drops the text on both streams but must keep the exit code, the one answer a script
  // then gets.
  EXPECT_EQ(Run({"status", "--quiet"}), 4);
  EXPECT_EQ(output_.out + output_.err, "");
}

// A backup the commands would not trust has a state of its own, and the files
// the tool keeps for good are named beside their target.
TEST_F(StatusTest, ForeignBackupsFoldersAndKeptFiles) {
  WriteInstallation();
  PatchRow(0);
  Write(std::string(kTargetFiles[0]) + ".kept", "kept once");
  Write(std::string(kTargetFiles[0]) + ".kept-2", "kept twice");
  // An update put a new library beside the backup of the one an earlier Patch changed.
  Write(std::string(kTargetFiles[3]) + ".org", TargetContent(4));
  Remove(kTargetFiles[1]);
  MakeFolder(drive_.Local(kTargetFiles[1]));
  // A debug unit that is not the release unit beside a ".debugdcu".
  Write(std::string(kDebugUnit) + ".debugdcu", "an older debug System.dcu");
  const auto before = Files();

  EXPECT_EQ(Run({"status"}), 4);
  EXPECT_EQ(output_.out,
            "\"Q:\\RAD\\lib\\Controls.dcu\": patched; backup \"Q:\\RAD\\lib\\Controls.dcu.org\"; kept "
            "\"Q:\\RAD\\lib\\Controls.dcu.kept\"; kept \"Q:\\RAD\\lib\\Controls.dcu.kept-2\"\n"
            "\"Q:\\RAD\\lib\\Debug\\Controls.dcu\": unsafe\n"
            "\"Q:\\Windows\\system32\\vcl100.bpl\": unpatched\n"
            "\"Q:\\RAD\\lib\\release\\vcl.lib\": foreign-backup; backup \"Q:\\RAD\\lib\\release\\vcl.lib.org\"\n"
            "\"Q:\\RAD\\lib\\debug\\vcl.lib\": unpatched\n"
            "\"Q:\\RAD\\Lib\\Debug\\System.dcu\": foreign-backup; backup "
            "\"Q:\\RAD\\Lib\\Debug\\System.dcu.debugdcu\"; no System.pas\n"
            "default-handler: partly applied; system-pas: not applied\n");
  EXPECT_EQ(output_.err, "");
  EXPECT_EQ(Run({"status", "--fix=system-pas"}), 4);

  EXPECT_EQ(Run({"status", "--json"}), 4);
  EXPECT_NE(
      output_.json.find("\"state\": \"foreign-backup\", \"backup\": \"Q:\\\\RAD\\\\lib\\\\release\\\\vcl.lib.org\""),
      std::string::npos)
      << output_.json;
  EXPECT_NE(output_.json.find("\"kept\": [\"Q:\\\\RAD\\\\lib\\\\Controls.dcu.kept\", "
                              "\"Q:\\\\RAD\\\\lib\\\\Controls.dcu.kept-2\"]"),
            std::string::npos)
      << output_.json;
  EXPECT_EQ(Files(), before) << "status writes nothing";
}

// Status only reads, whatever stands under the tool's names: every file and
// folder keeps its content and its time stamp, copies of the release unit
// parked beside the debug unit included.
TEST_F(StatusTest, StatusOverEveryLeftoverKindLeavesEveryFileAndTimeStamp) {
  WriteInstallation();
  PatchRow(0);
  Write(kDebugUnit, "release System.dcu");
  Write(std::string(kDebugUnit) + ".debugdcu", "debug System.dcu");
  const std::string contents[] = {"release System.dcu", TargetContent(0), TargetContent(0, true), "other"};
  int n = 0;
  for (const char* target : {kTargetFiles[0], kTargetFiles[3], kDebugUnit}) {
    for (const char* suffix : {".patch.tmp", ".restorefile", ".delete_temporary.tmp", ".kept", ".kept-2"})
      Write(std::string(target) + suffix, contents[n++ % 4]);
  }
  MakeFolder(drive_.Local(std::string(kTargetFiles[4]) + ".patch.tmp"));
  AgeEverything(dir_.Path());
  const FileStamps before = StampsUnder(dir_.Path());

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"status"}, {"status", "--json"}, {"status", "--fix=system-pas"}}) {
    Run(args);
    EXPECT_TRUE(StampsUnder(dir_.Path()) == before) << "changed by " << args.back();
  }
  EXPECT_NE(output_.out.find("leftover \"Q:\\RAD\\Lib\\Debug\\System.dcu.patch.tmp\""), std::string::npos)
      << output_.out;
}

TEST_F(StatusTest, TheSummaryAndTheExitCodeOfEachStanding) {
  struct Row {
    const char* name;
    std::function<void(StatusTest&)> make;
    std::vector<std::string> args;
    const char* summary;
    int exitCode;
  };
  const auto patchAll = [](StatusTest& t) {
    for (int row = 0; row < 5; ++row) t.PatchRow(row);
  };
  const Row rows[] = {
      {"nothing applied", [](StatusTest&) {}, {}, "not applied; system-pas: not applied", 4},
      {"both applied",
       [&](StatusTest& t) {
         patchAll(t);
         t.InstallWorkaround();
       },
       {},
       "applied; system-pas: applied",
       0},
      {"the patch alone, both asked", patchAll, {}, "applied; system-pas: not applied", 4},
      {"the patch alone, asked alone", patchAll, {"--fix=default-handler"}, "applied; system-pas: not applied", 0},
      {"the workaround alone, both asked",
       [](StatusTest& t) { t.InstallWorkaround(); },
       {},
       "not applied; system-pas: applied",
       4},
      {"the workaround alone, asked alone",
       [](StatusTest& t) { t.InstallWorkaround(); },
       {"--fix=system-pas"},
       "not applied; system-pas: applied",
       0},
      {"targets missing or without the code beside patched ones",
       [](StatusTest& t) {
         t.PatchRow(0);
         t.Remove(kTargetFiles[2]);
         t.Write(kTargetFiles[1], ContentWithoutCode());
         t.Write(kTargetFiles[3], ContentWithoutCode());
         t.Write(kTargetFiles[4], ContentWithoutCode());
       },
       {"--fix=default-handler"},
       "applied; system-pas: not applied",
       0},
      {"one row left unpatched",
       [](StatusTest& t) {
         for (int row = 0; row < 4; ++row) t.PatchRow(row);
       },
       {"--fix=default-handler"},
       "partly applied; system-pas: not applied",
       4},
      {"a swap cut short and nothing patched",
       [](StatusTest& t) {
         t.Write(std::string(kTargetFiles[2]) + ".org", TargetContent(2));
         t.Remove(kTargetFiles[2]);
       },
       {"--fix=default-handler"},
       "partly applied; system-pas: not applied",
       4},
      // The window offers the workaround no more: without --fix it is not asked.
      {"System.pas there, the patch applied",
       [&](StatusTest& t) {
         patchAll(t);
         t.Write(kSourceFile, "unit System;");
       },
       {},
       "applied; system-pas: not applied",
       0},
      {"System.pas there, the workaround asked by name",
       [&](StatusTest& t) {
         patchAll(t);
         t.Write(kSourceFile, "unit System;");
       },
       {"--fix=system-pas"},
       "applied; system-pas: not applied",
       4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const auto& [name, content] : Files()) Remove("Q:\\" + name);
    WriteInstallation();
    row.make(*this);
    std::vector<std::string> args{"status"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    EXPECT_EQ(Run(args), row.exitCode);
    const std::string last = output_.out.substr(output_.out.rfind('\n', output_.out.size() - 2) + 1);
    EXPECT_EQ(last, std::string("default-handler: ") + row.summary + "\n");
  }
}

// The row of the workaround tells whether the source file is there, and only
// that: the release unit beside it says nothing about it.
TEST_F(StatusTest, SystemPasIsSaidToExistExactlyWhereItIs) {
  struct Row {
    const char* name;
    bool systemPas;
    bool releaseUnit;
    const char* line;
    const char* json;
  };
  const Row rows[] = {
      {"the release unit without System.pas", false, true,
       "\"Q:\\RAD\\Lib\\Debug\\System.dcu\": unpatched; no System.pas\n", "\"systemPasExists\": false}"},
      {"System.pas without the release unit", true, false,
       "\"Q:\\RAD\\Lib\\Debug\\System.dcu\": unpatched; System.pas exists\n", "\"systemPasExists\": true}"},
      {"neither", false, false, "\"Q:\\RAD\\Lib\\Debug\\System.dcu\": unpatched; no System.pas\n",
       "\"systemPasExists\": false}"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const auto& [name, content] : Files()) Remove("Q:\\" + name);
    WriteInstallation(row.systemPas);
    if (!row.releaseUnit) Remove(kReleaseUnit);
    Run({"status", "--fix=system-pas"});
    EXPECT_NE(output_.out.find(row.line), std::string::npos) << output_.out;
    Run({"status", "--json", "--fix=system-pas"});
    EXPECT_NE(output_.json.find(row.json), std::string::npos) << output_.json;
  }
}

TEST_F(StatusTest, JsonInUtf8) {
  system_.rootDir =
      "Q:\\R\xE4"
      "D";  // "RäD" in code page 1252
  for (int row : {0, 1, 3, 4}) {
    std::string name = kTargetFiles[row];
    Write(name.replace(0, 6,
                       "Q:\\R\xE4"
                       "D"),
          TargetContent(row, row == 0));
  }
  Write(
      "Q:\\R\xE4"
      "D\\Lib\\Controls.dcu.org",
      TargetContent(0));
  Write(
      "Q:\\R\xE4"
      "D\\Lib\\Controls.dcu.restorefile",
      "parked");
  Write(
      "Q:\\R\xE4"
      "D\\Lib\\Debug\\System.dcu",
      "debug System.dcu");

  EXPECT_EQ(Run({"status", "--json"}), 4);
  const nlohmann::json document = Document();
  const std::string root =
      "Q:\\R\xC3\xA4"
      "D";
  EXPECT_EQ(document["schemaVersion"], 1);
  EXPECT_EQ(document["version"], QUILLMEND_PROJECT_VERSION);
  EXPECT_EQ(document["command"], "status");
  EXPECT_EQ(document["fixes"], nlohmann::json({"default-handler", "system-pas"}));
  EXPECT_EQ(document["changed"], false);
  EXPECT_EQ(document["exitCode"], 4);
  for (const char* key : {"errorCode", "error", "reason", "note"}) EXPECT_TRUE(document[key].is_null()) << key;
  EXPECT_EQ(document["rootDir"], root);
  EXPECT_EQ(document["systemDir"], "Q:\\Windows\\system32");
  const nlohmann::json none = nlohmann::json::array();
  const nlohmann::json expected = {
      {{"fix", "default-handler"},
       {"path", root + "\\lib\\Controls.dcu"},
       {"state", "patched"},
       {"backup", root + "\\lib\\Controls.dcu.org"},
       {"leftovers", {root + "\\lib\\Controls.dcu.restorefile"}},
       {"kept", none}},
      {{"fix", "default-handler"},
       {"path", root + "\\lib\\Debug\\Controls.dcu"},
       {"state", "unpatched"},
       {"backup", nullptr},
       {"leftovers", none},
       {"kept", none}},
      {{"fix", "default-handler"},
       {"path", "Q:\\Windows\\system32\\vcl100.bpl"},
       {"state", "missing"},
       {"backup", nullptr},
       {"leftovers", none},
       {"kept", none}},
      {{"fix", "default-handler"},
       {"path", root + "\\lib\\release\\vcl.lib"},
       {"state", "unpatched"},
       {"backup", nullptr},
       {"leftovers", none},
       {"kept", none}},
      {{"fix", "default-handler"},
       {"path", root + "\\lib\\debug\\vcl.lib"},
       {"state", "unpatched"},
       {"backup", nullptr},
       {"leftovers", none},
       {"kept", none}},
      {{"fix", "system-pas"},
       {"path", root + "\\Lib\\Debug\\System.dcu"},
       {"state", "unpatched"},
       {"backup", nullptr},
       {"leftovers", none},
       {"kept", none},
       {"systemPasExists", false}},
  };
  EXPECT_EQ(document["targets"], expected);
  EXPECT_EQ(document["summary"],
            nlohmann::json({{"default-handler", "partly applied"}, {"system-pas", "not applied"}}));
  EXPECT_FALSE(document.contains("results"));
  EXPECT_EQ(output_.out + output_.err, "");
}

TEST_F(StatusTest, ATargetThatCannotBeReadFailsNamingIt) {
  WriteInstallation();
  // The first file status opens is the first target.
  std::size_t k = 1;
  // Moves the fault one operation further per run until it hits an opening for reading; smaller
  // values of k hit other operations. The bound of 200 ends the search if that never happens.
  for (; k < 200; ++k) {
    files_.FailAt(k);
    Run({"status"});
    if (files_.Injected() && files_.InjectedOperation() == FileOperation::kOpenForReading) break;
  }
  // The search has already spent the fault at this k, so it is armed again for the run that is
  // checked.
  files_.FailAt(k);
  EXPECT_EQ(Run({"status"}), 1);
  // A failed run prints no partial report: the error stream alone carries the result.
  EXPECT_EQ(output_.out, "");
  EXPECT_EQ(output_.err,
            "Cannot open file \"Q:\\RAD\\lib\\Controls.dcu\". Injected sharing violation.\n"
            "The process cannot access the file because it is being used by another process.\n");
}

}  // namespace
}  // namespace quillmend::testing
