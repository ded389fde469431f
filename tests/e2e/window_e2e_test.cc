// The real window: its layout as a user sees it, the enabling of the
// commands, the keyboard, and the ways to end the program.

#include <cstdlib>
#include <string>

#include "tests/e2e/e2e_fixture.h"

namespace quillmend::e2e {
namespace {

// The expected values come from the rows of layout::kMainWindow and layout::kMainComponents, not
// from literals here; Scaled and DesignedBounds turn the design sizes into those for the DPI in
// use.
TEST_F(E2eTest, WindowLayoutAsDesigned) {
  // A run at another DPI names it; the window must then be scaled to it.
  if (const char* runAt = std::getenv("QUILLMEND_TEST_DPI")) {
    // A mismatch ends the test before anything is installed. A value that is no number reads as 0
    // and so fails here too.
    ASSERT_EQ(Dpi(), std::atoi(runAt)) << "the system does not run at the DPI of this run";
  }
  Install();
  ASSERT_TRUE(Start());
  const HWND form = Window().Handle();

  char caption[64] = "";
  GetWindowTextA(form, caption, sizeof caption);
  EXPECT_STREQ(caption, layout::kMainWindow.caption);
  const Bounds client = Window().ClientSize();
  EXPECT_EQ(client.width, Scaled(layout::kMainWindow.clientWidth));
  EXPECT_EQ(client.height, Scaled(layout::kMainWindow.clientHeight));
  const auto style = static_cast<DWORD>(GetWindowLongA(form, GWL_STYLE));
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME) << "resizable";
  RECT frame{};
  GetWindowRect(form, &frame);
  // The sum of two opposite edges is twice the window's centre, so it equals the screen size when
  // centred. The tolerance of 1 covers an odd remainder: a width of 401 on a screen of 1024 gives
  // left 311 and right 712, sum 1023.
  EXPECT_NEAR(frame.left + frame.right, GetSystemMetrics(SM_CXSCREEN), 1) << "not centred";
  EXPECT_NEAR(frame.top + frame.bottom, GetSystemMetrics(SM_CYSCREEN), 1) << "not centred";

  // Every control where its row puts it, relative to the window's client area.
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  for (const layout::ComponentLayout& row : layout::kMainComponents) {
    SCOPED_TRACE(row.name);
    if (row.kind == layout::Kind::kBevel) {
      // No window: its panel draws it, an etched line (shadow above highlight)
      // across its whole width along the edge of its shape.
      EXPECT_EQ(Window().Control(row.name), nullptr);
      const Bounds area = DesignedBounds(row, "");
      // The etched line is two pixels high, and `dark` is its upper row. For a line along the
      // bottom, a bevel with top 10 and height 50 has its shadow at y 58 and its highlight at 59,
      // the last row inside.
      const int dark = row.shape == widgets::TBevelShape::bsTopLine ? area.top : area.top + area.height - 2;
      // Both ends and the middle are sampled; the last column inside the area is Right() - 1. Each
      // sample is polled, since the panel may not have painted yet.
      for (int x : {area.left, area.left + area.width / 2, area.Right() - 1}) {
        SCOPED_TRACE("at x " + std::to_string(x));
        EXPECT_TRUE(WaitUntil(
            [&] { return Window().PixelAt(x, dark) == shadow && Window().PixelAt(x, dark + 1) == highlight; }));
      }
      continue;
    }
    // The reads below need the control, so a missing one ends the test instead of failing once per
    // property.
    ASSERT_NE(Window().Control(row.name), nullptr);
    const ControlState state = Window().Read(row.name);
    EXPECT_EQ(BoundsText(state.bounds), BoundsText(DesignedBounds(row, state.text)));
    EXPECT_EQ(state.text, row.caption);
    EXPECT_EQ(state.visible, row.visible);
    EXPECT_TRUE(state.enabled);
    if (row.kind == layout::Kind::kCheckBox) {
      EXPECT_EQ(state.checked, row.checked);
    }
  }
}

// The steps build on each other: both boxes start ticked, and each row gives the state after its
// click. Neither box ticked is reached twice and left once through each box, so either fix alone
// must enable the commands again.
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
    // Repeats part of the awaited condition, so that after a timeout the failure names the button
    // that differs.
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
  // The first round presses no key and checks the initial focus. The last entry repeats the first,
  // so the fifth Tab must wrap around.
  for (std::size_t i = 0; i < sizeof cycle / sizeof cycle[0]; ++i) {
    SCOPED_TRACE(cycle[i]);
    if (i > 0) Window().PressKey(VK_TAB);
    EXPECT_TRUE(WaitUntil([&] { return Window().Focus() == Window().Control(cycle[i]); }));
  }

  // The focus is back on chkDefaultHandlerPatch here, so Enter goes to a check box and not to a
  // button.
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
  // This run leaves "Patch applied" in both labels, the mark by which the later checks tell
  // whether Enter started another run.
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

  // With one box ticked again Enter must work: the files are patched already, so this run reports
  // "Already applied", and the label of the fix left unticked disappears.
  Window().Click("chkDefaultHandlerPatch");
  ASSERT_TRUE(WaitUntil([&] { return Window().Read("btnPatch").enabled; }));
  ASSERT_EQ(Window().Focus(), Window().Control("chkDefaultHandlerPatch"));
  Window().PressKey(VK_RETURN);
  ExpectStatus("lblDefaultHandlerPatchStatus", "Already applied", kBlue);
  ExpectHidden("lblSystemPasPatchStatus");
  ExpectDefaultHandlerTargets(true);
  ExpectSystemDcu(true);
}

// Each row gets its own installation and process. The targets must still be unpatched at the end,
// so a way of closing that also ran Patch would fail.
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
