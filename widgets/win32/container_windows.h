#pragma once
// Peers that are windows of the tool's own classes and hold other controls:
// panels, and the form as the top-level window.

#include <memory>
#include <vector>

#include "widgets/win32/control_window.h"
#include "widgets/win32/window_class.h"

namespace quillmend::widgets::win32 {

class BevelPeer;
class ButtonWindow;

// Paints its background with the bevels on it, and answers its children's
// notifications and colour requests.
class ContainerWindow : public ControlWindow, public MessageTarget {
 public:
  explicit ContainerWindow(TControl& control);
  ~ContainerWindow() override;
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  // A bevel among this container's controls, drawn on its background from now on.
  void AddBevel(TBevel& bevel);

 protected:
  virtual TColor Background() const = 0;
  void* CreateParam() override { return static_cast<MessageTarget*>(this); }

 private:
  std::vector<std::unique_ptr<BevelPeer>> bevels_;
};

class PanelWindow : public ContainerWindow {
 public:
  explicit PanelWindow(TPanel& panel) : ContainerWindow(panel), panel_(panel) {}
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  TColor Background() const override { return panel_.Color(); }
  const char* ClassName() const override;
  DWORD Style() const override { return WS_CLIPCHILDREN | WS_CLIPSIBLINGS; }
  // The dialog manager's Tab and access keys reach into the panel.
  DWORD ExStyle() const override { return WS_EX_CONTROLPARENT; }

 private:
  TPanel& panel_;
};

// The form's window and the peers of all the controls on it.
class FormWindow : public ContainerWindow {
 public:
  explicit FormWindow(TForm& form);
  ~FormWindow() override;

  // Creates the hidden top-level window and, below it, a window for every control.
  void Build();
  void Show();
  // At an idle moment: gives the default-button border to the focused button,
  // or to the form's default button while no button has the focus, and
  // remembers the focused control for when the window gets the focus back;
  // while the window is active and no control has the focus (the focused one
  // was disabled), gives it back first.
  void FollowFocus();
  TForm& Form() const { return form_; }

  void Changed(TControl& control, Change what) override;
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  TColor Background() const override { return form_.Color(); }
  const char* ClassName() const override;
  DWORD Style() const override { return WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN; }
  DWORD ExStyle() const override { return WS_EX_APPWINDOW; }
  HWND MakeWindow(HWND parent, int id) override;

 private:
  // The windows of parent's controls; container is parent's window when it is one.
  void BuildChildren(TControl& parent, HWND parentHandle, ContainerWindow* container);
  // WM_COMMAND from the dialog manager: Enter, Escape, an access key.
  void OnDialogCommand(int id);
  void MoveFocus(HWND window, WPARAM wParam, LPARAM lParam);
  ButtonWindow* FindButton(bool (TButton::*role)() const) const;
  // The button Enter presses: the focused one, else the default one.
  ButtonWindow* ActiveButton() const;
  HWND FirstTabStop() const;
  void RememberFocus();
  // As a dialog does: the focus goes to the remembered control, or to the
  // first tab stop once that control can no longer take it.
  void RestoreFocus();

  TForm& form_;
  std::vector<std::unique_ptr<ControlWindow>> controls_;
  std::vector<ButtonWindow*> buttons_;
  HWND focus_ = nullptr;  // the control that had the focus last
  int nextUnlistedId_;
};

}  // namespace quillmend::widgets::win32
