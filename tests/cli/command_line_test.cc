// quillmend-cli's command line: every option, every wrong use of one, and
// what --help, /? and --version print.

#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/cli/cli_fixture.h"

namespace quillmend::cli {
namespace {

std::string Describe(const CommandLine& line) {
  const char* const commands[] = {"status", "patch", "uninstall"};
  std::string text = commands[static_cast<int>(line.command)];
  if (line.defaultHandler) text += " dh";
  if (line.systemPas) text += " sp";
  if (line.rootDir) text += " root=" + *line.rootDir;
  if (line.systemDir) text += " system=" + *line.systemDir;
  if (line.waitSeconds) text += " wait=" + std::to_string(*line.waitSeconds);
  if (line.imageDir) text += " image=" + *line.imageDir;
  if (line.logFile) text += " log=" + *line.logFile;
  if (line.json) text += " json";
  if (line.quiet) text += " quiet";
  return text;
}

TEST(CommandLineTest, EachOptionTakesEffect) {
  struct Row {
    std::vector<std::string> args;
    const char* parsed;
  };
  // clang-format off
  const Row rows[] = {
      {{"status"}, "status"},
      {{"patch"}, "patch"},
      {{"uninstall"}, "uninstall"},
      {{"patch", "--fix=default-handler"}, "patch dh"},
      {{"patch", "--fix=system-pas"}, "patch sp"},
      {{"patch", "--fix=system-pas", "--fix=default-handler"}, "patch dh sp"},
      {{"patch", "--fix=system-pas", "--fix=system-pas"}, "patch sp"},
      {{"--json", "uninstall"}, "uninstall json"},
      {{"status", "--quiet"}, "status quiet"},
      {{"status", "--root=D:\\RAD Studio\\5.0"}, "status root=D:\\RAD Studio\\5.0"},
      {{"status", "--system-dir=C:\\WINDOWS\\system32"}, "status system=C:\\WINDOWS\\system32"},
      {{"status", "--root=relative"}, "status root=relative"},  // judged later, as the registry's value is
      {{"patch", "--wait=0"}, "patch wait=0"},
      {{"uninstall", "--wait=86400"}, "uninstall wait=86400"},
      {{"status", "--wait=007"}, "status wait=7"},
      {{"patch", "--log=C:\\Logs\\quillmend.log"}, "patch log=C:\\Logs\\quillmend.log"},
      // Commands, option names and fix names in any letter case; folders keep theirs.
      {{"Patch"}, "patch"},
      {{"UNINSTALL", "--JSON"}, "uninstall json"},
      {{"status", "--Quiet", "--FIX=Default-Handler"}, "status dh quiet"},
      {{"status", "--Root=D:\\RAD Studio\\5.0", "--System-Dir=C:\\WINDOWS\\System32"},
       "status root=D:\\RAD Studio\\5.0 system=C:\\WINDOWS\\System32"},
      {{"patch", "--IMAGE=E:\\Mnt", "--root=E:\\Mnt\\RAD"}, "patch root=E:\\Mnt\\RAD image=E:\\Mnt"},
      {{"patch", "--image=E:\\", "--root=E:\\RAD"}, "patch root=E:\\RAD image=E:\\"},
      {{"patch", "--root=e:\\mnt\\RAD", "--image=E:\\Mnt"}, "patch root=e:\\mnt\\RAD image=E:\\Mnt"},
  };
  // clang-format on
  for (const Row& row : rows) {
    const ParsedCommandLine parsed = ParseCommandLine(row.args);
    EXPECT_EQ(parsed.error, "") << row.parsed;
    EXPECT_EQ(parsed.line.request, Request::kRun) << row.parsed;
    EXPECT_EQ(Describe(parsed.line), row.parsed);
  }
}

class CommandLineRunTest : public testing::CliTest {};

TEST_F(CommandLineRunTest, EachWrongUseIsAUsageErrorNamingTheArgument) {
  struct Row {
    std::vector<std::string> args;
    const char* error;
  };
  // clang-format off
  const Row rows[] = {
      {{}, "no command; give status, patch or uninstall"},
      {{"--json"}, "no command; give status, patch or uninstall"},
      {{"repair"}, "\"repair\": no such command; there are status, patch and uninstall"},
      {{"Repair"}, "\"Repair\": no such command; there are status, patch and uninstall"},
      {{"patch", "status"}, "more than one command: \"status\" after \"patch\""},
      {{"Patch", "STATUS"}, "more than one command: \"STATUS\" after \"Patch\""},
      {{"patch", "--Force"}, "\"--Force\": no such option"},
      {{"patch", "--FIX=All"}, "\"--FIX=All\": no such fix; there are default-handler and system-pas"},
      {{"patch", "--ROOT=C:\\A", "--root=C:\\B"}, "\"--root=C:\\B\": --root is given twice"},
      {{"patch", "--force"}, "\"--force\": no such option"},
      {{"patch", "-q"}, "\"-q\": no such option"},
      {{"patch", "/quiet"}, "\"/quiet\": no such option"},
      {{"patch", "--fix"}, "\"--fix\" needs a value: --fix=default-handler or --fix=system-pas"},
      {{"patch", "--fix="}, "\"--fix=\": no such fix; there are default-handler and system-pas"},
      {{"patch", "--fix=all"}, "\"--fix=all\": no such fix; there are default-handler and system-pas"},
      {{"patch", "--root"}, "\"--root\" needs a folder: --root=DIR"},
      {{"patch", "--root="}, "\"--root=\" needs a folder: --root=DIR"},
      {{"patch", "--root=C:\\A", "--root=C:\\B"}, "\"--root=C:\\B\": --root is given twice"},
      {{"patch", "--system-dir"}, "\"--system-dir\" needs a folder: --system-dir=DIR"},
      {{"patch", "--system-dir=C:\\A", "--system-dir=C:\\A"}, "\"--system-dir=C:\\A\": --system-dir is given twice"},
      {{"patch", "--image"}, "\"--image\" needs a folder: --image=DIR"},
      {{"patch", "--image=E:\\"}, "--image needs --root: the installation's folder as this machine sees it, inside the image"},
      {{"patch", "--image=E:\\A", "--root=E:\\A\\RAD", "--system-dir=E:\\A\\Windows"},
       "--image and --system-dir exclude each other: the system folder comes from the image"},
      {{"patch", "--image=E:\\A", "--root=E:\\B\\RAD"},
       "--root=E:\\B\\RAD is not inside --image=E:\\A: with --image, nothing outside the image is read or written"},
      {{"patch", "--image=E:\\A", "--root=E:\\A\\..\\RAD"},
       "--root=E:\\A\\..\\RAD is not inside --image=E:\\A: with --image, nothing outside the image is read or written"},
      // What the runtime makes of --root="D:\RAD Studio\5.0\" --fix=system-pas: the quote escaped.
      {{"patch", "--root=D:\\RAD Studio\\5.0\" --fix=system-pas"},
       "\"--root=D:\\RAD Studio\\5.0\" --fix=system-pas\": --root holds a double quote, which no folder name can: "
       "a backslash right before a closing quote escapes it, so leave the trailing backslash out: "
       "--root=\"D:\\RAD Studio\\5.0\""},
      {{"status", "--system-dir=C:\\WINDOWS\\system32\""},
       "\"--system-dir=C:\\WINDOWS\\system32\"\": --system-dir holds a double quote, which no folder name can: a "
       "backslash right before a closing quote escapes it, so leave the trailing backslash out: "
       "--system-dir=C:\\WINDOWS\\system32"},
      {{"patch", "--image=E:\\\"", "--root=E:\\RAD"},
       "\"--image=E:\\\"\": --image holds a double quote, which no folder name can: a backslash right before a "
       "closing quote escapes it, so leave the trailing backslash out: --image=E:\\"},
      {{"patch", "--json=yes"}, "\"--json=yes\": --json takes no value"},
      {{"patch", "--quiet=1"}, "\"--quiet=1\": --quiet takes no value"},
      {{"patch", "--json", "--quiet"}, "--json and --quiet exclude each other"},
      {{"patch", "--wait"}, "\"--wait\" needs a number of seconds: --wait=SECONDS"},
      {{"patch", "--wait="}, "\"--wait=\" needs a number of seconds: --wait=SECONDS"},
      {{"patch", "--wait=-1"}, "\"--wait=-1\": --wait takes a whole number of seconds from 0 to 86400"},
      {{"patch", "--wait=1.5"}, "\"--wait=1.5\": --wait takes a whole number of seconds from 0 to 86400"},
      {{"patch", "--wait=86401"}, "\"--wait=86401\": --wait takes a whole number of seconds from 0 to 86400"},
      {{"patch", "--wait=4294967296"}, "\"--wait=4294967296\": --wait takes a whole number of seconds from 0 to 86400"},
      {{"patch", "--wait=ten"}, "\"--wait=ten\": --wait takes a whole number of seconds from 0 to 86400"},
      {{"patch", "--wait= 5"}, "\"--wait= 5\": --wait takes a whole number of seconds from 0 to 86400"},
      {{"patch", "--wait=5", "--wait=5"}, "\"--wait=5\": --wait is given twice"},
      {{"patch", "--log"}, "\"--log\" needs a file: --log=FILE"},
      {{"patch", "--log="}, "\"--log=\" needs a file: --log=FILE"},
      {{"patch", "--log=a.log", "--log=b.log"}, "\"--log=b.log\": --log is given twice"},
      // With --json anywhere on the line, the error is a document too.
      {{"--json", "--bogus", "patch"}, "\"--bogus\": no such option"},
      {{"uninstall", "--fix=none", "--json"}, "\"--fix=none\": no such fix; there are default-handler and system-pas"},
  };
  // clang-format on
  for (const Row& row : rows) {
    std::string args;
    for (const std::string& arg : row.args) args += " " + arg;
    EXPECT_EQ(Run(row.args), 2) << args;
    EXPECT_EQ(output_.err, std::string("quillmend-cli: ") + row.error + "\nquillmend-cli --help gives the usage.\n")
        << args;
    EXPECT_EQ(output_.out, "") << args;
    const bool json = std::find(row.args.begin(), row.args.end(), "--json") != row.args.end();
    if (!json) {
      EXPECT_EQ(output_.json, "") << args;
      continue;
    }
    const nlohmann::json document = Document();
    EXPECT_EQ(document["exitCode"], 2) << args;
    EXPECT_EQ(document["error"], row.error) << args;
    EXPECT_EQ(document["changed"], false) << args;
    // The command, where it came before the wrong argument.
    const bool commandFirst = row.args.front() == "patch" || row.args.front() == "uninstall";
    if (commandFirst) {
      EXPECT_EQ(document["command"], row.args.front()) << args;
    } else {
      EXPECT_TRUE(document["command"].is_null()) << args;
    }
  }
  EXPECT_EQ(system_.keysOpened.size(), 0u) << "a usage error looks at nothing";
  EXPECT_EQ(files_.Count(), 0u) << "a usage error looks at nothing";
}

TEST_F(CommandLineRunTest, HelpAndVersionWinOverAnythingElse) {
  struct Row {
    std::vector<std::string> args;
    bool help;
  };
  const Row rows[] = {
      {{"--help"}, true},
      {{"/?"}, true},
      {{"patch", "--bogus", "/?"}, true},
      {{"--version", "--help"}, true},
      {{"--version"}, false},
      {{"--HELP"}, true},
      {{"status", "--Version"}, false},
      {{"status", "--fix=none", "--version"}, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Run(row.args), 0) << row.args.back();
    if (row.help) {
      EXPECT_EQ(output_.out, kUsage) << row.args.back();
    } else {
      EXPECT_EQ(output_.out, "quillmend-cli " QUILLMEND_PROJECT_VERSION "\n") << row.args.back();
    }
    EXPECT_EQ(output_.err, "") << row.args.back();
  }
  EXPECT_EQ(files_.Count(), 0u);
}

// A console of 80 columns wraps a line of 80 characters with an empty line after it.
TEST(CommandLineTest, HelpLinesFitSeventyNineColumns) {
  std::string line;
  for (const char* c = kUsage; *c != '\0'; ++c) {
    if (*c != '\n') {
      line += *c;
      continue;
    }
    EXPECT_LE(line.size(), 79u) << line;
    line.clear();
  }
  EXPECT_EQ(line, "") << "the text ends with a line break";
}

TEST(CommandLineTest, HelpNamesEveryExitCode) {
  const std::string usage = kUsage;
  for (const char* line :
       {"  0  what was asked now holds", "  1  a command failed", "  2  a usage error", "  3  no installation",
        "  4  status only", "  5  another Quillmend command is running", "  6  stopped"})
    EXPECT_NE(usage.find(line), std::string::npos) << line;
}

}  // namespace
}  // namespace quillmend::cli
