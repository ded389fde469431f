#pragma once
// The peer of one control: owns nothing but the link between the control's
// state and its window, and mirrors every change of the state into the window.

#include "platform/win32/windows_api.h"
#include "widgets/controls.h"

namespace quillmend::widgets::win32 {

class ControlWindow : public ControlPeer {
 public:
  explicit ControlWindow(TControl& control) : control_(control) {}
  ~ControlWindow() override;
  ControlWindow(const ControlWindow&) = delete;
  ControlWindow& operator=(const ControlWindow&) = delete;

  // Makes the window, a child of parent, from the control's current state.
  void Create(HWND parent, int id);
  HWND Handle() const { return handle_; }
  // Called as the window is destroyed: unlinks it; later changes go nowhere.
  void ReleaseWindow();

  void Changed(TControl& control, Change what) override;

  // A notification (BN_CLICKED, ...) from this control's window.
  virtual void Notified(WORD /*code*/) {}
  // Answers WM_CTLCOLORSTATIC / WM_CTLCOLORBTN for this control, drawn on a
  // parent whose background is parentColor.
  virtual HBRUSH PrepareColors(HDC dc, TColor parentColor);
  // Whether the dialog manager moves the focus here with Tab.
  virtual bool TakesFocus() const { return false; }

  // The peer behind a window made by Create, or null.
  static ControlWindow* FromHandle(HWND window);

 protected:
  virtual const char* ClassName() const = 0;
  virtual DWORD Style() const = 0;
  virtual DWORD ExStyle() const { return 0; }
  // What WM_NCCREATE receives: the tool's own window classes take their object.
  virtual void* CreateParam() { return nullptr; }
  // Makes the window itself; the top-level form overrides it.
  virtual HWND MakeWindow(HWND parent, int id);
  virtual void AfterCreate() {}

 private:
  TControl& control_;
  HWND handle_ = nullptr;
};

}  // namespace quillmend::widgets::win32
