// TFormMain as real windows: every control a child window of its class with
// the ID, place, text, style, font and colours its row of the layout table
// gives it, scaled to the system's DPI (these tests run again at 120 and 144
// DPI), every text fitting its control, the program's icon, state changes
// mirrored into the windows, and what is drawn on the screen.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/fix_controls.h"
#include "app/main_frm_layout.h"
#include "fixes/patch_status.h"
#include "platform/win32/windows_api.h"
#include "tests/support/form_windows.h"
#include "widgets/win32/gdi_object.h"
#include "widgets/win32/gdi_resources.h"

namespace quillmend {
namespace {

using testing::ClassOf;
using testing::CollectWindow;
using testing::Dpi;
using testing::FontOf;
using testing::IconPicture;
using testing::Id;
using testing::MainWindowTest;
using testing::PictureOf;
using testing::Pump;
using testing::PumpUntil;
using testing::RectInParent;
using testing::Row;
using testing::Scaled;
using testing::StyleOf;
using testing::TextWidth;
using testing::WindowText;

// Every system colour a distinct value for the whole run, so that anything
// drawn in the wrong one shows it: where two agree (in a fresh Wine prefix
// grey text and button shadows are one grey), a swap of them would pass. The
// colours as they were come back at the end.
class DistinctSystemColours : public ::testing::Environment {
 public:
  void SetUp() override {
    for (int index = COLOR_SCROLLBAR; index <= COLOR_MENUBAR; ++index) {
      if (index == 25) continue;  // names no colour
      const int step = static_cast<int>(indices_.size());
      indices_.push_back(index);
      before_.push_back(GetSysColor(index));
      distinct_.push_back(RGB(32 + 7 * step, 224 - 5 * step, 96 + 4 * step));
    }
    ASSERT_TRUE(SetSysColors(static_cast<int>(indices_.size()), indices_.data(), distinct_.data()));
    for (std::size_t k = 0; k < indices_.size(); ++k) {
      ASSERT_EQ(GetSysColor(indices_[k]), distinct_[k]) << "system colour " << indices_[k] << " kept its value";
    }
  }
  void TearDown() override { SetSysColors(static_cast<int>(indices_.size()), indices_.data(), before_.data()); }

 private:
  std::vector<int> indices_;
  std::vector<COLORREF> before_, distinct_;
};

[[maybe_unused]] ::testing::Environment* const kDistinctSystemColours =
    ::testing::AddGlobalTestEnvironment(new DistinctSystemColours);

// A run at another DPI names it; every test of that run needs the system at
// it, or the run would check the designed DPI under another name.
class RunsAtTheNamedDpi : public ::testing::Environment {
 public:
  void SetUp() override {
    if (const char* runAt = std::getenv("QUILLMEND_TEST_DPI")) {
      ASSERT_EQ(Dpi(), std::atoi(runAt)) << "the system does not run at the DPI of this run";
    }
  }
};

[[maybe_unused]] ::testing::Environment* const kRunsAtTheNamedDpi =
    ::testing::AddGlobalTestEnvironment(new RunsAtTheNamedDpi);

TEST_F(MainWindowTest, TheWindowAsDesigned) {
  const HWND window = windows_.Window();
  EXPECT_EQ(ClassOf(window), "QuillmendForm");
  EXPECT_EQ(WindowText(window), "Quillmend");
  EXPECT_FALSE(IsWindowVisible(window)) << "shown before the message loop runs";
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, Scaled(layout::kMainWindow.clientWidth));
  EXPECT_EQ(client.bottom, Scaled(layout::kMainWindow.clientHeight));

  const DWORD style = StyleOf(window);
  EXPECT_EQ(style & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME) << "the border must be fixed";

  RECT frame;
  GetWindowRect(window, &frame);
  EXPECT_LE(std::abs(frame.left + frame.right - GetSystemMetrics(SM_CXSCREEN)), 1) << "not centred";
  EXPECT_LE(std::abs(frame.top + frame.bottom - GetSystemMetrics(SM_CYSCREEN)), 1) << "not centred";
}

// MAINICON as the system draws it at the size of a system metric.
IconPicture MainIconAt(int widthMetric, int heightMetric) {
  auto* icon = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), "MAINICON", IMAGE_ICON,
                                             GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric), 0));
  IconPicture picture = PictureOf(icon);
  if (icon) DestroyIcon(icon);
  return picture;
}

