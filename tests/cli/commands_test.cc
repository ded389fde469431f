// quillmend-cli patch and uninstall: the status text of each fix, the error
// box's text with the system's reason, the exit code of each outcome, and
// stops at a file boundary.

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "tests/cli/cli_fixture.h"

namespace quillmend::testing {
namespace {

const char kNotApplicable[] =
    "The System.pas workaround is not applied: \"Q:\\RAD\\source\\Win32\\rtl\\sys\\System.pas\" exists, so RAD "
    "Studio compiles its own System unit\n";

class CommandsTest : public CliTest {
 public:
  void SetUp() override { WriteInstallation(); }
  // The k at which the fault injection meets the first operation that
  // `matches`, when `args` run; 0 when none does.
  std::size_t FirstFault(const std::vector<std::string>& args,
                         const std::function<bool(const FaultInjectingFileSystem&)>& matches) {
    const auto files = Files();
    for (std::size_t k = 1; k < 500; ++k) {
      files_.FailAt(k);
      Run(args);
      const bool injected = files_.Injected();
      const bool found = injected && matches(files_);
      files_.FailAt(0);
      for (const auto& [name, content] : Files()) Remove("Q:\\" + name);
      for (const auto& [name, content] : files) Write("Q:\\" + name, content);
      if (found) return k;
      if (!injected) return 0;
    }
    return 0;
  }
};

TEST_F(CommandsTest, TheOutcomeOfEachCase) {
  struct Row {
    const char* name;
    std::function<void(CommandsTest&)> make;
    std::vector<std::string> args;
    int exitCode;
    const char* out;
    const char* err;
  };
  const auto patched = [](CommandsTest& t) { ASSERT_EQ(t.Run({"patch"}), 0); };
  const auto systemPas = [](CommandsTest& t) { t.Write(kSourceFile, "unit System;"); };
  const auto installedThenSystemPas = [](CommandsTest& t) {
    ASSERT_EQ(t.Run({"patch", "--fix=system-pas"}), 0);
    t.Write(kSourceFile, "unit System;");
  };
  const auto none = [](CommandsTest&) {};
  // clang-format off
  const Row rows[] = {
      {"patch", none, {"patch"}, 0, "default-handler: Patch applied\nsystem-pas: Patch applied\n", ""},
      {"patch again", patched, {"patch"}, 0, "default-handler: Already applied\nsystem-pas: Already applied\n", ""},
      {"patch, one fix", none, {"patch", "--fix=system-pas"}, 0, "system-pas: Patch applied\n", ""},
      {"patch, quiet", none, {"patch", "--quiet"}, 0, "", ""},
      {"uninstall", patched, {"uninstall"}, 0, "default-handler: Patch removed\nsystem-pas: Patch removed\n", ""},
      {"uninstall, nothing there", none, {"uninstall"}, 0,
       "default-handler: Nothing to do\nsystem-pas: Nothing to do\n", ""},
      {"patch, no file with the code",
       [](CommandsTest& t) {
         for (const char* name : kTargetFiles) t.Write(name, ContentWithoutCode());
       },
       {"patch"}, 1, "default-handler: Patch failed\n",
       "No file could be patched: neither the library folder \"Q:\\RAD\\lib\" nor the system folder "
       "\"Q:\\Windows\\system32\" holds a file with the code that this patch changes. Leave the DefaultHandler patch "
       "out with --fix=system-pas to let the System.pas workaround run on its own: while this patch fails, the command "
       "stops before it.\n"},
      // Where the workaround would not run, leaving the patch out leads nowhere.
      {"patch the DefaultHandler patch alone, no file with the code",
       [](CommandsTest& t) {
         for (const char* name : kTargetFiles) t.Write(name, ContentWithoutCode());
       },
       {"patch", "--fix=default-handler"}, 1, "default-handler: Patch failed\n",
       "No file could be patched: neither the library folder \"Q:\\RAD\\lib\" nor the system folder "
       "\"Q:\\Windows\\system32\" holds a file with the code that this patch changes.\n"},
      {"patch, no file with the code, System.pas there",
       [](CommandsTest& t) {
         for (const char* name : kTargetFiles) t.Write(name, ContentWithoutCode());
         t.Write(kSourceFile, "unit System;");
       },
       {"patch"}, 1, "default-handler: Patch failed\nsystem-pas: System.pas exists\n",
       "No file could be patched: neither the library folder \"Q:\\RAD\\lib\" nor the system folder "
       "\"Q:\\Windows\\system32\" holds a file with the code that this patch changes.\n"},
      {"patch, a target unsafe", [](CommandsTest& t) { t.Write(kTargetFiles[1], UnsafeTargetContent()); },
       {"patch"}, 1, "default-handler: Patch failed\n",
       "It is unsafe to patch the file \"Q:\\RAD\\lib\\Debug\\Controls.dcu\"\n"},
      // --quiet drops the lines of the outcome, never the error of a failing run.
      {"patch, a target unsafe, quiet", [](CommandsTest& t) { t.Write(kTargetFiles[1], UnsafeTargetContent()); },
       {"patch", "--quiet"}, 1, "", "It is unsafe to patch the file \"Q:\\RAD\\lib\\Debug\\Controls.dcu\"\n"},
      {"patch, a swap cut short",
       [](CommandsTest& t) {
         t.Write(std::string(kTargetFiles[2]) + ".org", TargetContent(2));
         t.Remove(kTargetFiles[2]);
       },
       {"patch"}, 1, "default-handler: Patch failed\n",
       "\"Q:\\Windows\\system32\\vcl100.bpl\" is missing; its original is kept in "
       "\"Q:\\Windows\\system32\\vcl100.bpl.org\". Uninstall puts it back.\n"},
      {"uninstall, a swap cut short",
       [](CommandsTest& t) {
         t.Write(std::string(kTargetFiles[2]) + ".org", TargetContent(2));
         t.Remove(kTargetFiles[2]);
       },
       {"uninstall"}, 0, "default-handler: Patch removed\nsystem-pas: Nothing to do\n", ""},
      // What the kept file holds is told, but the uninstall did what was asked.
      {"uninstall, a swap cut short that kept a newer file",
       [](CommandsTest& t) {
         t.Write(std::string(kTargetFiles[2]) + ".org", TargetContent(2));
         t.Write(std::string(kTargetFiles[2]) + ".delete_temporary.tmp", "a newer vcl100.bpl");
         t.Remove(kTargetFiles[2]);
       },
       {"uninstall"}, 0, "default-handler: Patch removed\nsystem-pas: Nothing to do\n",
       "\"Q:\\Windows\\system32\\vcl100.bpl.kept\" may hold what \"Q:\\Windows\\system32\\vcl100.bpl\" held "
       "before a run that was cut short, and is no copy that Quillmend can make again: Quillmend keeps it under that "
       "name, which it never writes, reuses or deletes. Delete it once you no longer need it.\n"},
      // Where System.pas is, the window offers the workaround no more.
      {"patch, System.pas there", systemPas, {"patch"}, 0,
       "default-handler: Patch applied\nsystem-pas: System.pas exists\n", ""},
      {"patch the workaround, System.pas there", systemPas, {"patch", "--fix=system-pas"}, 1, "", kNotApplicable},
      {"uninstall the workaround, System.pas there", systemPas, {"uninstall", "--fix=system-pas"}, 0, "", ""},
      // ...and where it is installed, a patch takes it back.
      {"patch, installed and System.pas there", installedThenSystemPas, {"patch"}, 0,
       "default-handler: Patch applied\nsystem-pas: Patch removed\n", ""},
      {"patch the workaround, installed and System.pas there", installedThenSystemPas,
       {"patch", "--fix=system-pas"}, 1, "system-pas: Patch removed\n", kNotApplicable},
      {"no system folder", [](CommandsTest& t) { t.system_.systemDirs = {""}; }, {"patch"}, 3, "",
       "Cannot obtain System directory\n"},
      {"no RootDir", [](CommandsTest& t) { t.system_.rootDir.reset(); }, {"uninstall"}, 3, "",
       "Cannot obtain Delphi root directory. Is Delphi 2007 installed?\n"},
      {"no RootDir, quiet", [](CommandsTest& t) { t.system_.rootDir.reset(); }, {"uninstall", "--quiet"}, 3, "",
       "Cannot obtain Delphi root directory. Is Delphi 2007 installed?\n"},
      {"a RootDir without Lib", [](CommandsTest& t) { t.system_.rootDir = "Q:\\RAD\\Lib"; }, {"status"}, 3, "",
       "Cannot obtain Delphi root directory. Is Delphi 2007 installed?\n"},
      {"a RootDir the file functions cannot take", 
       [](CommandsTest& t) {
         t.system_.rootDir = "Q:\\R?D";
         // A name that POSIX takes, so that only the name rules it out; Windows takes none such.
         try {
           t.Write("Q:\\R?D\\Lib\\Controls.dcu", TargetContent(0));
         } catch (const std::exception&) {
         }
       },

       {"status"}, 3, "", "Cannot obtain Delphi root directory. Is Delphi 2007 installed?\n"},
      {"--root without Lib", none, {"patch", "--root=Q:\\Other"}, 3, "",
       "--root=Q:\\Other is no RAD Studio 2007 root folder: it must be a full path, and the folder must hold "
       "\"Lib\"\n"},
      {"--root not fully qualified", none, {"patch", "--root=RAD"}, 3, "",
       "--root=RAD is no RAD Studio 2007 root folder: it must be a full path, and the folder must hold \"Lib\"\n"},
      {"--root instead of the registry", [](CommandsTest& t) { t.system_.rootDir = "Q:\\Other"; },
       {"patch", "--root=Q:\\RAD\\", "--fix=default-handler"}, 0, "default-handler: Patch applied\n", ""},
      // A named system folder is checked as --root is: a typo must not pass vcl100.bpl by as missing.
      {"--system-dir with a typo", none, {"patch", "--system-dir=Q:\\Windows\\system23"}, 3, "",
       "--system-dir=Q:\\Windows\\system23 is no Windows system folder: it must be a full path to a folder that is "
       "there\n"},
      {"--system-dir naming a file", none, {"status", "--system-dir=Q:\\Windows\\system32\\vcl100.bpl"}, 3, "",
       "--system-dir=Q:\\Windows\\system32\\vcl100.bpl is no Windows system folder: it must be a full path to a "
       "folder that is there\n"},
      {"--system-dir not fully qualified", none, {"status", "--system-dir=Windows\\system32"}, 3, "",
       "--system-dir=Windows\\system32 is no Windows system folder: it must be a full path to a folder that is "
       "there\n"},
      {"--system-dir instead of the system's", [](CommandsTest& t) { t.system_.systemDirs = {""}; },
       {"patch", "--system-dir=Q:\\Windows\\system32", "--fix=default-handler"}, 0,
       "default-handler: Patch applied\n", ""},
  };
  // clang-format on
  const auto fresh = Files();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const auto& [name, content] : Files()) Remove("Q:\\" + name);
    for (const auto& [name, content] : fresh) Write("Q:\\" + name, content);
    system_ = DriveSystem();
    row.make(*this);
    EXPECT_EQ(Run(row.args), row.exitCode);
    EXPECT_EQ(output_.out, row.out);
    EXPECT_EQ(output_.err, row.err);
  }
  system_ = DriveSystem();
  system_.systemDirs = {""};
  Run({"patch", "--root=Q:\\RAD", "--system-dir=Q:\\Windows\\system32"});
  EXPECT_EQ(system_.keysOpened.size(), 0u) << "with --root, the registry is not read";
}

