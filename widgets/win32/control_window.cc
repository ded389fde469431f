#include "widgets/win32/control_window.h"

#include "platform/exception.h"
#include "widgets/win32/gdi_resources.h"

namespace quillmend::widgets::win32 {
namespace {

constexpr const char* kPeerProperty = "Quillmend.ControlWindow";

}  // namespace

ControlWindow::~ControlWindow() {
  if (control_.Peer() == this) control_.SetPeer(nullptr);
  if (handle_ && IsWindow(handle_)) RemovePropA(handle_, kPeerProperty);
}

void ControlWindow::Create(HWND parent, int id) {
  handle_ = MakeWindow(parent, id);
  if (!handle_) throw Exception::CreateFmt("Cannot create the window of %s", {control_.Name()});
  SetPropA(handle_, kPeerProperty, this);
  SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(control_.Font())), FALSE);
  AfterCreate();
  control_.SetPeer(this);
}

HWND ControlWindow::MakeWindow(HWND parent, int id) {
  const TBounds& b = control_.Bounds();
  DWORD style = WS_CHILD | Style();
  if (control_.Visible()) style |= WS_VISIBLE;
  if (!control_.Enabled()) style |= WS_DISABLED;
  if (TakesFocus()) style |= WS_TABSTOP;
  return CreateWindowExA(ExStyle(), ClassName(), control_.Caption().c_str(), style, b.Left, b.Top, b.Width, b.Height,
                         parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr),
                         CreateParam());
}

void ControlWindow::ReleaseWindow() {
  if (handle_) RemovePropA(handle_, kPeerProperty);
  handle_ = nullptr;
}

ControlWindow* ControlWindow::FromHandle(HWND window) {
  return window ? static_cast<ControlWindow*>(GetPropA(window, kPeerProperty)) : nullptr;
}

void ControlWindow::Changed(TControl& control, TChange what) {
  if (!handle_) return;
  switch (what) {
    case TChange::Caption: SetWindowTextA(handle_, control.Caption().c_str()); break;
    case TChange::Visible: ShowWindow(handle_, control.Visible() ? SW_SHOWNA : SW_HIDE); break;
    case TChange::Enabled:
      EnableWindow(handle_, control.Enabled() ? TRUE : FALSE);
      InvalidateRect(handle_, nullptr, TRUE);
      break;
    case TChange::Bounds: {
      const TBounds& b = control.Bounds();
      MoveWindow(handle_, b.Left, b.Top, b.Width, b.Height, TRUE);
      break;
    }
    case TChange::Font:
      SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(control.Font())), TRUE);
      InvalidateRect(handle_, nullptr, TRUE);
      break;
    case TChange::Checked:
    case TChange::CloseRequest: break;
  }
}

HBRUSH ControlWindow::PrepareColors(HDC dc, TColor parentColor) {
  const TColor text = control_.Enabled() ? control_.Font().Color : 0xFF000000 | static_cast<TColor>(COLOR_GRAYTEXT);
  SetTextColor(dc, ColorRef(text));
  SetBkColor(dc, ColorRef(parentColor));
  return BrushFor(parentColor);
}

}  // namespace quillmend::widgets::win32
