// What TFormMain's windows leave on the screen after a change, with nothing
// asked to repaint from outside: no pixels of a text that has gone, and the
// default button's border where the default is. Needs the window on a display.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/main_frm.h"
#include "app/main_frm_layout.h"
#include "fixes/patch_status.h"
#include "platform/file_system.h"
#include "platform/win32/windows_api.h"
#include "tests/support/form_windows.h"
#include "tests/support/system_never_asked.h"
#include "widgets/win32/container_windows.h"
#include "widgets/win32/gdi_object.h"

namespace quillmend {
namespace {

using testing::Pump;
using testing::PumpUntil;

// The pixels of a rectangle of the screen, row by row, as COLORREF values.
std::vector<COLORREF> ScreenPixels(const RECT& rect) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  std::vector<COLORREF> pixels;
  if (width <= 0 || height <= 0) return pixels;
  BITMAPINFO format{};
  format.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP copy = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HDC dc = CreateCompatibleDC(nullptr);
  {
    const widgets::win32::ScreenDC screen;
    const widgets::win32::SelectedObject selected(dc, copy);
    BitBlt(dc, 0, 0, width, height, screen.Get(), rect.left, rect.top, SRCCOPY);
    GdiFlush();
    const auto* dib = static_cast<const DWORD*>(bits);
    for (int i = 0; i < width * height; ++i) {
      pixels.push_back(RGB((dib[i] >> 16) & 0xFF, (dib[i] >> 8) & 0xFF, dib[i] & 0xFF));  // blue, green, red
    }
  }
  DeleteDC(dc);
  DeleteObject(copy);
  return pixels;
}

// TFormMain's windows on top of the screen, painted.
class WindowOnScreen {
 public:
  WindowOnScreen() : form(NativeFileSystem(), testing::SystemNeverAsked()) {
    window_.Build();
    window_.Show();
    SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Repaint();
  }
  TFormMain form;
  HWND Handle() const { return window_.Handle(); }
  widgets::win32::FormWindow& Peer() { return window_; }
  HWND Control(const char* name) const { return testing::FindById(Handle(), testing::Id(name)); }
  RECT OnScreen(const char* name) const {
    RECT rect;
    GetWindowRect(Control(name), &rect);
    return rect;
  }
  // Everything painted anew, as at the start.
  void Repaint() {
    RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump();
    Sleep(200);
    Pump();
  }

 private:
  widgets::win32::FormWindow window_{form};
};

// Pixels of the screen inside `old` but outside `now` that differ from
// `background`: what is left of something that is no longer there.
int LeftBehind(const RECT& old, const RECT* now, COLORREF background) {
  const std::vector<COLORREF> pixels = ScreenPixels(old);
  int left = 0;
  for (int y = old.top; y < old.bottom; ++y) {
    for (int x = old.left; x < old.right; ++x) {
      const POINT point{x, y};
      if (now && PtInRect(now, point)) continue;
      left += pixels[static_cast<std::size_t>((y - old.top) * (old.right - old.left) + (x - old.left))] != background;
    }
  }
  return left;
}

// A status label that gets shorter or goes moves its window; the panel
// behind paints over the part that no longer shows the label.
TEST(WindowRepaintTest, AStatusThatShrinksOrHidesLeavesNothingOfItsOldText) {
  const struct Case {
    const char* name;
    TPatchStatus before, after;
  } cases[] = {
      {"hidden", psUninstallFailed, psHidden},
      {"a shorter status", psUninstallFailed, psFailed},
      {"hidden after a shorter status", psNothingToDo, psHidden},
  };
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  WindowOnScreen window;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const char* const name = "lblDefaultHandlerPatchStatus";
    ShowStatus(window.form.lblDefaultHandlerPatchStatus, c.before);
    window.Repaint();
    const RECT old = window.OnScreen(name);
    PumpUntil([&] { return LeftBehind(old, nullptr, face) > 10; });
    ASSERT_GT(LeftBehind(old, nullptr, face), 10) << "the status text is not on the screen";

    ShowStatus(window.form.lblDefaultHandlerPatchStatus, c.after);
    const bool shown = IsWindowVisible(window.Control(name)) != FALSE;
    const RECT now = window.OnScreen(name);
    PumpUntil([&] { return LeftBehind(old, shown ? &now : nullptr, face) == 0; });
    EXPECT_EQ(LeftBehind(old, shown ? &now : nullptr, face), 0) << "pixels of the old text are left on the panel";
  }
}

// The default button shows the border of the window frame's colour at its
// edge; the other buttons do not.
bool ShowsDefaultBorder(const RECT& button) {
  const RECT topEdge{button.left, button.top, button.right, button.top + 1};
  const std::vector<COLORREF> pixels = ScreenPixels(topEdge);
  const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
  int framed = 0;
  for (const COLORREF pixel : pixels) framed += pixel == frame;
  return framed > static_cast<int>(pixels.size()) / 2;
}

// When the focus takes the default to another button, both buttons are drawn
// again at once: the border leaves the one and shows on the other.
TEST(WindowRepaintTest, TheDefaultBorderIsDrawnWhereTheDefaultGoes) {
  WindowOnScreen window;
  const char* const buttons[] = {"btnPatch", "btnUninstall", "btnQuit"};
  const struct Step {
    const char* focus;
    const char* defaultButton;
  } steps[] = {
      {"chkDefaultHandlerPatch", "btnPatch"},
      {"btnUninstall", "btnUninstall"},
      {"btnQuit", "btnQuit"},
      {"chkSystemPasPatch", "btnPatch"},
  };
  const auto asShown = [&](const char* defaultButton) {
    for (const char* button : buttons) {
      if (ShowsDefaultBorder(window.OnScreen(button)) != (button == std::string(defaultButton))) return false;
    }
    return true;
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string("focus on ") + step.focus);
    SetFocus(window.Control(step.focus));
    window.Peer().FollowFocus();  // the message loop's idle moment
    PumpUntil([&] { return asShown(step.defaultButton); });
    for (const char* button : buttons) {
      EXPECT_EQ(ShowsDefaultBorder(window.OnScreen(button)), button == std::string(step.defaultButton)) << button;
    }
  }
}

}  // namespace
}  // namespace quillmend