TEST_F(CommandsTest, JsonOfAFailureAndOfNoInstallation) {
  Write(kTargetFiles[4], UnsafeTargetContent());
  EXPECT_EQ(Run({"patch", "--json"}), 1);
  nlohmann::json document = Document();
  EXPECT_EQ(document["results"], nlohmann::json({{"default-handler", {{"result", "failed"}, {"text", "Patch failed"}}},
                                                 {"system-pas", {{"result", "skipped"}, {"text", nullptr}}}}));
  EXPECT_EQ(document["error"], "It is unsafe to patch the file \"Q:\\RAD\\lib\\debug\\vcl.lib\"");
  EXPECT_TRUE(document["reason"].is_null());
  EXPECT_TRUE(document["errorCode"].is_null());
  EXPECT_EQ(document["changed"], true) << "the rows before it were patched";
  EXPECT_EQ(document["targets"][0]["state"], "patched") << "the targets as they stand afterwards";
  EXPECT_EQ(output_.out, "");
  EXPECT_EQ(output_.err, "It is unsafe to patch the file \"Q:\\RAD\\lib\\debug\\vcl.lib\"\n");

  system_.rootDir.reset();
  EXPECT_EQ(Run({"uninstall", "--json"}), 3);
  document = Document();
  EXPECT_EQ(document["exitCode"], 3);
  EXPECT_TRUE(document["rootDir"].is_null());
  EXPECT_EQ(document["systemDir"], "Q:\\Windows\\system32");
  EXPECT_EQ(document["targets"], nlohmann::json::array());
  EXPECT_EQ(document["results"], nlohmann::json::object()) << "nothing ran";
  EXPECT_EQ(document["error"], "Cannot obtain Delphi root directory. Is Delphi 2007 installed?");
}

