#include "widgets/win32/container_windows.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/win32/system_dlls.h"
#include "widgets/win32/bevel_peer.h"
#include "widgets/win32/gdi_object.h"
#include "widgets/win32/gdi_resources.h"
#include "widgets/win32/gdi_text_measurer.h"
#include "widgets/win32/standard_controls.h"

namespace quillmend::widgets::win32 {
namespace {

// The window IDs of controls without one of their own count from here.
constexpr int kFirstUnlistedControlId = 1000;

std::unique_ptr<ControlWindow> MakeControlWindow(TControl& control) {
  if (auto* panel = dynamic_cast<TPanel*>(&control)) return std::make_unique<PanelWindow>(*panel);
  if (auto* label = dynamic_cast<TLabel*>(&control)) return std::make_unique<LabelWindow>(*label);
  if (auto* checkBox = dynamic_cast<TCheckBox*>(&control)) return std::make_unique<CheckBoxWindow>(*checkBox);
  if (auto* button = dynamic_cast<TButton*>(&control)) return std::make_unique<ButtonWindow>(*button);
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

// The program's icon at the size of a system metric, loaded once per size and
// kept for the life of the process. Not LR_SHARED: a shared icon keeps the
// size it was first loaded at, so the small icon would be the big picture.
HICON MainIcon(int sizeMetric) {
  static std::map<int, IconHandle> icons;
  auto found = icons.find(sizeMetric);
  if (found == icons.end()) {
    const int size = GetSystemMetrics(sizeMetric);
    IconHandle loaded(static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), "MAINICON", IMAGE_ICON, size, size, 0)));
    found = icons.emplace(sizeMetric, std::move(loaded)).first;
  }
  return found->second ? found->second.Get() : LoadIconA(nullptr, IDI_APPLICATION);
}

// Visual styles (the process manifest asks for common controls 6, loaded at
// run time from the side-by-side store) and GDI text measurement, before the
// first window exists.
void InitializeOnce() {
  static const bool initialized = [] {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    using InitCommonControlsExFunction = BOOL WINAPI(const INITCOMMONCONTROLSEX*);
    auto* initCommonControlsEx =
        quillmend::win32::SystemDllFunction<InitCommonControlsExFunction>("comctl32.dll", "InitCommonControlsEx");
    initCommonControlsEx(&controls);
    static GdiTextMeasurer measurer;
    SetTextMeasurer(&measurer);
    return true;
  }();
  (void)initialized;
}

// The form's constructor sized its labels before GDI could measure them, and
// at the design's DPI.
void RefitAutoSizedLabels(TControl& control) {
  if (auto* label = dynamic_cast<TLabel*>(&control); label && label->AutoSize()) label->SetAutoSize(true);
  for (TControl* child : control.Controls()) RefitAutoSizedLabels(*child);
}

}  // namespace

ContainerWindow::ContainerWindow(TControl& control) : ControlWindow(control) {}

ContainerWindow::~ContainerWindow() = default;

void ContainerWindow::AddBevel(TBevel& bevel) { bevels_.push_back(std::make_unique<BevelPeer>(bevel, *this)); }

LRESULT ContainerWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      const HDC dc = reinterpret_cast<HDC>(wParam);
      RECT client;
      GetClientRect(window, &client);
      FillRect(dc, &client, BrushFor(Background()));
      for (const auto& bevel : bevels_) bevel->Paint(dc);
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
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

const char* PanelWindow::ClassName() const { return EnsureWindowClass("QuillmendPanel", nullptr, nullptr); }

LRESULT PanelWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A panel has no border: nothing to draw there, and the default handling
  // would get a device context of the panel's own just for that.
  if (message == WM_NCPAINT) return 0;
  return ContainerWindow::HandleMessage(window, message, wParam, lParam);
}

FormWindow::FormWindow(TForm& form) : ContainerWindow(form), form_(form), nextUnlistedId_(kFirstUnlistedControlId) {}

FormWindow::~FormWindow() {
  controls_.clear();
  if (HWND window = Handle(); window && IsWindow(window)) {
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
  }
}

const char* FormWindow::ClassName() const { return EnsureWindowClass("QuillmendForm", nullptr, MainIcon(SM_CXICON)); }

HWND FormWindow::MakeWindow(HWND, int) {
  const int clientWidth = form_.ClientWidth() > 0 ? form_.ClientWidth() : form_.Bounds().Width;
  const int clientHeight = form_.ClientHeight() > 0 ? form_.ClientHeight() : form_.Bounds().Height;
  RECT frame{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&frame, Style(), FALSE, ExStyle());
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  HWND window = CreateWindowExA(ExStyle(), ClassName(), form_.Caption().c_str(), Style(), left, top, width, height,
                                nullptr, nullptr, GetModuleHandleA(nullptr), CreateParam());
  if (!window) return nullptr;
  // The small one first: a big icon set alone makes the system scale a small one from it.
  SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(MainIcon(SM_CXSMICON)));
  SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(MainIcon(SM_CXICON)));
  return window;
}

