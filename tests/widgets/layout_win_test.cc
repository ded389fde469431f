// TFormMain as real windows: every control a child window of a standard class
// with the ID, place, text, style, font and colours its row of the layout
// table gives it, scaled to the system's DPI (the layout's tests run again at
// 120 and 144 DPI), every text fitting its control, state changes mirrored
// into the windows, the keyboard through the dialog manager, the standard
// error box for a failing handler, and the message loop.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/fix_controls.h"
#include "app/main_frm.h"
#include "app/main_frm_layout.h"
#include "fixes/install_dirs.h"
#include "fixes/patch_status.h"
#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/system_info.h"
#include "platform/win32/windows_api.h"
#include "tests/support/system_never_asked.h"
#include "tests/support/thread.h"
#include "widgets/application.h"
#include "widgets/backend.h"
#include "widgets/win32/container_windows.h"
#include "widgets/win32/control_window.h"
#include "widgets/win32/gdi_object.h"
#include "widgets/win32/gdi_resources.h"

namespace quillmend {
namespace {

void Pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// Pumps until `done` holds or two seconds have passed: what is drawn reaches
// the screen a moment after it is painted.
void PumpUntil(const std::function<bool()>& done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!done() && std::chrono::steady_clock::now() < giveUp) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

struct IdSearch {
  int id;
  HWND found;
};

BOOL CALLBACK MatchId(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<IdSearch*>(param);
  if (GetDlgCtrlID(window) != search->id) return TRUE;
  search->found = window;
  return FALSE;
}

HWND FindById(HWND root, int id) {
  IdSearch search{id, nullptr};
  EnumChildWindows(root, MatchId, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A window's rectangle relative to its parent's client area.
RECT RectInParent(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::string WindowText(HWND window) {
  char text[512] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string ClassOf(HWND window) {
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

LOGFONTA FontOf(HWND window) {
  LOGFONTA font{};
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font;
}

// The width GDI gives the window's text in the window's font.
int TextWidth(HWND window) {
  const std::string text = WindowText(window);
  HDC dc = GetDC(window);
  HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)));
  RECT extent{0, 0, 0, 0};
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &extent, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, previous);
  ReleaseDC(window, dc);
  return extent.right;
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  return TRUE;
}

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)); }

const layout::ComponentLayout& Row(const std::string& name) {
  if (const layout::ComponentLayout* row = layout::FindRow(name)) return *row;
  throw std::logic_error("no layout row " + name);
}

// The ID of a control's window, as its row gives it.
int Id(const std::string& name) { return Row(name).id; }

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

// TFormMain on the real disk and its windows; the windows go first.
template <class TFormClass = TFormMain>
class FormWithWindows {
 public:
  explicit FormWithWindows(SystemInfo& system = testing::SystemNeverAsked()) : form(NativeFileSystem(), system) {
    window_.Build();
  }
  TFormClass form;
  HWND Window() const { return window_.Handle(); }
  HWND Control(int id) const { return FindById(window_.Handle(), id); }
  HWND Control(const char* name) const { return Control(Id(name)); }
  widgets::win32::FormWindow& Peer() { return window_; }

 private:
  widgets::win32::FormWindow window_{form};
};

// The system's DPI, which the fonts are made at and the window scales to.
int Dpi() {
  const widgets::win32::ScreenDC screen;
  return GetDeviceCaps(screen.Get(), LOGPIXELSY);
}

// A designed position or edge at the system's DPI.
int Scaled(int designed) { return MulDiv(designed, Dpi(), widgets::kDesignPixelsPerInch); }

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

class MainWindowTest : public ::testing::Test {
 protected:
  FormWithWindows<> windows_;
  TFormMain& form_ = windows_.form;
  HWND Control(int id) const { return windows_.Control(id); }
  HWND Control(const char* name) const { return windows_.Control(name); }
};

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

// An icon as drawn at its own size over a fixed backdrop.
struct IconPicture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