TEST_F(CommandsTest, JsonOfAFailureBeyondAsciiInUtf8) {
  // "R\xE4D" is "R\u00E4D" in the ANSI code page the test gives (Latin-1).
  const std::string root =
      "Q:\\R\xE4"
      "D";
  system_.rootDir = root;
  Write(root + "\\Lib\\Controls.dcu", UnsafeTargetContent());
  EXPECT_EQ(Run({"patch", "--json", "--fix=default-handler"}), 1);
  EXPECT_NE(output_.json.find("  \"error\": \"It is unsafe to patch the file \\\"Q:\\\\R\xC3\xA4"
                              "D\\\\lib\\\\Controls.dcu\\\"\",\n"),
            std::string::npos)
      << output_.json;
  EXPECT_EQ(output_.err, "It is unsafe to patch the file \"" + root + "\\lib\\Controls.dcu\"\n")
      << "the lines stay in the ANSI code page";
}

TEST_F(CommandsTest, AFailureAtAMiddleRowGivesTheSystemsReason) {
  struct Row {
    const char* name;
    SystemReason reason;
    const char* err;
  };
  const Row rows[] = {
      {"in use",
       {32, "The process cannot access the file because it is being used by another process."},
       "Cannot rename file \"Q:\\Windows\\system32\\vcl100.bpl\" to \"vcl100.bpl.org\"\n"
       "The process cannot access the file because it is being used by another process.\n"},
      {"access denied",
       {5, "Access is denied."},
       "Cannot rename file \"Q:\\Windows\\system32\\vcl100.bpl\" to \"vcl100.bpl.org\"\n"
       "Access is denied.\n"
       "Access was denied: run quillmend-cli elevated, as an administrator.\n"},
      {"no reason kept", {}, "Cannot rename file \"Q:\\Windows\\system32\\vcl100.bpl\" to \"vcl100.bpl.org\"\n"},
  };
  const std::size_t k = FirstFault({"patch"}, [](const FaultInjectingFileSystem& fs) {
    return fs.InjectedOperation() == FileOperation::kRename &&
           fs.Describe().find("vcl100.bpl\" to") != std::string::npos;
  });
  ASSERT_NE(k, 0u);
  const auto fresh = Files();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const auto& [name, content] : Files()) Remove("Q:\\" + name);
    for (const auto& [name, content] : fresh) Write("Q:\\" + name, content);
    files_.InjectReason(row.reason);
    files_.FailAt(k);
    EXPECT_EQ(Run({"patch"}), 1);
    EXPECT_EQ(output_.out, "default-handler: Patch failed\n");
    EXPECT_EQ(output_.err, row.err);
    files_.FailAt(0);
    // The rows before it stay patched, those after it are untouched.
    EXPECT_EQ(Read(kTargetFiles[1]), TargetContent(1, true));
    EXPECT_EQ(Read(kTargetFiles[2]), TargetContent(2));
    EXPECT_FALSE(There(std::string(kTargetFiles[2]) + ".org"));
    EXPECT_EQ(Read(kTargetFiles[3]), TargetContent(3));
  }
}