void FormWindow::Build() {
  InitializeOnce();
  form_.ScaleTo(PixelsPerInch());
  RefitAutoSizedLabels(form_);
  Create(nullptr, 0);
  BuildChildren(form_, Handle(), this);
}

void FormWindow::BuildChildren(TControl& parent, HWND parentHandle, ContainerWindow* container) {
  for (TControl* child : InTabOrder(parent.Controls())) {
    const int id = child->Id() ? child->Id() : nextUnlistedId_++;
    if (auto* bevel = dynamic_cast<TBevel*>(child)) {
      // Drawn by the panel or form it lies on.
      if (container) container->AddBevel(*bevel);
      continue;
    }
    std::unique_ptr<ControlWindow> window = MakeControlWindow(*child);
    if (!window) continue;
    window->Create(parentHandle, id);
    if (auto* button = dynamic_cast<ButtonWindow*>(window.get())) buttons_.push_back(button);
    const HWND handle = window->Handle();
    auto* childContainer = dynamic_cast<ContainerWindow*>(window.get());
    controls_.push_back(std::move(window));
    BuildChildren(*child, handle, childContainer);
  }
}

void FormWindow::Show() {
  ShowWindow(Handle(), SW_SHOWNORMAL);
  UpdateWindow(Handle());
  SetForegroundWindow(Handle());
  RestoreFocus();
  FollowFocus();
}

HWND FormWindow::FirstTabStop() const { return GetNextDlgTabItem(Handle(), nullptr, FALSE); }

void FormWindow::RememberFocus() {
  const HWND focused = GetFocus();
  if (focused && IsChild(Handle(), focused)) focus_ = focused;
}

void FormWindow::RestoreFocus() {
  if (!focus_ || !IsChild(Handle(), focus_) || !IsWindowEnabled(focus_) || !IsWindowVisible(focus_)) {
    focus_ = FirstTabStop();
  }
  if (focus_) SetFocus(focus_);
}

void FormWindow::Changed(TControl& control, Change what) {
  switch (what) {
    case Change::kCloseRequest:
      // The same way as the close button and Alt+F4; the main form's window
      // going ends the message loop.
      if (Handle()) PostMessageA(Handle(), WM_CLOSE, 0, 0);
      break;
    case Change::kCaption:
    case Change::kEnabled: ControlWindow::Changed(control, what); break;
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

ButtonWindow* FormWindow::ActiveButton() const {
  const HWND focused = GetFocus();
  for (ButtonWindow* button : buttons_) {
    if (button->Handle() == focused) return button;
  }
  return FindButton(&TButton::Default);
}

void FormWindow::FollowFocus() {
  // A focused control that is disabled leaves the focus with nobody, and the
  // keyboard would reach nothing until the window is activated again.
  if (!GetFocus() && GetActiveWindow() == Handle() && !IsIconic(Handle())) RestoreFocus();
  RememberFocus();
  const ButtonWindow* active = ActiveButton();
  for (ButtonWindow* button : buttons_) button->ShowAsDefault(button == active);
}

void FormWindow::OnDialogCommand(int id) {
  ButtonWindow* target = nullptr;
  if (id == IDOK) {
    target = ActiveButton();
  } else if (id == IDCANCEL) {
    target = FindButton(&TButton::Cancel);
  } else {
    for (ButtonWindow* button : buttons_) {
      if (GetDlgCtrlID(button->Handle()) == id) target = button;
    }
  }
  if (target) target->ClickIfUsable();
}

// As a dialog's own procedure does: lParam set, wParam is the window to focus;
// else the next (wParam 0) or previous tab stop.
void FormWindow::MoveFocus(HWND window, WPARAM wParam, LPARAM lParam) {
  const HWND target =
      lParam ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(window, GetFocus(), wParam ? TRUE : FALSE);
  if (target && IsChild(window, target)) SetFocus(target);
  FollowFocus();
}

LRESULT FormWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_DESTROY:
      // Children are destroyed after this; their peers forget them first.
      for (const auto& control : controls_) control->ReleaseWindow();
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY: ReleaseWindow(); break;
    case WM_ACTIVATE:
      // A minimised window's controls cannot take the focus; restoring it
      // gives the focus to the window, and that passes it on.
      if (LOWORD(wParam) == WA_INACTIVE) {
        RememberFocus();
      } else if (!HIWORD(wParam)) {
        RestoreFocus();
      }
      return 0;
    case WM_SETFOCUS: RestoreFocus(); return 0;
    case DM_GETDEFID:
      if (ButtonWindow* button = ActiveButton()) return MAKELRESULT(GetDlgCtrlID(button->Handle()), DC_HASDEFID);
      return 0;
    case WM_NEXTDLGCTL: MoveFocus(window, wParam, lParam); return 0;
    case WM_COMMAND: {
      // The form's own children are panels; a command naming none of them
      // comes from the dialog manager.
      const HWND from = reinterpret_cast<HWND>(lParam);
      if (from && GetParent(from) == window) break;
      OnDialogCommand(LOWORD(wParam));
      return 0;
    }
    default: break;
  }
  return ContainerWindow::HandleMessage(window, message, wParam, lParam);
}

}  // namespace quillmend::widgets::win32
