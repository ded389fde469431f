#pragma once
// The window's side of a fix: its check box and its status label, through
// which the fixes report.

#include <functional>
#include <string>
#include <utility>

#include "fixes/fix_reporter.h"
#include "fixes/patch_status.h"
#include "widgets/controls.h"

namespace quillmend {

// Sets text, colour and visibility of the label; psHidden empties and hides it
// and keeps its colour.
void ShowStatus(widgets::TLabel& statusLabel, TPatchStatus status);

class FixControls : public FixReporter {
 public:
  FixControls(widgets::TCheckBox& checkBox, widgets::TLabel& statusLabel)
      : checkBox_(checkBox), statusLabel_(statusLabel) {}

  // Ticked.
  bool Selected() const override { return checkBox_.Checked(); }
  void ShowStatus(TPatchStatus status) override { quillmend::ShowStatus(statusLabel_, status); }
  // The text in the label's current colour, without a status.
  void ShowFinding(const std::string& text) override;
  // Unticked, which greys the description through the box's click handler,
  // then disabled.
  void Withdraw() override;
  // Disabled, which only Withdraw does.
  bool Withdrawn() const override { return !checkBox_.Enabled(); }
  std::string RunTheLaterFixAloneAdvice() const override { return advice_ ? advice_() : std::string(); }
  // Where the window has advice of that kind: asked when a failure needs it,
  // as the boxes stand then.
  void SetLaterFixAloneAdvice(std::function<std::string()> advice) { advice_ = std::move(advice); }

 private:
  std::function<std::string()> advice_;
  widgets::TCheckBox& checkBox_;
  widgets::TLabel& statusLabel_;
};

}  // namespace quillmend
