// The window's creation handler on the headless widget side: either the
// start-up probe runs with the discovered folders, or the fatal message ends
// the application before its window is shown.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/main_frm.h"
#include "fixes/install_dirs.h"
#include "platform/exception.h"
#include "tests/support/fake_system_info.h"
#include "widgets/application.h"
#include "widgets/headless/headless.h"

namespace quillmend {
namespace {

using testing::FakeSystemInfo;

// Files and folders that exist by name; nothing is ever opened or changed.
class FakeFileSystem final : public FileSystem {
 public:
  std::set<std::string> files;
  std::set<std::string> folders{"C:\\RAD", "C:\\RAD\\Lib"};
  std::vector<std::string> asked;

  bool FolderExists(const std::string& name) override { return folders.count(name) != 0; }
  bool Exists(const std::string& name) override {
    asked.push_back(name);
    return files.count(name) != 0;
  }
  std::unique_ptr<ReadStream> OpenForReading(const std::string& name) override {
    throw Exception("unexpected read of " + name);
  }
  std::unique_ptr<WriteStream> CreateForWriting(const std::string& name) override {
    throw Exception("unexpected write of " + name);
  }
  bool Rename(const std::string&, const std::string&) override { return false; }
  bool Delete(const std::string&) override { return false; }
  bool Copy(const std::string&, const std::string&) override { return false; }
};

class FormCreateTest : public ::testing::Test {
 protected:
  // FormCreate writes the process-wide application object.
  void SetUp() override { ResetProcessState(); }
  void TearDown() override { ResetProcessState(); }
  static void ResetProcessState() {
    widgets::Application() = widgets::TApplication();
    widgets::headless::ShownMessages().clear();
  }

  FakeSystemInfo system_{"C:\\WINDOWS\\system32", "C:\\RAD\\"};
  FakeFileSystem files_;
};

TEST_F(FormCreateTest, FatalStartupErrorEndsTheApplicationWithoutTheProbe) {
  const char* const kNoRootDir = "Cannot obtain Delphi root directory. Is Delphi 2007 installed?";
  struct Case {
    const char* name;
    std::string systemDir;
    bool keyExists;
    std::string rootDir;
    std::set<std::string> folders;
    const char* message;
  } const cases[] = {
      // clang-format off
      {"no system directory", "", true, "C:\\RAD\\", {"C:\\RAD", "C:\\RAD\\Lib"}, "Cannot obtain System directory"},
      {"no root directory", "C:\\WINDOWS\\system32", false, "C:\\RAD\\", {"C:\\RAD", "C:\\RAD\\Lib"}, kNoRootDir},
      {"a root directory that names no folder", "C:\\WINDOWS\\system32", true, "C:\\RAD\\", {}, kNoRootDir},
      {"a root directory without its library folder", "C:\\WINDOWS\\system32", true, "C:\\RAD\\", {"C:\\RAD"}, kNoRootDir},
      {"a relative root directory", "C:\\WINDOWS\\system32", true, "RAD\\", {"RAD", "RAD\\Lib"}, kNoRootDir},
      // What the registry's ANSI value gives for a name in another code page: no name the file functions take.
      {"a root directory with question marks", "C:\\WINDOWS\\system32", true, "C:\\??\\", {"C:\\??", "C:\\??\\Lib"}, kNoRootDir},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetProcessState();
    system_.systemDirs = {c.systemDir};
    system_.keyExists = c.keyExists;
    system_.rootDir = c.rootDir;
    files_.files = {"C:\\RAD\\source\\Win32\\rtl\\sys\\System.pas", "RAD\\source\\Win32\\rtl\\sys\\System.pas"};
    files_.folders = c.folders;
    files_.asked.clear();
    TFormMain designed(files_, system_);
    TFormMain form(files_, system_);

    form.FormCreate(&form);

    EXPECT_EQ(widgets::headless::ShownMessages(), std::vector<std::string>{c.message});
    EXPECT_FALSE(widgets::Application().ShowMainForm);
    EXPECT_TRUE(widgets::Application().Terminated());
    EXPECT_TRUE(files_.asked.empty()) << "the probe ran";
    EXPECT_EQ(form.chkSystemPasPatch.Checked(), designed.chkSystemPasPatch.Checked());
    EXPECT_EQ(form.chkSystemPasPatch.Enabled(), designed.chkSystemPasPatch.Enabled());
    EXPECT_EQ(form.lblSystemPasPatchStatus.Visible(), designed.lblSystemPasPatchStatus.Visible());
    EXPECT_EQ(form.lblSystemPasPatchStatus.Caption(), designed.lblSystemPasPatchStatus.Caption());
  }
}

TEST_F(FormCreateTest, FoundInstallationEndsWithTheProbe) {
  files_.files = {"C:\\RAD\\source\\Win32\\rtl\\sys\\System.pas"};
  TFormMain form(files_, system_);

  form.FormCreate(&form);

  EXPECT_EQ(form.InstallDirs.SystemDir, "C:\\WINDOWS\\system32");
  EXPECT_EQ(form.InstallDirs.RootDir, "C:\\RAD");
  EXPECT_TRUE(widgets::headless::ShownMessages().empty());
  EXPECT_TRUE(widgets::Application().ShowMainForm);
  EXPECT_FALSE(widgets::Application().Terminated());
  // The probe found the source without a backup, under the discovered root.
  EXPECT_FALSE(form.chkSystemPasPatch.Checked());
  EXPECT_FALSE(form.chkSystemPasPatch.Enabled());
  EXPECT_TRUE(form.lblSystemPasPatchStatus.Visible());
  EXPECT_EQ(form.lblSystemPasPatchStatus.Caption(), "System.pas exists");
}

}  // namespace
}  // namespace quillmend
