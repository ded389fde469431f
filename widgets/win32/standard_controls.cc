#include "widgets/win32/standard_controls.h"

namespace quillmend::widgets::win32 {

DWORD LabelWindow::Style() const {
  // STATIC wraps words in SS_LEFT and SS_RIGHT; a label that is not meant to
  // wrap sizes itself to one line, so the style can be the same.
  if (label_.Alignment() == TAlignment::taRightJustify) return SS_RIGHT;
  return label_.WordWrap() || !label_.AutoSize() ? SS_LEFT : SS_LEFTNOWORDWRAP;
}

void CheckBoxWindow::ShowChecked() {
  SendMessageA(Handle(), BM_SETCHECK, checkBox_.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CheckBoxWindow::AfterCreate() { ShowChecked(); }

void CheckBoxWindow::Changed(TControl& control, Change what) {
  if (what == Change::kChecked) {
    ShowChecked();
    return;
  }
  ControlWindow::Changed(control, what);
}

void CheckBoxWindow::Notified(WORD code) {
  if (code == BN_CLICKED) checkBox_.Toggle();
}

void ButtonWindow::Notified(WORD code) {
  if (code == BN_CLICKED) button_.Click();
}

void ButtonWindow::ClickIfUsable() {
  if (button_.Visible() && button_.Enabled() && IsWindowEnabled(Handle())) button_.Click();
}

void ButtonWindow::ShowAsDefault(bool isDefault) {
  const bool shown = (GetWindowLongA(Handle(), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  if (isDefault == shown) return;
  SendMessageA(Handle(), BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

}  // namespace quillmend::widgets::win32
