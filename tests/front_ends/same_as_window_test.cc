// quillmend-cli patch and uninstall against the window's own Patch and
// Uninstall buttons (TFormMain on the headless side), on two copies of one
// installation with the same fault injected: the same files on disk, the
// same status texts, and the error box's text as the first line of the error.

#include <gtest/gtest.h>

#include <string>

#include "app/main_frm.h"
#include "platform/exception.h"
#include "tests/cli/cli_fixture.h"
#include "widgets/application.h"

namespace quillmend::testing {
namespace {

class SameAsWindowTest : public CliTest {
 protected:
  struct Window {
    explicit Window(CliTest& owner) : owner_(owner) {}
    TempDir dir;
    DriveFileSystem drive{NativeFileSystem(), dir.Path()};
    FaultInjectingFileSystem files{drive};
    FakeSystemInfo system = DriveSystem();
    CliTest& owner_;
  };

  // The window's texts after a click: each status label shown, then the
  // error box's text.
  static std::string Click(Window& window, bool patch, std::size_t faultAt, std::string& error) {
    widgets::Application() = widgets::TApplication();
    TFormMain form(window.files, window.system);
    window.files.FailAt(faultAt);
    form.FormCreate(&form);
    try {
      patch ? form.btnPatchClick(&form) : form.btnUninstallClick(&form);
    } catch (const Exception& e) {
      error = e.what();
    }
    std::string shown;
    if (form.lblDefaultHandlerPatchStatus.Visible())
      shown += "default-handler: " + form.lblDefaultHandlerPatchStatus.Caption() + "\n";
    if (form.lblSystemPasPatchStatus.Visible()) shown += "system-pas: " + form.lblSystemPasPatchStatus.Caption() + "\n";
    return shown;
  }

  static std::map<std::string, std::string> FilesOf(const TempDir& dir) {
    std::map<std::string, std::string> files;
    const std::filesystem::path root = LocalPath(dir.Path());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
      if (entry.is_regular_file())
        files[std::filesystem::relative(entry.path(), root).string()] = ReadFileBytes(entry.path().string());
    return files;
  }

  // `systemPasAfter`: System.pas appears after the first patch.
  void WalkEveryFault(bool patch, bool patchedFirst, bool systemPasAfter) {
    std::size_t faults = 0;
    for (std::size_t k = 1;; ++k) {
      SCOPED_TRACE((patch ? "patch, fault " : "uninstall, fault ") + std::to_string(k));
      Window window(*this);
      for (const auto& [name, content] : Files()) Remove("Q:\\" + name);
      WriteInstallation();
      for (const auto& [name, content] : Files()) WriteFileBytes(window.dir.Path() + "/" + name, content);
      if (patchedFirst) {
        std::string unused;
        Click(window, true, 0, unused);
        ASSERT_EQ(Run({"patch"}), 0);
      }
      if (systemPasAfter) {
        Write(kSourceFile, "unit System;");
        WriteFileBytes(window.drive.Local(kSourceFile), "unit System;");
      }
      std::string windowError;
      const std::string shown = Click(window, patch, k, windowError);
      const bool injected = window.files.Injected();
      files_.FailAt(k);
      const int code = Run({patch ? "patch" : "uninstall"});
      files_.FailAt(0);
      EXPECT_EQ(FilesOf(window.dir), Files());
      // Past the window's last operation the fault meets the console's look
      // at the targets afterwards, which the window does not take.
      if (!injected) break;
      EXPECT_EQ(output_.out, shown);
      const std::string firstErrorLine = output_.err.substr(0, output_.err.find('\n'));
      EXPECT_EQ(firstErrorLine, windowError);
      EXPECT_EQ(code, windowError.empty() ? 0 : 1);
      ++faults;
    }
    EXPECT_GT(faults, 10u) << "the walk met the commands' operations";
  }
};

TEST_F(SameAsWindowTest, PatchAtEveryFault) { WalkEveryFault(true, false, false); }
TEST_F(SameAsWindowTest, UninstallAtEveryFault) { WalkEveryFault(false, true, false); }
TEST_F(SameAsWindowTest, PatchWhereSystemPasAppearedAtEveryFault) { WalkEveryFault(true, true, true); }

}  // namespace
}  // namespace quillmend::testing