// The system's reason stays with a failure whatever came before it: the copy
// of the release unit, and a failure after a file was kept on the way.
TEST_F(CommandsTest, TheSystemsReasonOfAFailureAfterOtherSteps) {
  struct Row {
    const char* name;
    std::function<void(CommandsTest&)> make;
    std::vector<std::string> args;
    std::function<bool(const FaultInjectingFileSystem&)> fault;
    const char* errStart;
    const char* alsoNamed;  // in the error's text: the file kept on the way
  };
  const auto keptThenWorkaround = [](CommandsTest& t) {
    t.Write(std::string(kTargetFiles[2]) + ".org", TargetContent(2));
    t.Write(std::string(kTargetFiles[2]) + ".delete_temporary.tmp", "a newer vcl100.bpl");
    t.Remove(kTargetFiles[2]);
    t.Write(std::string(kDebugUnit) + ".debugdcu", "debug System.dcu");
    t.Write(kDebugUnit, "release System.dcu");
  };
  const Row rows[] = {
      {"the copy of the release unit",
       [](CommandsTest&) {},
       {"patch", "--fix=system-pas"},
       [](const FaultInjectingFileSystem& fs) { return fs.InjectedOperation() == FileOperation::kCopy; },
       "Cannot copy file \"Q:\\RAD\\Lib\\System.dcu\" to \"Q:\\RAD\\Lib\\Debug\\System.dcu.patch.tmp\"\n",
       ""},
      {"a rename after a file was kept",
       keptThenWorkaround,
       {"uninstall"},
       [](const FaultInjectingFileSystem& fs) {
         return fs.InjectedOperation() == FileOperation::kRename &&
                fs.Describe().find("System.dcu") != std::string::npos;
       },
       "Cannot rename file \"Q:\\RAD\\Lib\\Debug\\System.dcu",
       "\"Q:\\Windows\\system32\\vcl100.bpl.kept\""},
  };
  const std::string reason =
      "\nAccess is denied.\nAccess was denied: run quillmend-cli elevated, as an administrator.\n";
  const auto fresh = Files();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const auto& [name, content] : Files()) Remove("Q:\\" + name);
    for (const auto& [name, content] : fresh) Write("Q:\\" + name, content);
    row.make(*this);
    files_.InjectReason({5, "Access is denied."});
    const std::size_t k = FirstFault(row.args, row.fault);
    ASSERT_NE(k, 0u);
    files_.FailAt(k);
    EXPECT_EQ(Run(row.args), 1);
    files_.FailAt(0);
    const std::string& err = output_.err;
    EXPECT_EQ(err.substr(0, std::string(row.errStart).size()), row.errStart) << err;
    EXPECT_NE(err.find(row.alsoNamed), std::string::npos) << err;
    ASSERT_GE(err.size(), reason.size()) << err;
    EXPECT_EQ(err.substr(err.size() - reason.size()), reason) << err;
  }
}

