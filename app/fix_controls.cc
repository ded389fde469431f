#include "app/fix_controls.h"

namespace quillmend {

void ShowStatus(widgets::TLabel& statusLabel, TPatchStatus status) {
  if (status == psHidden) {
    statusLabel.SetCaption("");
    statusLabel.SetVisible(false);
    return;
  }
  const StatusDisplay display = DisplayOf(status);
  statusLabel.SetCaption(display.text);
  statusLabel.SetFontColor(widgets::TColor{display.color});
  statusLabel.SetVisible(true);
}

void FixControls::ShowFinding(const std::string& text) {
  statusLabel_.SetCaption(text);
  statusLabel_.SetVisible(true);
}

void FixControls::Withdraw() {
  checkBox_.SetChecked(false);
  checkBox_.SetEnabled(false);
}

}  // namespace quillmend