IconPicture PictureOf(HICON icon) {
  IconPicture picture;
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info)) return picture;
  BITMAP bitmap{};
  GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  picture.width = bitmap.bmWidth;
  picture.height = info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2;

  BITMAPINFO format{};
  format.bmiHeader = {sizeof(BITMAPINFOHEADER), picture.width, -picture.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP canvas = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  {
    const widgets::win32::SelectedObject selected(dc, canvas);
    const RECT all{0, 0, picture.width, picture.height};
    HBRUSH backdrop = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(dc, &all, backdrop);
    DeleteObject(backdrop);
    DrawIconEx(dc, 0, 0, icon, picture.width, picture.height, 0, nullptr, DI_NORMAL);
    GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    picture.pixels.assign(first, first + picture.width * picture.height);
  }
  DeleteDC(dc);
  DeleteObject(canvas);
  return picture;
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

// A window of another thread, as another program's window would be: it can
// come to the front and take the activation from the form.
class OtherWindow {
 public:
  OtherWindow()
      : thread_([this] {
          WNDCLASSA windowClass{};
          windowClass.lpfnWndProc = DefWindowProcA;
          windowClass.hInstance = GetModuleHandleA(nullptr);
          windowClass.lpszClassName = "QuillmendTestOther";
          RegisterClassA(&windowClass);
          window_ = CreateWindowExA(0, "QuillmendTestOther", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200,
                                    Id("pnlHeader"), nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
          ready_ = true;
          MSG message;
          while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
          DestroyWindow(window_);
        }) {
    while (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~OtherWindow() {
    PostThreadMessageA(GetWindowThreadProcessId(window_, nullptr), WM_QUIT, 0, 0);
    thread_.Join();
  }
  HWND Handle() const { return window_; }

 private:
  std::atomic<bool> ready_{false};
  HWND window_ = nullptr;
  testing::Thread thread_;
};

// Lets the window system deliver what the last steps set off.
void Settle() {
  for (int i = 0; i < 10; ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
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

// Closes the next message box of this process and keeps its text; `inspect`
// looks at the open box first.
class MessageBoxCloser {
 public:
  explicit MessageBoxCloser(std::function<void(HWND box)> inspect = {})
      : thread_([this, inspect] {
          for (int tries = 0; tries < 500 && !done_; ++tries) {
            if (HWND box = FindWindowA("#32770", nullptr)) {
              DWORD process = 0;
              GetWindowThreadProcessId(box, &process);
              if (process == GetCurrentProcessId() && IsWindowVisible(box)) {
                text_ = WindowText(GetDlgItem(box, 0xFFFF));
                if (inspect) inspect(box);
                PostMessageA(box, WM_COMMAND, IDOK, 0);
                return;
              }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
        }) {}
  ~MessageBoxCloser() {
    done_ = true;
    thread_.Join();
  }
  std::string Text() {
    thread_.Join();
    return text_;
  }

 private:
  std::atomic<bool> done_{false};
  std::string text_;
  testing::Thread thread_;
};

BOOL CALLBACK FindIconStatic(HWND window, LPARAM found) {
  if (ClassOf(window) != "Static" || (StyleOf(window) & SS_TYPEMASK) != SS_ICON) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// The picture of the icon a message box shows, as its icon control holds it.
IconPicture IconShownBy(HWND box) {
  HWND icon = nullptr;
  EnumChildWindows(box, FindIconStatic, reinterpret_cast<LPARAM>(&icon));
  return icon ? PictureOf(reinterpret_cast<HICON>(SendMessageA(icon, STM_GETICON, 0, 0))) : IconPicture();
}

BOOL CALLBACK CollectVisibleButton(HWND window, LPARAM ids) {
  if (ClassOf(window) == "Button" && IsWindowVisible(window))
    reinterpret_cast<std::vector<int>*>(ids)->push_back(GetDlgCtrlID(window));
  return TRUE;
}

// The IDs of the buttons a message box offers.
std::vector<int> ButtonsOf(HWND box) {
  std::vector<int> ids;
  EnumChildWindows(box, CollectVisibleButton, reinterpret_cast<LPARAM>(&ids));
  return ids;
}

// The system's error icon; a box of another kind shows another picture.
IconPicture ErrorIcon() {
  const IconPicture error = PictureOf(LoadIconA(nullptr, IDI_ERROR));
  EXPECT_FALSE(error.pixels.empty());
  for (const LPCSTR other : {IDI_WARNING, IDI_INFORMATION, IDI_QUESTION}) {
    EXPECT_FALSE(PictureOf(LoadIconA(nullptr, other)).pixels == error.pixels) << "the system's icons look alike";
  }
  return error;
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

// A system that cannot name its system folder, and the window on it.
class NoSystemDirectory final : public SystemInfo {
 public:
  unsigned GetSystemDirectoryA(char*, unsigned) override { return 0; }
  std::unique_ptr<RegistryKey> OpenLocalMachineKeyReadOnly(const std::string&) override { return nullptr; }
};

// Start-up that cannot go on says why in an error box of its own, with no
// window to own it, and the window never shows.
TEST(StartUpMessageTest, AFatalStartUpErrorShowsTheErrorBox) {
  NoSystemDirectory noSystemDirectory;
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
TEST(MessageLoopTest, TheDefaultBorderFollowsTheFocusAtTheNextIdleMoment) {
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