TEST_F(CommandsTest, AFailureThatNamesTheReasonAlreadyGivesItOnce) {
  files_.InjectReason({5, "Injected access denied."});
  const std::size_t k = FirstFault({"patch"}, [](const FaultInjectingFileSystem& fs) {
    return fs.InjectedOperation() == FileOperation::kCreateForWriting;
  });
  ASSERT_NE(k, 0u);
  files_.FailAt(k);
  EXPECT_EQ(Run({"patch"}), 1);
  EXPECT_EQ(output_.err,
            "Cannot create file \"Q:\\RAD\\lib\\Controls.dcu.patch.tmp\". Injected access denied.\n"
            "Access was denied: run quillmend-cli elevated, as an administrator.\n");
}

TEST_F(CommandsTest, AStopEndsTheRunAtTheNextFile) {
  struct Row {
    const char* name;
    int questionsBeforeStop;  // each fix is asked once, the patch before each of its files
    int exitCode;             // 6: stopped before every asked fix was done
    const char* out;
    const char* err;
    int patchedRows;
    bool workaround;
    const char* results[2];  // in the JSON document
  };
  const Row rows[] = {
      {"before the third target",
       3,
       6,
       "default-handler: Patch failed\n",
       "Stopped before \"Q:\\Windows\\system32\\vcl100.bpl\": that file and the ones after it were left as they "
       "were\n",
       2,
       false,
       {"failed", "skipped"}},
      {"before the first fix",
       0,
       6,
       "",
       "Stopped before the DefaultHandler patch: it was left as it was\n",
       0,
       false,
       {"skipped", "skipped"}},
      {"between the fixes",
       6,
       6,
       "default-handler: Patch applied\n",
       "Stopped before the System.pas workaround: it was left as it was\n",
       5,
       false,
       {"applied", "skipped"}},
      {"after the last fix",
       7,
       0,
       "default-handler: Patch applied\nsystem-pas: Patch applied\n",
       "",
       5,
       true,
       {"applied", "applied"}},
  };
  const auto fresh = Files();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const bool json : {false, true}) {
      for (const auto& [name, content] : Files()) Remove("Q:\\" + name);
      for (const auto& [name, content] : fresh) Write("Q:\\" + name, content);
      int questions = 0;
      stopRequested_ = [&] { return ++questions > row.questionsBeforeStop; };
      std::vector<std::string> args{"patch"};
      if (json) args.push_back("--json");
      EXPECT_EQ(Run(args), row.exitCode);
      if (json) {
        const nlohmann::json document = Document();
        EXPECT_EQ(document["exitCode"], row.exitCode);
        EXPECT_EQ(document["results"]["default-handler"]["result"], row.results[0]);
        EXPECT_EQ(document["results"]["system-pas"]["result"], row.results[1]);
        EXPECT_EQ(document["changed"], row.patchedRows > 0);
      } else {
        EXPECT_EQ(output_.out, row.out);
      }
      EXPECT_EQ(output_.err, row.err);
      for (int target = 0; target < 5; ++target)
        EXPECT_EQ(Read(kTargetFiles[target]), TargetContent(target, target < row.patchedRows)) << target;
      EXPECT_EQ(There(std::string(kDebugUnit) + ".debugdcu"), row.workaround);
      // The next run goes on from there.
      stopRequested_ = nullptr;
      EXPECT_EQ(Run({"patch"}), 0);
      EXPECT_EQ(Run({"status"}), 0);
    }
  }
}