// The title bar, the taskbar and Alt+Tab show the program's icon, at the
// sizes the system uses, not a generic one.
TEST_F(MainWindowTest, TheWindowCarriesTheProgramIcon) {
  const HWND window = windows_.Window();
  const IconPicture big = MainIconAt(SM_CXICON, SM_CYICON), small = MainIconAt(SM_CXSMICON, SM_CYSMICON);
  ASSERT_FALSE(big.pixels.empty()) << "this test's executable lacks MAINICON";
  ASSERT_NE(big.width, small.width);
  struct Case {
    const char* name;
    HICON icon;
    const IconPicture& expected;
  } const cases[] = {
      {"WM_GETICON big", reinterpret_cast<HICON>(SendMessageA(window, WM_GETICON, ICON_BIG, 0)), big},
      {"WM_GETICON small", reinterpret_cast<HICON>(SendMessageA(window, WM_GETICON, ICON_SMALL, 0)), small},
      {"class icon", reinterpret_cast<HICON>(GetClassLongPtrA(window, GCLP_HICON)), big},
      {"class small icon", reinterpret_cast<HICON>(GetClassLongPtrA(window, GCLP_HICONSM)), small},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.icon, nullptr);
    const IconPicture shown = PictureOf(c.icon);
    EXPECT_EQ(shown.width, c.expected.width);
    EXPECT_EQ(shown.height, c.expected.height);
    EXPECT_TRUE(shown.pixels == c.expected.pixels) << "not the picture of MAINICON";
  }
}

// What a control's parent answers to WM_CTLCOLORSTATIC: text colour, and the
// background as the brush's colour.
struct Colors {
  COLORREF text, background;
};

Colors ColorsOf(HWND control) {
  HDC dc = CreateCompatibleDC(nullptr);
  const auto brush = reinterpret_cast<HBRUSH>(SendMessageA(
      GetParent(control), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
  LOGBRUSH logBrush{};
  GetObjectA(brush, sizeof logBrush, &logBrush);
  const Colors colors{GetTextColor(dc), logBrush.lbColor};
  DeleteDC(dc);
  return colors;
}

const char* ClassOfKind(layout::Kind kind) {
  switch (kind) {
    case layout::Kind::kPanel: return "QuillmendPanel";
    case layout::Kind::kLabel: return "Static";
    case layout::Kind::kCheckBox:
    case layout::Kind::kButton: return "Button";
    case layout::Kind::kBevel: break;
  }
  return nullptr;  // drawn by its panel: no window of its own
}

// The style bits that say what a control of the row's kind is.
struct StyleType {
  DWORD mask, type;
};

StyleType TypeOf(const layout::ComponentLayout& row) {
  switch (row.kind) {
    case layout::Kind::kLabel:
      if (row.rightJustified) return {SS_TYPEMASK, SS_RIGHT};
      return {SS_TYPEMASK, static_cast<DWORD>(row.wordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP)};
    case layout::Kind::kCheckBox: return {BS_TYPEMASK, BS_CHECKBOX};
    case layout::Kind::kButton:
      return {BS_TYPEMASK, static_cast<DWORD>(row.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON)};
    case layout::Kind::kPanel:
    case layout::Kind::kBevel: break;
  }
  return {0, 0};
}

// The height of a line of the window's text in the window's font.
int LineHeight(HWND window) {
  HDC dc = GetDC(window);
  HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)));
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, previous);
  ReleaseDC(window, dc);
  return metrics.tmHeight;
}

// Where the row puts its control at the system's DPI, relative to its parent;
// an auto-sized label as GDI measures its text, at its anchor edge.
RECT DesignedRect(const layout::ComponentLayout& row, HWND control) {
  if (!row.autoSize)
    return {Scaled(row.left), Scaled(row.top), Scaled(row.left + row.width), Scaled(row.top + row.height)};
  const int width = TextWidth(control), anchor = Scaled(row.left), top = Scaled(row.top);
  const int left = row.rightJustified ? anchor - width : anchor;
  return {left, top, left + width, top + LineHeight(control)};
}

COLORREF BackgroundOf(const layout::ComponentLayout& row) {
  if (*row.parent == '\0') return widgets::win32::ColorRef(layout::kMainWindow.color);
  return widgets::win32::ColorRef(Row(row.parent).color);
}

