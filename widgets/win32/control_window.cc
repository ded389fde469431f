#include "widgets/win32/control_window.h"

#include <unordered_map>

#include "platform/exception.h"
#include "widgets/win32/gdi_resources.h"

namespace quillmend::widgets::win32 {
namespace {

// The peer of each window made by Create. Every colour request, owner-drawn
// item and notification looks its sender up while the window paints; a table
// in the process answers without asking the window server, which a window
// property needs under Wine. One thread makes and uses all windows.
std::unordered_map<HWND, ControlWindow*>& Peers() {
  static std::unordered_map<HWND, ControlWindow*> peers;
  return peers;
}

void Forget(HWND window, const ControlWindow* peer) {
  const auto found = Peers().find(window);
  if (found != Peers().end() && found->second == peer) Peers().erase(found);
}

// The system class's own procedure of each window that PaintWithoutFrame took over.
std::unordered_map<HWND, WNDPROC>& ClassProcedures() {
  static std::unordered_map<HWND, WNDPROC> procedures;
  return procedures;
}

// The tool's controls of the system's classes have no border, so WM_NCPAINT
// has nothing to draw; its default handling still gets a device context of
// the window's own for it, which under Wine is a new DC per window, made
// through the window server. Everything else goes to the class's procedure.
LRESULT CALLBACK PaintWithoutFrame(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  const auto found = ClassProcedures().find(window);
  if (found == ClassProcedures().end()) return DefWindowProcW(window, message, wParam, lParam);
  const WNDPROC classProcedure = found->second;
  if (message == WM_NCPAINT) return 0;
  if (message == WM_NCDESTROY) ClassProcedures().erase(found);
  return CallWindowProcW(classProcedure, window, message, wParam, lParam);
}

}  // namespace

ControlWindow::~ControlWindow() {
  if (control_.Peer() == this) control_.SetPeer(nullptr);
  if (handle_) Forget(handle_, this);
}

void ControlWindow::Create(HWND parent, int id) {
  handle_ = MakeWindow(parent, id);
  if (!handle_) throw Exception::CreateFmt("Cannot create the window of %s", {control_.Name()});
  Peers()[handle_] = this;
  // A window of a system class: the tool's own classes take their object as the create parameter.
  if (!CreateParam()) {
    ClassProcedures()[handle_] = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PaintWithoutFrame)));
  }
  SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(control_.Font())), FALSE);
  AfterCreate();
  control_.SetPeer(this);
}

HWND ControlWindow::MakeWindow(HWND parent, int id) {
  const ControlBounds& b = control_.Bounds();
  DWORD style = WS_CHILD | Style();
  if (control_.Visible()) style |= WS_VISIBLE;
  if (!control_.Enabled()) style |= WS_DISABLED;
  if (TakesFocus()) style |= WS_TABSTOP;
  return CreateWindowExA(ExStyle(), ClassName(), control_.Caption().c_str(), style, b.Left, b.Top, b.Width, b.Height,
                         parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr),
                         CreateParam());
}

void ControlWindow::ReleaseWindow() {
  if (handle_) Forget(handle_, this);
  handle_ = nullptr;
}

ControlWindow* ControlWindow::FromHandle(HWND window) {
  const auto found = Peers().find(window);
  return found == Peers().end() ? nullptr : found->second;
}

void ControlWindow::Changed(TControl& control, Change what) {
  if (!handle_) return;
  switch (what) {
    case Change::kCaption: SetWindowTextA(handle_, control.Caption().c_str()); break;
    case Change::kVisible: ShowWindow(handle_, control.Visible() ? SW_SHOWNA : SW_HIDE); break;
    case Change::kEnabled:
      EnableWindow(handle_, control.Enabled() ? TRUE : FALSE);
      InvalidateRect(handle_, nullptr, TRUE);
      break;
    case Change::kBounds: {
      const ControlBounds& b = control.Bounds();
      MoveWindow(handle_, b.Left, b.Top, b.Width, b.Height, TRUE);
      break;
    }
    case Change::kFont:
      SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(control.Font())), TRUE);
      InvalidateRect(handle_, nullptr, TRUE);
      break;
    case Change::kChecked:
    case Change::kCloseRequest: break;
  }
}

HBRUSH ControlWindow::PrepareColors(HDC dc, TColor parentColor) {
  const TColor text = control_.Enabled() ? control_.Font().Color : 0xFF000000 | static_cast<TColor>(COLOR_GRAYTEXT);
  SetTextColor(dc, ColorRef(text));
  SetBkColor(dc, ColorRef(parentColor));
  return BrushFor(parentColor);
}

}  // namespace quillmend::widgets::win32
