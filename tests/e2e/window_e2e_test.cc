// The real window: its layout as a user sees it, the enabling of the
// commands, the keyboard, and the ways to end the program.

#include <string>

#include "tests/e2e/e2e_fixture.h"

namespace quillmend::e2e {
namespace {

constexpr int kAuto = -1;

TEST_F(E2eTest, WindowLayoutAsDesigned) {
  Install();
  const HWND form = Start();
  ASSERT_TRUE(form);

  char caption[64] = "";
  GetWindowTextA(form, caption, sizeof caption);
  EXPECT_STREQ(caption, "Quillmend");
  const Bounds client = Window().ClientSize();
  EXPECT_EQ(client.width, 403);
  EXPECT_EQ(client.height, 247);
  const auto style = static_cast<DWORD>(GetWindowLongA(form, GWL_STYLE));
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME) << "resizable";
  RECT frame{};
  GetWindowRect(form, &frame);
  EXPECT_NEAR(frame.left + frame.right, GetSystemMetrics(SM_CXSCREEN), 1) << "not centred";
  EXPECT_NEAR(frame.top + frame.bottom, GetSystemMetrics(SM_CYSCREEN), 1) << "not centred";

  // Places relative to the window's client area; kAuto for a label that sizes
  // itself (one line of the font: 13 pixels high).
  struct Case {
    const char* name;
    Bounds bounds;
    const char* text;  // null: not compared
    bool visible;
  } const cases[] = {
      // clang-format off
      {"pnlHeader", {0, 0, 403, 49}, "", true},
      {"lblHeaderCaption", {16, 8, kAuto, kAuto}, "Quillmend", true},
      {"lblHeaderText", {16, 27, kAuto, kAuto}, "Fix RAD Studio 2007 bugs by pressing the Patch button.", true},
      {"pnlClient", {0, 49, 403, 163}, "", true},
      {"chkDefaultHandlerPatch", {16, 55, 260, 17}, "TWinControl.DefaultHandler patch", true},
      {"lblDefaultHandlerPatchDescr", {32, 75, 351, 43},
       "The fix for QC 42752  broke the default context menus for TEdit, TMemo, TComboBox, ... The Patch changes "
       "the Controls.dcu and the vcl100.bpl",
       true},
      {"chkSystemPasPatch", {16, 127, 260, 17}, "Missing System.pas debug workaround", true},
      {"lblSystemPasPatchDescr", {32, 147, 351, 58},
       "For all localizations except English, the System.pas source code is missing. This causes the IDE to jump "
       "into the CPU View everytime the Debugger wants to show System.pas code. The patch replaces the "
       "Debug\\System.dcu by the release System.dcu",
       true},
      {"pnlBottom", {0, 212, 403, 35}, "", true},
      {"Label1", {4, 229, kAuto, kAuto}, nullptr, true},
      {"btnPatch", {148, 218, 75, 25}, "&Patch", true},
      {"btnUninstall", {229, 218, 75, 25}, "&Uninstall", true},
      {"btnQuit", {320, 217, 77, 25}, "&Quit", true},
      {"lblDefaultHandlerPatchStatus", {kAuto, 56, kAuto, kAuto}, "", false},
      {"lblSystemPasPatchStatus", {kAuto, 128, kAuto, kAuto}, "", false},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(Window().Control(c.name), nullptr);
    const ControlState state = Window().Read(c.name);
    if (c.bounds.left != kAuto) {
      EXPECT_EQ(state.bounds.left, c.bounds.left);
    }
    EXPECT_EQ(state.bounds.top, c.bounds.top);
    if (c.bounds.width != kAuto) {
      EXPECT_EQ(state.bounds.width, c.bounds.width);
      EXPECT_EQ(state.bounds.height, c.bounds.height);
    } else if (c.visible) {
      EXPECT_EQ(state.bounds.height, 13);
      EXPECT_GT(state.bounds.width, 0);
    }
    if (c.text) {
      EXPECT_EQ(state.text, c.text);
    }
    EXPECT_EQ(state.visible, c.visible);
    EXPECT_TRUE(state.enabled);
  }
  for (const char* box : {"chkDefaultHandlerPatch", "chkSystemPasPatch"}) {
    EXPECT_TRUE(Window().Read(box).checked) << box;
  }

