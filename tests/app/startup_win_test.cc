// Start-up on Win32 when the installation cannot be found: the error box of
// its own, and a window that never shows.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/system_info.h"
#include "platform/win32/windows_api.h"
#include "tests/support/fake_system_info.h"
#include "tests/support/form_windows.h"
#include "widgets/application.h"

namespace quillmend {
namespace {

using testing::ButtonsOf;
using testing::ErrorIcon;
using testing::FormWithWindows;
using testing::IconPicture;
using testing::IconShownBy;
using testing::MessageBoxCloser;

// Start-up that cannot go on says why in an error box of its own, with no
// window to own it, and the window never shows.
TEST(StartUpMessageTest, AFatalStartUpErrorShowsTheErrorBox) {
  // A system that cannot name its system folder.
  testing::FakeSystemInfo noSystemDirectory("");
  FormWithWindows<> windows(noSystemDirectory);
  IconPicture icon;
  HWND owner = windows.Window();
  std::vector<int> buttons;
  {
    MessageBoxCloser closer([&](HWND box) {
      icon = IconShownBy(box);
      owner = GetWindow(box, GW_OWNER);
      buttons = ButtonsOf(box);
    });
    windows.form.FormCreate(&windows.form);
    EXPECT_EQ(closer.Text(), "Cannot obtain System directory");
  }
  EXPECT_TRUE(icon.pixels == ErrorIcon().pixels) << "not the error icon";
  EXPECT_EQ(buttons, std::vector<int>{IDOK});
  EXPECT_EQ(owner, nullptr);
  EXPECT_FALSE(IsWindowVisible(windows.Window()));
  EXPECT_TRUE(widgets::Application().Terminated());
  widgets::Application() = widgets::TApplication();
}

}  // namespace
}  // namespace quillmend