std::string RectText(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ") - (" + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

TEST_F(MainWindowTest, EveryControlIsAChildWindowAsDesigned) {
  for (const layout::ComponentLayout& row : layout::kMainComponents) {
    SCOPED_TRACE(row.name);
    const HWND control = Control(row.id);
    const char* className = ClassOfKind(row.kind);
    if (!className) {
      EXPECT_EQ(control, nullptr) << "a bevel is drawn by its panel, no window";
      continue;
    }
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(ClassOf(control), className);
    const bool onForm = *row.parent == '\0';
    if (onForm) {
      EXPECT_EQ(GetParent(control), windows_.Window());
    } else {
      EXPECT_EQ(GetDlgCtrlID(GetParent(control)), Row(row.parent).id);
      EXPECT_EQ(GetParent(GetParent(control)), windows_.Window());
    }
    EXPECT_EQ(WindowText(control), row.caption);

    const RECT rect = RectInParent(control), designed = DesignedRect(row, control);
    EXPECT_TRUE(EqualRect(&rect, &designed)) << RectText(rect) << ", designed " << RectText(designed);
    if (row.autoSize && *row.caption) {
      EXPECT_GT(rect.right - rect.left, 0);
    }

    const DWORD style = StyleOf(control);
    EXPECT_EQ((style & WS_VISIBLE) != 0, row.visible);
    EXPECT_FALSE(style & WS_DISABLED);
    const StyleType type = TypeOf(row);
    EXPECT_EQ(style & type.mask, type.type);
    const bool takesFocus = row.kind == layout::Kind::kCheckBox || row.kind == layout::Kind::kButton;
    EXPECT_EQ((style & WS_TABSTOP) != 0, takesFocus);
    if (row.kind == layout::Kind::kCheckBox) {
      EXPECT_EQ(SendMessageA(control, BM_GETCHECK, 0, 0), row.checked ? BST_CHECKED : BST_UNCHECKED);
    }
    if (row.kind == layout::Kind::kPanel) {
      EXPECT_TRUE(GetWindowLongA(control, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) << "Tab and access keys stop here";
      continue;  // a panel draws no text
    }

    const LOGFONTA font = FontOf(control);
    EXPECT_STREQ(font.lfFaceName, layout::kMainWindow.fontName);
    EXPECT_EQ(font.lfHeight, -MulDiv(layout::kMainWindow.fontSize, Dpi(), 72));
    EXPECT_EQ(font.lfWeight, row.bold ? FW_BOLD : FW_NORMAL);
    const Colors colors = ColorsOf(control);
    EXPECT_EQ(colors.text, widgets::win32::ColorRef(row.fontColor));
    EXPECT_EQ(colors.background, BackgroundOf(row));
  }

  // Every child window is a row of the design, found by its ID alone.
  std::vector<HWND> children;
  EnumChildWindows(windows_.Window(), CollectWindow, reinterpret_cast<LPARAM>(&children));
  for (const HWND child : children) {
    SCOPED_TRACE(ClassOf(child) + " \"" + WindowText(child) + "\"");
    int rows = 0;
    for (const layout::ComponentLayout& row : layout::kMainComponents) rows += row.id == GetDlgCtrlID(child);
    EXPECT_EQ(rows, 1) << "ID " << GetDlgCtrlID(child);
  }
}

// What a user sees at any DPI, whatever the status labels show: every text
// whole inside its control, every control inside its parent, no control
// over a sibling, the status labels at their right edge.
TEST_F(MainWindowTest, TextsFitAndNoControlsOverlapWhateverTheStatusesShow) {
  const int checkMark = GetSystemMetrics(SM_CXMENUCHECK);
  for (int code = psNothingToDo; code <= psUninstallFailed; ++code) {
    SCOPED_TRACE("status " + std::to_string(code));
    ShowStatus(form_.lblDefaultHandlerPatchStatus, static_cast<TPatchStatus>(code));
    ShowStatus(form_.lblSystemPasPatchStatus, static_cast<TPatchStatus>(code));
    Pump();

    struct Placed {
      const char* name;
      const char* parent;
      RECT rect;
    };
    std::vector<Placed> placed;
    for (const layout::ComponentLayout& row : layout::kMainComponents) {
      SCOPED_TRACE(row.name);
      const HWND control = Control(row.id);
      if (!control) {
        // A bevel: drawn by its panel across its own bounds.
        const widgets::ControlBounds& b = layout::FindComponent(form_, row.name)->Bounds();
        placed.push_back({row.name, row.parent, {b.Left, b.Top, b.Right(), b.Bottom()}});
        continue;
      }
      const RECT rect = RectInParent(control);
      placed.push_back({row.name, row.parent, rect});
      RECT parent;
      GetClientRect(GetParent(control), &parent);
      RECT inside;
      IntersectRect(&inside, &rect, &parent);
      EXPECT_TRUE(EqualRect(&inside, &rect)) << RectText(rect) << " reaches out of its parent";
      if (row.rightJustified) {
        EXPECT_EQ(rect.right, Scaled(row.left)) << "not at its right edge";
      }
      if (row.kind == layout::Kind::kPanel) continue;

      // The text as the control draws it, in its own font.
      const std::string text = WindowText(control);
      const int width = rect.right - rect.left, height = rect.bottom - rect.top;
      HDC dc = GetDC(control);
      HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
      int digitWidth = 0;
      GetCharWidth32A(dc, '0', '0', &digitWidth);
      const bool wraps = row.kind == layout::Kind::kLabel && row.wordWrap;
      RECT extent{0, 0, wraps ? width : 0, 0};
      DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &extent,
                DT_CALCRECT | DT_EXPANDTABS | (wraps ? DT_WORDBREAK : DT_SINGLELINE));
      SelectObject(dc, previous);
      ReleaseDC(control, dc);
      int room = width;
      // A check box draws its mark, then half a digit's width of space, then the text.
      if (row.kind == layout::Kind::kCheckBox) room -= checkMark + digitWidth / 2;
      if (row.kind == layout::Kind::kButton) room -= 2 * GetSystemMetrics(SM_CXEDGE);
      EXPECT_LE(extent.right, room) << "\"" << text << "\" is cut off";
      EXPECT_LE(extent.bottom, height) << "\"" << text << "\" is cut off";
    }

    for (std::size_t a = 0; a < placed.size(); ++a)
      for (std::size_t b = a + 1; b < placed.size(); ++b) {
        if (std::string(placed[a].parent) != placed[b].parent) continue;
        RECT overlap;
        EXPECT_FALSE(IntersectRect(&overlap, &placed[a].rect, &placed[b].rect))
            << placed[a].name << " " << RectText(placed[a].rect) << " overlaps " << placed[b].name << " "
            << RectText(placed[b].rect);
      }
  }
}

TEST_F(MainWindowTest, StateChangesReachTheWindows) {
  const HWND status = Control("lblSystemPasPatchStatus");
  const HWND statusParent = GetParent(status);
  struct Step {
    const char* name;
    std::function<void()> change;
    std::function<void()> check;
  } const steps[] = {
      {"a long status grows to the left of its right edge",
       [&] { ShowStatus(form_.lblSystemPasPatchStatus, psUninstallFailed); },
       [&] {
         EXPECT_EQ(WindowText(status), "Uninstall failed");
         EXPECT_TRUE(StyleOf(status) & WS_VISIBLE);
         const RECT rect = RectInParent(status);
         EXPECT_EQ(rect.right, Scaled(Row("lblSystemPasPatchStatus").left));
         EXPECT_EQ(rect.right - rect.left, TextWidth(status));
         EXPECT_EQ(GetParent(status), statusParent);
       }},
      {"a shorter one keeps the right edge", [&] { ShowStatus(form_.lblSystemPasPatchStatus, psNothingToDo); },
       [&] {
         EXPECT_EQ(WindowText(status), "Nothing to do");
         const RECT rect = RectInParent(status);
         EXPECT_EQ(rect.right, Scaled(Row("lblSystemPasPatchStatus").left));
         EXPECT_EQ(rect.right - rect.left, TextWidth(status));
       }},
      {"hidden", [&] { ShowStatus(form_.lblSystemPasPatchStatus, psHidden); },
       [&] { EXPECT_FALSE(StyleOf(status) & WS_VISIBLE); }},
      {"unticked by code greys the description", [&] { form_.chkSystemPasPatch.SetChecked(false); },
       [&] {
         EXPECT_EQ(SendMessageA(Control("chkSystemPasPatch"), BM_GETCHECK, 0, 0), BST_UNCHECKED);
         EXPECT_FALSE(IsWindowEnabled(Control("lblSystemPasPatchDescr")));
       }},
      {"a disabled check box", [&] { form_.chkSystemPasPatch.SetEnabled(false); },
       [&] { EXPECT_FALSE(IsWindowEnabled(Control("chkSystemPasPatch"))); }},
      {"a click on a check box toggles it once",
       [&] { SendMessageA(Control("chkDefaultHandlerPatch"), BM_CLICK, 0, 0); },
       [&] {
         EXPECT_FALSE(form_.chkDefaultHandlerPatch.Checked());
         EXPECT_EQ(SendMessageA(Control("chkDefaultHandlerPatch"), BM_GETCHECK, 0, 0), BST_UNCHECKED);
         EXPECT_FALSE(IsWindowEnabled(Control("lblDefaultHandlerPatchDescr")));
       }},
      {"and again back", [&] { SendMessageA(Control("chkDefaultHandlerPatch"), BM_CLICK, 0, 0); },
       [&] {
         EXPECT_TRUE(form_.chkDefaultHandlerPatch.Checked());
         EXPECT_EQ(SendMessageA(Control("chkDefaultHandlerPatch"), BM_GETCHECK, 0, 0), BST_CHECKED);
         EXPECT_TRUE(IsWindowEnabled(Control("lblDefaultHandlerPatchDescr")));
       }},
      {"a disabled button", [&] { form_.btnUninstall.SetEnabled(false); },
       [&] { EXPECT_FALSE(IsWindowEnabled(Control("btnUninstall"))); }},
      {"a caption", [&] { form_.Label1.SetCaption("Version 1.0.1"); },
       [&] {
         EXPECT_EQ(WindowText(Control("Label1")), "Version 1.0.1");
         EXPECT_EQ(RectInParent(Control("Label1")).right - RectInParent(Control("Label1")).left,
                   TextWidth(Control("Label1")));
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    Pump();
    step.check();
  }
}

// Puts the window on top of the screen and paints it.
void ShowOnScreen(HWND window) {
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Pump();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Pump();
}

// The colour most of a control's pixels show on the screen: behind a label's
// text, the background the text is drawn on.
COLORREF CommonestColourOnScreen(HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  BITMAPINFO format{};
  format.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP copy = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  std::map<std::uint32_t, int> counts;
  {
    const widgets::win32::ScreenDC screen;
    const widgets::win32::SelectedObject selected(dc, copy);
    BitBlt(dc, 0, 0, width, height, screen.Get(), rect.left, rect.top, SRCCOPY);
    GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    for (int i = 0; i < width * height; ++i) ++counts[pixels[i] & 0xFFFFFF];
  }
  DeleteDC(dc);
  DeleteObject(copy);
  std::uint32_t commonest = 0;
  int most = 0;
  for (const auto& [pixel, count] : counts) {
    if (count > most) commonest = pixel, most = count;
  }
  return RGB(GetBValue(commonest), GetGValue(commonest), GetRValue(commonest));  // DIB order is blue, green, red
}

TEST_F(MainWindowTest, LabelColours) {
  const COLORREF green = 0x008000, blue = 0xFF0000, red = 0x0000FF;
  const COLORREF face = GetSysColor(COLOR_BTNFACE), white = GetSysColor(COLOR_WINDOW);
  const COLORREF text = GetSysColor(COLOR_WINDOWTEXT), grey = GetSysColor(COLOR_GRAYTEXT);
  ShowOnScreen(windows_.Window());
  struct Case {
    const char* name;
    int id;
    std::function<void()> change;
    COLORREF textColor, background;
  } const cases[] = {
      {"header caption on the white header", Id("lblHeaderCaption"), [] {}, text, white},
      {"header text", Id("lblHeaderText"), [] {}, text, white},
      {"status as designed", Id("lblDefaultHandlerPatchStatus"), [] {}, green, face},
      {"failed", Id("lblDefaultHandlerPatchStatus"), [&] { ShowStatus(form_.lblDefaultHandlerPatchStatus, psFailed); },
       red, face},
      {"hidden keeps the colour", Id("lblDefaultHandlerPatchStatus"),
       [&] { ShowStatus(form_.lblDefaultHandlerPatchStatus, psHidden); }, red, face},
      {"nothing to do", Id("lblDefaultHandlerPatchStatus"),
       [&] { ShowStatus(form_.lblDefaultHandlerPatchStatus, psNothingToDo); }, blue, face},
      {"applied", Id("lblDefaultHandlerPatchStatus"),
       [&] { ShowStatus(form_.lblDefaultHandlerPatchStatus, psApplied); }, green, face},
      {"description", Id("lblSystemPasPatchDescr"), [] {}, text, face},
      {"disabled description is grey", Id("lblSystemPasPatchDescr"), [&] { form_.chkSystemPasPatch.SetChecked(false); },
       grey, face},
      {"check box", Id("chkDefaultHandlerPatch"), [] {}, text, face},
      {"static text at the bottom", Id("Label1"), [] {}, text, face},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    const Colors colors = ColorsOf(Control(c.id));
    EXPECT_EQ(colors.text, c.textColor);
    EXPECT_EQ(colors.background, c.background);
    // What the user sees: the text on its panel's colour, no box of another
    // colour behind it.
    if (!IsWindowVisible(Control(c.id))) continue;
    RedrawWindow(Control(c.id), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    COLORREF shown = CLR_INVALID;
    PumpUntil([&] { return (shown = CommonestColourOnScreen(Control(c.id))) == c.background; });
    EXPECT_EQ(shown, c.background) << "the background behind the text on the screen";
  }
}

// Drawn on the screen: the etched lines of the bevels and a status text in
// its colour. Needs the window on a display.
TEST_F(MainWindowTest, BevelsAndStatusAsDrawn) {
  ShowStatus(form_.lblDefaultHandlerPatchStatus, psFailed);
  ShowOnScreen(windows_.Window());

  const widgets::win32::ScreenDC screen;
  const auto pixel = [&](int x, int y) {
    POINT point{x, y};
    ClientToScreen(windows_.Window(), &point);
    return GetPixel(screen.Get(), point.x, point.y);
  };
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  // The row of a bevel's dark line in the window's client area: along the
  // edge of its shape, the light line below it.
  const auto lineAt = [](const char* bevel) {
    const layout::ComponentLayout& row = Row(bevel);
    const int top = Row(row.parent).top + row.top;
    return row.shape == widgets::TBevelShape::bsTopLine ? top : top + row.height - 2;
  };
  const int header = lineAt("bvlHeader"), bottom = lineAt("bvlBottom"), right = Row("bvlHeader").width - 1;
  struct Case {
    const char* name;
    int x, y;
    COLORREF expected;
  } const cases[] = {
      {"header above its bevel", 200, header - 1, GetSysColor(COLOR_WINDOW)},
      {"header bevel, dark line", 200, header, shadow},
      {"header bevel, light line", 200, header + 1, highlight},
      {"header bevel, left end", 0, header, shadow},
      {"header bevel, right end", right, header, shadow},
      {"client area", 200, header + 2, GetSysColor(COLOR_BTNFACE)},
      {"above the bottom bevel", 200, bottom - 1, GetSysColor(COLOR_BTNFACE)},
      {"bottom bevel, dark line", 200, bottom, shadow},
      {"bottom bevel, light line", 200, bottom + 1, highlight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pixel(c.x, c.y), c.expected);
  }

  // A bevel shown or hidden by code: its panel draws the line, or its own background there.
  struct Step {
    const char* name;
    widgets::TBevel& bevel;
    bool visible;
    int x, y;
    COLORREF expected;
  } const steps[] = {
      {"header bevel hidden", form_.bvlHeader, false, 200, header, GetSysColor(COLOR_WINDOW)},
      {"header bevel shown again", form_.bvlHeader, true, 200, header, shadow},
      {"bottom bevel hidden", form_.bvlBottom, false, 200, bottom + 1, GetSysColor(COLOR_BTNFACE)},
      {"bottom bevel shown again", form_.bvlBottom, true, 200, bottom + 1, highlight},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.bevel.SetVisible(step.visible);
    RedrawWindow(windows_.Window(), nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpUntil([&] { return pixel(step.x, step.y) == step.expected; });
    EXPECT_EQ(pixel(step.x, step.y), step.expected);
  }

  // The status text: somewhere in its rectangle, pixels of exactly red.
  RECT status;
  GetWindowRect(Control("lblDefaultHandlerPatchStatus"), &status);
  MapWindowPoints(nullptr, windows_.Window(), reinterpret_cast<POINT*>(&status), 2);
  int red = 0;
  for (int y = status.top; y < status.bottom; ++y)
    for (int x = status.left; x < status.right; ++x) red += pixel(x, y) == 0x0000FF;
  EXPECT_GT(red, 10) << "the failure status is not drawn in red";
}

}  // namespace
}  // namespace quillmend
