// The keyboard through the dialog manager (Tab order, Enter, Escape, access
// keys), the default button that follows the focus, and the focus coming back
// to a control that can take it after the window was away.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <vector>

#include "app/main_frm.h"
#include "platform/win32/windows_api.h"
#include "tests/support/form_windows.h"
#include "widgets/application.h"
#include "widgets/backend.h"

namespace quillmend {
namespace {

using testing::FormWithWindows;
using testing::Id;
using testing::MainWindowTest;
using testing::OtherWindow;
using testing::Pump;
using testing::Settle;
using testing::StyleOf;

TEST_F(MainWindowTest, KeyboardThroughTheDialogManager) {
  int patch = 0, uninstall = 0, quit = 0;
  form_.btnPatch.OnClick = [&](widgets::TControl*) { ++patch; };
  form_.btnUninstall.OnClick = [&](widgets::TControl*) { ++uninstall; };
  form_.btnQuit.OnClick = [&](widgets::TControl*) { ++quit; };
  windows_.Peer().Show();
  Pump();

  // Tab order, forward and back, and the default button follows the focus.
  SetFocus(Control("chkDefaultHandlerPatch"));
  for (const int expected :
       {Id("chkSystemPasPatch"), Id("btnPatch"), Id("btnUninstall"), Id("btnQuit"), Id("chkDefaultHandlerPatch")}) {
    SCOPED_TRACE(expected);
    SendMessageA(windows_.Window(), WM_NEXTDLGCTL, 0, FALSE);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), expected);
  }
  SendMessageA(windows_.Window(), WM_NEXTDLGCTL, 1, FALSE);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), Id("btnQuit"));
  EXPECT_EQ(StyleOf(Control("btnQuit")) & BS_TYPEMASK, static_cast<DWORD>(BS_DEFPUSHBUTTON));
  EXPECT_EQ(StyleOf(Control("btnPatch")) & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON));
  SendMessageA(windows_.Window(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control("chkSystemPasPatch")), TRUE);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), Id("chkSystemPasPatch"));
  EXPECT_EQ(StyleOf(Control("btnPatch")) & BS_TYPEMASK, static_cast<DWORD>(BS_DEFPUSHBUTTON));
  EXPECT_EQ(StyleOf(Control("btnQuit")) & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON));
  EXPECT_EQ(SendMessageA(windows_.Window(), DM_GETDEFID, 0, 0), MAKELRESULT(Id("btnPatch"), DC_HASDEFID));

  struct Case {
    const char* name;
    int focus;
    UINT message;
    WPARAM key;
    bool patchEnabled;
    int patch, uninstall, quit;
  } const cases[] = {
      {"Enter on a check box presses Patch", Id("chkDefaultHandlerPatch"), WM_KEYDOWN, VK_RETURN, true, 1, 0, 0},
      {"Enter presses nothing while Patch is disabled", Id("chkSystemPasPatch"), WM_KEYDOWN, VK_RETURN, false, 0, 0, 0},
      {"Enter on Uninstall presses Uninstall", Id("btnUninstall"), WM_KEYDOWN, VK_RETURN, true, 0, 1, 0},
      {"Escape presses Quit", Id("chkSystemPasPatch"), WM_KEYDOWN, VK_ESCAPE, true, 0, 0, 1},
      {"Escape on a button presses Quit", Id("btnPatch"), WM_KEYDOWN, VK_ESCAPE, true, 0, 0, 1},
      {"Alt+P", Id("chkDefaultHandlerPatch"), WM_SYSCHAR, 'p', true, 1, 0, 0},
      {"Alt+U", Id("chkDefaultHandlerPatch"), WM_SYSCHAR, 'u', true, 0, 1, 0},
      {"Alt+Q", Id("chkDefaultHandlerPatch"), WM_SYSCHAR, 'q', true, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    patch = uninstall = quit = 0;
    form_.btnPatch.SetEnabled(c.patchEnabled);
    SetFocus(Control(c.focus));
    windows_.Peer().FollowFocus();
    MSG message{GetFocus(), c.message, c.key, c.message == WM_SYSCHAR ? (1 << 29) : 1, 0, {0, 0}};
    EXPECT_TRUE(IsDialogMessageA(windows_.Window(), &message));
    Pump();
    EXPECT_EQ(patch, c.patch);
    EXPECT_EQ(uninstall, c.uninstall);
    EXPECT_EQ(quit, c.quit);
  }
}