// What no failure of the tool's own raises, escaping the run as the program's
// entry runs it: said, and a failure.
TEST_F(CommandsTest, AnExceptionThatEscapesTheRunFailsIt) {
  class ThrowingSystem : public SystemInfo {
   public:
    unsigned GetSystemDirectoryA(char*, unsigned) override { throw std::length_error("out of room for the name"); }
    std::unique_ptr<RegistryKey> OpenLocalMachineKeyReadOnly(const std::string&) override { return nullptr; }
    bool IsElevated() override { return false; }
  } throwing;
  cli::Environment env{throwing, files_, output_, nullptr, ansiToUtf8_};
  for (const char* command : {"status", "patch", "uninstall"}) {
    SCOPED_TRACE(command);
    output_ = RecordingOutput();
    EXPECT_EQ(cli::RunCliGuarded({command}, env), 1);
    EXPECT_EQ(output_.err, "out of room for the name\n");
  }
}

TEST_F(CommandsTest, AfterACrashInASwapStatusSaysInterruptedAndUninstallRecovers) {
  const auto fresh = Files();
  files_.StopAfterRename(1);  // the first target's X -> X.org
  EXPECT_THROW(Run({"patch"}), RunStopped);
  files_.StopAfterRename(0);
  EXPECT_EQ(Run({"status"}), 4);
  EXPECT_EQ(output_.out.substr(0, output_.out.find('\n')),
            "\"Q:\\RAD\\lib\\Controls.dcu\": interrupted; backup \"Q:\\RAD\\lib\\Controls.dcu.org\"; leftover "
            "\"Q:\\RAD\\lib\\Controls.dcu.patch.tmp\"");
  EXPECT_EQ(Run({"patch"}), 1) << "a patch refuses a swap cut short";
  EXPECT_EQ(Run({"uninstall"}), 0);
  EXPECT_EQ(output_.out, "default-handler: Patch removed\nsystem-pas: Nothing to do\n");
  EXPECT_EQ(Files(), fresh);
}

}  // namespace
}  // namespace quillmend::testing
