// The message loop: idle-time UpdateActions, Quit, Escape and the close button
// ending it with every window destroyed, a terminated application that never
// shows its window, and the standard error box for a handler that fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/main_frm.h"
#include "app/main_frm_layout.h"
#include "platform/exception.h"
#include "platform/win32/windows_api.h"
#include "tests/support/form_windows.h"
#include "widgets/application.h"
#include "widgets/backend.h"
#include "widgets/win32/control_window.h"

namespace quillmend {
namespace {

using testing::ButtonsOf;
using testing::ClassOf;
using testing::CollectWindow;
using testing::ErrorIcon;
using testing::FormWithWindows;
using testing::IconPicture;
using testing::IconShownBy;
using testing::MainWindowTest;
using testing::MessageBoxCloser;
using testing::OtherWindow;
using testing::Pump;

TEST_F(MainWindowTest, QuitAndTheCloseButtonDestroyTheWindowAndEndTheLoop) {
  struct Case {
    const char* name;
    std::function<void(FormWithWindows<>&)> close;
  } const cases[] = {
      {"Quit", [](FormWithWindows<>& w) { SendMessageA(w.Control("btnQuit"), BM_CLICK, 0, 0); }},
      {"Escape", [](FormWithWindows<>& w) { SendMessageA(w.Window(), WM_COMMAND, IDCANCEL, 0); }},
      {"close button or Alt+F4", [](FormWithWindows<>& w) { SendMessageA(w.Window(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormWithWindows<> windows;
    const HWND window = windows.Window();
    std::vector<HWND> children;
    EnumChildWindows(window, CollectWindow, reinterpret_cast<LPARAM>(&children));
    // Every control but the bevels, which their panels draw.
    const auto windowed = std::count_if(layout::kMainComponents.begin(), layout::kMainComponents.end(),
                                        [](const auto& row) { return row.kind != layout::Kind::kBevel; });
    ASSERT_EQ(children.size(), static_cast<std::size_t>(windowed));
    for (HWND child : children) EXPECT_NE(widgets::win32::ControlWindow::FromHandle(child), nullptr) << ClassOf(child);
    c.close(windows);
    MSG message{};
    bool quit = false;
    while (!quit && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      quit = message.message == WM_QUIT;
      if (!quit) DispatchMessageA(&message);
    }
    EXPECT_TRUE(quit) << "the message loop would not end";
    EXPECT_FALSE(IsWindow(window));
    // A handle the system hands out again must not lead to a peer that is gone.
    EXPECT_EQ(widgets::win32::ControlWindow::FromHandle(window), nullptr);
    for (HWND child : children) EXPECT_EQ(widgets::win32::ControlWindow::FromHandle(child), nullptr);
  }
}

TEST_F(MainWindowTest, AnExceptionFromAHandlerIsShownAndTheWindowStaysUsable) {
  const std::string message = "Cannot rename file \"C:\\rad\\lib\\Controls.dcu\"";
  OtherWindow other;
  windows_.Peer().Show();
  Pump();
  const HWND window = windows_.Window();
  struct Case {
    const char* name;
    HWND inFront;  // while the command runs; null: the window stays active
  } const cases[] = {
      {"the window active", nullptr},
      {"another window came to the front meanwhile", other.Handle()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetForegroundWindow(window);
    Pump();
    form_.btnPatch.OnClick = [&](widgets::TControl*) {
      if (c.inFront) SetForegroundWindow(c.inFront);
      throw Exception(message);
    };
    // Owned by the window, so that the window cannot be used behind the box.
    HWND owner = nullptr;
    bool enabledMeanwhile = true;
    IconPicture icon;
    std::vector<int> buttons;
    {
      MessageBoxCloser closer([&](HWND box) {
        owner = GetWindow(box, GW_OWNER);
        enabledMeanwhile = IsWindowEnabled(window);
        icon = IconShownBy(box);
        buttons = ButtonsOf(box);
      });
      SendMessageA(Control("btnPatch"), BM_CLICK, 0, 0);
      EXPECT_EQ(closer.Text(), message);
    }
    EXPECT_TRUE(icon.pixels == ErrorIcon().pixels) << "not the error icon";
    EXPECT_EQ(buttons, std::vector<int>{IDOK}) << "OK alone: there is nothing to cancel";
    EXPECT_EQ(owner, window);
    EXPECT_FALSE(enabledMeanwhile) << "Patch could be pressed again while the error shows";
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(IsWindowEnabled(window));
  }
  int clicks = 0;
  form_.btnPatch.OnClick = [&](widgets::TControl*) { ++clicks; };
  SendMessageA(Control("btnPatch"), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 1);
}

class IdleCountingForm : public TFormMain {
 public:
  using TFormMain::TFormMain;
  int idle = 0;
  void UpdateActions() override {
    TFormMain::UpdateActions();
    if (++idle == 1) Close();
  }
};

TEST(MessageLoopTest, UpdateActionsRunsWhenIdleAndClosingEndsTheLoop) {
  FormWithWindows<IdleCountingForm> windows;
  windows.form.chkDefaultHandlerPatch.SetChecked(false);
  windows.form.chkSystemPasPatch.SetChecked(false);
  widgets::TApplication application;
  const HWND window = windows.Window();

  widgets::backend::Run(application, windows.form);

  EXPECT_GE(windows.form.idle, 1);
  EXPECT_FALSE(windows.form.btnPatch.Enabled());
  EXPECT_FALSE(windows.form.btnUninstall.Enabled());
  EXPECT_FALSE(IsWindow(window));
}

TEST(MessageLoopTest, ATerminatedApplicationNeverShowsItsWindow) {
  FormWithWindows<IdleCountingForm> windows;
  widgets::TApplication application;
  application.ShowMainForm = false;
  application.Terminate();

  widgets::backend::Run(application, windows.form);

  EXPECT_EQ(windows.form.idle, 0);
  EXPECT_FALSE(IsWindowVisible(windows.Window()));
}

}  // namespace
}  // namespace quillmend