// Away and back in the ways a user does it; the keyboard then works at once
// on the control that had the focus.
TEST_F(MainWindowTest, TheFocusComesBackToTheControlThatHadIt) {
  OtherWindow other;
  const HWND window = windows_.Window();
  windows_.Peer().Show();
  Pump();
  struct Case {
    const char* name;
    int focused;
    std::function<void()> away, back;
  } const cases[] = {
      {"another window in front, then this one again", Id("btnUninstall"), [&] { SetForegroundWindow(other.Handle()); },
       [&] { SetForegroundWindow(window); }},
      {"the window itself given the focus", Id("chkSystemPasPatch"), [] {}, [&] { SetFocus(window); }},
      {"minimised and restored", Id("btnQuit"), [&] { ShowWindow(window, SW_MINIMIZE); },
       [&] { ShowWindow(window, SW_RESTORE); }},
      {"minimised behind another window, activated, restored", Id("btnPatch"),
       [&] {
         SetForegroundWindow(other.Handle());
         Settle();
         SendMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
       },
       [&] {
         SetForegroundWindow(window);
         Settle();
         SendMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetForegroundWindow(window);
    SetFocus(Control(c.focused));
    Settle();
    windows_.Peer().FollowFocus();  // the message loop's idle moment
    c.away();
    Settle();
    c.back();
    Settle();
    EXPECT_EQ(GetActiveWindow(), window);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.focused);
  }
}

// The automatic System.pas removal unticks and disables its check box, which
// may have the focus (Enter on it ran Patch). Wherever the focus goes back,
// it is a control that can take it, and the keyboard works on.
TEST(FocusTest, TheFocusNeverComesBackToADisabledControl) {
  OtherWindow other;
  struct Case {
    const char* name;
    std::function<void(HWND window)> away, back;
  } const cases[] = {
      {"at the next idle moment", [](HWND) {}, [](HWND) {}},
      {"another window in front, then this one again", [&](HWND) { SetForegroundWindow(other.Handle()); },
       [](HWND window) { SetForegroundWindow(window); }},
      {"the window itself given the focus", [](HWND) {}, [](HWND window) { SetFocus(window); }},
      {"minimised and restored", [](HWND window) { ShowWindow(window, SW_MINIMIZE); },
       [](HWND window) { ShowWindow(window, SW_RESTORE); }},
  };
  FormWithWindows<> windows;
  const HWND window = windows.Window(), box = windows.Control("chkSystemPasPatch");
  windows.Peer().Show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    windows.form.chkSystemPasPatch.SetEnabled(true);  // for this row only: the program never enables it again
    windows.form.chkSystemPasPatch.SetChecked(true);
    SetForegroundWindow(window);
    SetFocus(box);
    Settle();
    windows.Peer().FollowFocus();
    ASSERT_EQ(GetFocus(), box);
    // As the removal leaves it.
    windows.form.chkSystemPasPatch.SetChecked(false);
    windows.form.chkSystemPasPatch.SetEnabled(false);
    Settle();
    windows.Peer().FollowFocus();
    c.away(window);
    Settle();
    c.back(window);
    Settle();
    windows.Peer().FollowFocus();

    const HWND focus = GetFocus();
    EXPECT_NE(focus, nullptr) << "no control has the focus";
    EXPECT_TRUE(focus && IsChild(window, focus));
    EXPECT_NE(focus, box);
    EXPECT_TRUE(focus && IsWindowEnabled(focus)) << "the focus is on a disabled control, ID " << GetDlgCtrlID(focus);
  }
}

// Runs one step of a script each time the message loop is idle, and closes
// with the last. Each step but the last leaves a message to wake the loop.
class IdleScriptForm : public TFormMain {
 public:
  using TFormMain::TFormMain;
  std::vector<std::function<void()>> steps;
  void UpdateActions() override {
    TFormMain::UpdateActions();
    if (next_ < steps.size()) steps[next_++]();
    if (next_ == steps.size()) Close();
  }

 private:
  std::size_t next_ = 0;
};

void PostClick(HWND control) {
  PostMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  PostMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
}

void PostKey(WPARAM key) { PostMessageA(GetFocus(), WM_KEYDOWN, key, 1); }

// The bold default border and Enter go to the focused button, also after a
// mouse click; once a control that is no button has the focus, both go back
// to Patch.
TEST(FocusTest, TheDefaultBorderFollowsTheFocusAtTheNextIdleMoment) {
  FormWithWindows<IdleScriptForm> windows;
  auto& form = windows.form;
  int patch = 0, uninstall = 0;
  form.btnPatch.OnClick = [&](widgets::TControl*) { ++patch; };
  form.btnUninstall.OnClick = [&](widgets::TControl*) { ++uninstall; };
  const auto defaultShownOn = [&](int id) {
    for (const int button : {Id("btnPatch"), Id("btnUninstall"), Id("btnQuit")}) {
      SCOPED_TRACE(button);
      EXPECT_EQ(StyleOf(windows.Control(button)) & BS_TYPEMASK,
                static_cast<DWORD>(button == id ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON));
    }
    EXPECT_EQ(SendMessageA(windows.Window(), DM_GETDEFID, 0, 0), MAKELRESULT(id, DC_HASDEFID));
  };
  struct Step {
    const char* name;
    std::function<void()> check, next;
  };
  const std::vector<Step> script = {
      {"shown", [&] { defaultShownOn(Id("btnPatch")); }, [&] { PostClick(windows.Control("btnUninstall")); }},
      {"a mouse click on Uninstall",
       [&] {
         EXPECT_EQ(uninstall, 1);
         EXPECT_EQ(GetDlgCtrlID(GetFocus()), Id("btnUninstall"));
         defaultShownOn(Id("btnUninstall"));
       },
       [&] { PostKey(VK_RETURN); }},
      {"Enter on it", [&] { EXPECT_EQ(uninstall, 2) << "Enter pressed another button"; },
       [&] { PostClick(windows.Control("chkSystemPasPatch")); }},
      {"a mouse click on a check box",
       [&] {
         EXPECT_EQ(GetDlgCtrlID(GetFocus()), Id("chkSystemPasPatch"));
         defaultShownOn(Id("btnPatch"));
       },
       [&] { PostKey(VK_RETURN); }},
      {"Enter on it", [&] { EXPECT_EQ(patch, 1) << "Enter did not press Patch"; }, [] {}},
  };
  std::size_t reached = 0;
  for (const Step& step : script) {
    form.steps.push_back([&step, &reached] {
      SCOPED_TRACE(step.name);
      ++reached;
      step.check();
      step.next();
    });
  }

  widgets::TApplication application;
  widgets::backend::Run(application, form);

  EXPECT_EQ(reached, script.size());
  EXPECT_EQ(patch, 1);
  EXPECT_EQ(uninstall, 2);
}

}  // namespace
}  // namespace quillmend
