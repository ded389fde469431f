#include "widgets/win32/container_windows.h"

#include <algorithm>

#include "widgets/win32/gdi_resources.h"
#include "widgets/win32/standard_controls.h"

namespace quillmend::widgets::win32 {
namespace {

std::unique_ptr<ControlWindow> MakeControlWindow(TControl& control) {
  if (auto* panel = dynamic_cast<TPanel*>(&control)) return std::make_unique<PanelWindow>(*panel);
  if (auto* label = dynamic_cast<TLabel*>(&control)) return std::make_unique<LabelWindow>(*label);
  if (auto* checkBox = dynamic_cast<TCheckBox*>(&control)) return std::make_unique<CheckBoxWindow>(*checkBox);
  if (auto* button = dynamic_cast<TButton*>(&control)) return std::make_unique<ButtonWindow>(*button);
  if (auto* bevel = dynamic_cast<TBevel*>(&control)) return std::make_unique<BevelWindow>(*bevel);
  return nullptr;
}

// Siblings made in tab order stack in tab order, which is the order the dialog
// manager moves the focus in.
std::vector<TControl*> InTabOrder(const std::vector<TControl*>& controls) {
  std::vector<TControl*> ordered = controls;
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const TControl* a, const TControl* b) { return a->TabOrder() < b->TabOrder(); });
  return ordered;
}

HICON MainIcon() {
  HICON icon = LoadIconA(GetModuleHandleA(nullptr), "MAINICON");
  return icon ? icon : LoadIconA(nullptr, IDI_APPLICATION);
}

}  // namespace

LRESULT ContainerWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(window, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, BrushFor(Background()));
      return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      if (ControlWindow* child = FromHandle(reinterpret_cast<HWND>(lParam))) {
        return reinterpret_cast<LRESULT>(child->PrepareColors(reinterpret_cast<HDC>(wParam), Background()));
      }
      break;
    case WM_COMMAND:
      if (ControlWindow* child = FromHandle(reinterpret_cast<HWND>(lParam))) {
        child->Notified(HIWORD(wParam));
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

const char* PanelWindow::ClassName() const { return EnsureWindowClass("QuillmendPanel", nullptr, nullptr); }

FormWindow::~FormWindow() {
  controls_.clear();
  if (HWND window = Handle(); window && IsWindow(window)) {
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
  }
}

const char* FormWindow::ClassName() const { return EnsureWindowClass("QuillmendForm", nullptr, MainIcon()); }

HWND FormWindow::MakeWindow(HWND, int) {
  const int clientWidth = form_.ClientWidth() > 0 ? form_.ClientWidth() : form_.Bounds().Width;
  const int clientHeight = form_.ClientHeight() > 0 ? form_.ClientHeight() : form_.Bounds().Height;
  RECT frame{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&frame, Style(), FALSE, ExStyle());
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  HWND window = CreateBoundWindow(*this, ExStyle(), ClassName(), form_.Caption().c_str(), Style(), left, top, width,
                                  height, nullptr, nullptr);
  const HICON icon = MainIcon();
  SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  return window;
}

void FormWindow::Build() {
  Create(nullptr, 0);
  BuildChildren(form_, Handle());
}

void FormWindow::BuildChildren(TControl& parent, HWND parentHandle) {
  for (TControl* child : InTabOrder(parent.Controls())) {
    std::unique_ptr<ControlWindow> window = MakeControlWindow(*child);
    if (!window) continue;
    window->Create(parentHandle, nextId_++);
    if (auto* button = dynamic_cast<ButtonWindow*>(window.get())) buttons_.push_back(button);
    const HWND handle = window->Handle();
    controls_.push_back(std::move(window));
    BuildChildren(*child, handle);
  }
}

void FormWindow::Show() {
  ShowWindow(Handle(), SW_SHOWNORMAL);
  UpdateWindow(Handle());
  SetForegroundWindow(Handle());
  if (!focus_) focus_ = FirstTabStop();
  if (focus_) SetFocus(focus_);
}

HWND FormWindow::FirstTabStop() const { return GetNextDlgTabItem(Handle(), nullptr, FALSE); }

void FormWindow::Changed(TControl& control, TChange what) {
  switch (what) {
    case TChange::CloseRequest:
      // The main form closing ends the application's message loop.
      ShowWindow(Handle(), SW_HIDE);
      PostQuitMessage(0);
      break;
    case TChange::Caption:
    case TChange::Enabled:
      ControlWindow::Changed(control, what);
      break;
    default:  // shown by the message loop; size and position fixed at creation
      break;
  }
}

ButtonWindow* FormWindow::FindButton(bool (TButton::*role)() const) const {
  for (ButtonWindow* button : buttons_) {
    if ((button->Button().*role)()) return button;
  }
  return nullptr;
}

// Enter: the focused button if a button has the focus, else the default button.
void FormWindow::OnEnter() {
  ControlWindow* focused = FromHandle(GetFocus());
  for (ButtonWindow* button : buttons_) {
    if (button == focused) return button->ClickIfUsable();
  }
  if (ButtonWindow* button = FindButton(&TButton::Default)) button->ClickIfUsable();
}

void FormWindow::OnEscape() {
  if (ButtonWindow* button = FindButton(&TButton::Cancel)) button->ClickIfUsable();
}

LRESULT FormWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      form_.Close();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focused = GetFocus();
        if (focused && IsChild(window, focused)) focus_ = focused;
      } else {
        if (!focus_ || !IsWindow(focus_) || !IsWindowEnabled(focus_) || !IsWindowVisible(focus_)) {
          focus_ = FirstTabStop();
        }
        if (focus_) SetFocus(focus_);
      }
      return 0;
    case WM_COMMAND:
      if (lParam == 0 && LOWORD(wParam) == IDOK) {
        OnEnter();
        return 0;
      }
      if (lParam == 0 && LOWORD(wParam) == IDCANCEL) {
        OnEscape();
        return 0;
      }
      break;
    default:
      break;
  }
  return ContainerWindow::HandleMessage(window, message, wParam, lParam);
}

}  // namespace quillmend::widgets::win32
