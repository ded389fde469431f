// On Win32, an Uninstall that succeeded but kept a file that may hold a
// library's former content: the note comes in a warning box (the warning's
// icon and sound), never in the error box of a failure.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/windows_api.h"
#include "tests/support/form_windows.h"
#include "tests/support/installation.h"

namespace quillmend {
namespace {

using testing::FormWithWindows;
using testing::IconPicture;
using testing::MessageBoxCloser;

TEST(KeptFileWarningTest, AnUninstallThatKeptAFileShowsAWarningBox) {
  testing::Installation install;
  for (int row = 1; row <= 5; ++row) testing::WriteFileBytes(install.Target(row).onDisk, testing::Unpatched(row));
  const testing::TargetNames cut = install.Target(3);
  testing::RemoveFromDisk(cut.onDisk);
  testing::WriteFileBytes(cut.onDisk + ".org", testing::Unpatched(3));
  testing::WriteFileBytes(cut.onDisk + ".delete_temporary.tmp", "a newer vcl100.bpl");
  FormWithWindows<> windows;
  windows.form.InstallDirs = install.Dirs();
  IconPicture icon;
  std::vector<int> buttons;
  std::string text;
  {
    MessageBoxCloser closer([&](HWND box) {
      icon = testing::IconShownBy(box);
      buttons = testing::ButtonsOf(box);
    });
    SendMessageA(windows.Control("btnUninstall"), BM_CLICK, 0, 0);
    text = closer.Text();
  }
  EXPECT_EQ(text.rfind("\"" + cut.uninstallName + ".kept\" may hold what \"" + cut.uninstallName + "\" held", 0), 0u)
      << text;
  EXPECT_TRUE(icon.pixels == testing::PictureOf(LoadIconA(nullptr, IDI_WARNING)).pixels) << "not the warning icon";
  EXPECT_FALSE(icon.pixels == testing::ErrorIcon().pixels) << "the error icon";
  EXPECT_EQ(buttons, std::vector<int>{IDOK});
  EXPECT_EQ(windows.form.lblDefaultHandlerPatchStatus.Caption(), "Patch removed");
  EXPECT_EQ(testing::ReadFileBytes(cut.onDisk + ".kept"), "a newer vcl100.bpl");
}

}  // namespace
}  // namespace quillmend