  // The bevels are no windows: their panels draw them, an etched line (shadow
  // above highlight) across the whole width at the bevel's place.
  struct BevelLine {
    const char* name;
    int top;  // of its two rows, in the client area
  } const bevels[] = {{"bvlHeader", 47}, {"bvlBottom", 212}};
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  for (const BevelLine& bevel : bevels) {
    SCOPED_TRACE(bevel.name);
    EXPECT_EQ(Window().Control(bevel.name), nullptr);
    for (int x : {0, 200, 402}) {
      SCOPED_TRACE("at x " + std::to_string(x));
      EXPECT_TRUE(WaitUntil(
          [&] { return Window().PixelAt(x, bevel.top) == shadow && Window().PixelAt(x, bevel.top + 1) == highlight; }));
    }
  }
}

TEST_F(E2eTest, CommandsAreEnabledWhileAFixIsTicked) {
  Install();
  ASSERT_TRUE(Start());
  struct Step {
    const char* click;
    bool defaultHandlerTicked;
    bool systemPasTicked;
  } const steps[] = {
      // clang-format off
      {"chkDefaultHandlerPatch", false, true},
      {"chkSystemPasPatch", false, false},
      {"chkDefaultHandlerPatch", true, false},
      {"chkDefaultHandlerPatch", false, false},
      {"chkSystemPasPatch", false, true},
      // clang-format on
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.click) + " clicked, ticked: " + std::to_string(step.defaultHandlerTicked) + " " +
                 std::to_string(step.systemPasTicked));
    Window().Click(step.click);
    const bool commands = step.defaultHandlerTicked || step.systemPasTicked;
    EXPECT_TRUE(WaitUntil([&] {
      return Window().Read("chkDefaultHandlerPatch").checked == step.defaultHandlerTicked &&
             Window().Read("chkSystemPasPatch").checked == step.systemPasTicked &&
             Window().Read("btnPatch").enabled == commands && Window().Read("btnUninstall").enabled == commands;
    }));
    EXPECT_EQ(Window().Read("btnPatch").enabled, commands);
    EXPECT_EQ(Window().Read("btnUninstall").enabled, commands);
    EXPECT_EQ(Window().Read("lblDefaultHandlerPatchDescr").enabled, step.defaultHandlerTicked);
    EXPECT_EQ(Window().Read("lblSystemPasPatchDescr").enabled, step.systemPasTicked);
  }
}

TEST_F(E2eTest, TabCyclesAndEnterOnACheckBoxRunsPatch) {
  Install();
  ASSERT_TRUE(Start());
  const char* const cycle[] = {"chkDefaultHandlerPatch", "chkSystemPasPatch", "btnPatch",
                               "btnUninstall",           "btnQuit",           "chkDefaultHandlerPatch"};
  for (std::size_t i = 0; i < sizeof cycle / sizeof cycle[0]; ++i) {
    SCOPED_TRACE(cycle[i]);
    if (i > 0) Window().PressKey(VK_TAB);
    EXPECT_TRUE(WaitUntil([&] { return Window().Focus() == Window().Control(cycle[i]); }));
  }

  Window().PressKey(VK_RETURN);
  ExpectStatus("lblDefaultHandlerPatchStatus", "Patch applied", kGreen);
  ExpectStatus("lblSystemPasPatchStatus", "Patch applied", kGreen);
  EXPECT_TRUE(Window().Read("chkDefaultHandlerPatch").checked) << "Enter toggled the box";
  ExpectDefaultHandlerTargets(true);
  ExpectSystemDcu(true);
}

TEST_F(E2eTest, EnterRunsPatchOnlyWhileItIsEnabled) {
  Install();
  ASSERT_TRUE(Start());
  Window().Click("btnPatch");
  ExpectStatus("lblSystemPasPatchStatus", "Patch applied", kGreen);
  // A click also moves the focus to the box.
  Window().Click("chkDefaultHandlerPatch");
  Window().Click("chkSystemPasPatch");
  ASSERT_TRUE(WaitUntil([&] { return !Window().Read("btnPatch").enabled; }));
  ASSERT_EQ(Window().Focus(), Window().Control("chkSystemPasPatch"));

  // Keys arrive in order: once Tab has moved the focus (past the disabled
  // commands), Enter has been handled. A Patch run would have hidden the labels.
  Window().PressKey(VK_RETURN);
  Window().PressKey(VK_TAB);
  ASSERT_TRUE(WaitUntil([&] { return Window().Focus() == Window().Control("btnQuit"); }));
  EXPECT_EQ(Window().Read("lblDefaultHandlerPatchStatus").text, "Patch applied");
  EXPECT_EQ(Window().Read("lblSystemPasPatchStatus").text, "Patch applied");

  Window().Click("chkDefaultHandlerPatch");
  ASSERT_TRUE(WaitUntil([&] { return Window().Read("btnPatch").enabled; }));
  ASSERT_EQ(Window().Focus(), Window().Control("chkDefaultHandlerPatch"));
  Window().PressKey(VK_RETURN);
  ExpectStatus("lblDefaultHandlerPatchStatus", "Already applied", kBlue);
  ExpectHidden("lblSystemPasPatchStatus");
  ExpectDefaultHandlerTargets(true);
  ExpectSystemDcu(true);
}

TEST_F(E2eTest, EveryWayToCloseEndsTheProgram) {
  struct Case {
    const char* name;
    void (*close)(MainWindow&);
  } const cases[] = {
      // clang-format off
      {"Quit", [](MainWindow& w) { w.Click("btnQuit"); }},
      {"Escape", [](MainWindow& w) { w.PressKey(VK_ESCAPE); }},
      {"Escape on a check box", [](MainWindow& w) {
         w.PressKey(VK_TAB);
         w.PressKey(VK_ESCAPE);
       }},
      {"Alt+Q", [](MainWindow& w) { w.PressKey('Q', VK_MENU); }},
      {"Alt+F4", [](MainWindow& w) { w.PressKey(VK_F4, VK_MENU); }},
      {"close button", [](MainWindow& w) { PostMessageA(w.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Install();
    ASSERT_TRUE(Start());
    c.close(Window());
    EXPECT_TRUE(App().WaitForExit());
    ExpectDefaultHandlerTargets(false);
    Reset();
  }
}

}  // namespace
}  // namespace quillmend::e2e
