#pragma once
// Peers of the controls that are windows of the system's standard classes:
// labels are STATIC, check boxes and buttons BUTTON.

#include "widgets/win32/control_window.h"

namespace quillmend::widgets::win32 {

class LabelWindow : public ControlWindow {
 public:
  explicit LabelWindow(TLabel& label) : ControlWindow(label), label_(label) {}

 protected:
  const char* ClassName() const override { return "STATIC"; }
  DWORD Style() const override;

 private:
  TLabel& label_;
};

// The state lives in TCheckBox: a click asks it to toggle, which runs its
// OnClick once and then sets the box's mark through Changed.
class CheckBoxWindow : public ControlWindow {
 public:
  explicit CheckBoxWindow(TCheckBox& checkBox) : ControlWindow(checkBox), checkBox_(checkBox) {}
  void Changed(TControl& control, Change what) override;
  void Notified(WORD code) override;
  bool TakesFocus() const override { return true; }

 protected:
  const char* ClassName() const override { return "BUTTON"; }
  DWORD Style() const override { return BS_CHECKBOX; }
  void AfterCreate() override;

 private:
  // Mirrors the box's state into the window's mark.
  void ShowChecked();

  TCheckBox& checkBox_;
};

class ButtonWindow : public ControlWindow {
 public:
  explicit ButtonWindow(TButton& button) : ControlWindow(button), button_(button) {}
  void Notified(WORD code) override;
  bool TakesFocus() const override { return true; }
  TButton& Button() const { return button_; }
  // Clicks the button if a user could: visible and enabled.
  void ClickIfUsable();
  // Whether it shows the thick default-button border.
  void ShowAsDefault(bool isDefault);

 protected:
  const char* ClassName() const override { return "BUTTON"; }
  DWORD Style() const override { return button_.Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON; }

 private:
  TButton& button_;
};

}  // namespace quillmend::widgets::win32
