#include "app/main_frm.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "app/main_frm_layout.h"
#include "fixes/commands.h"
#include "platform/exception.h"
#include "widgets/application.h"

namespace quillmend {
namespace {

using layout::ComponentLayout;
using layout::Kind;

// The box is named by its caption, as the user sees it.
const char kUntickAdvice[] =
    "Untick \"%s\" to let the System.pas workaround run on its own: while this patch fails, the command stops "
    "before it.";

// A row that names no control of the form, or one of another kind or parent,
// is a fault of the table; it must not pass unnoticed as a control left undesigned.
[[noreturn]] void LayoutMismatch(const ComponentLayout& row, const char* what) {
  throw std::logic_error(std::string("layout row ") + row.name + ": " + what);
}

template <class ControlClass>
ControlClass& As(widgets::TControl& control, const ComponentLayout& row) {
  auto* typed = dynamic_cast<ControlClass*>(&control);
  if (!typed) LayoutMismatch(row, "control of another kind");
  return *typed;
}

void ApplyLabel(widgets::TLabel& label, const ComponentLayout& row) {
  label.SetAlignment(row.rightJustified ? widgets::TAlignment::taRightJustify : widgets::TAlignment::taLeftJustify);
  label.SetWordWrap(row.wordWrap);
  // An auto-sized label starts empty at its anchor edge and grows from it.
  label.SetBounds(row.left, row.top, row.autoSize ? 0 : row.width, row.autoSize ? 0 : row.height);
  label.SetCaption(row.caption);
  label.SetAutoSize(row.autoSize);
}

void ApplyRow(TFormMain& form, const ComponentLayout& row) {
  widgets::TControl* control = layout::FindComponent(form, row.name);
  if (!control) LayoutMismatch(row, "no such control");
  const widgets::TControl* parent = control->Parent();
  const bool parentMatches = *row.parent == '\0' ? parent == &form : parent && parent->Name() == row.parent;
  if (!parentMatches) LayoutMismatch(row, "control of another parent");

  widgets::TFont font = layout::WindowFont();
  font.Bold = row.bold;
  font.Color = row.fontColor;
  control->SetFont(font);
  control->SetId(row.id);
  if (row.tabOrder != layout::kNoTabStop) control->SetTabOrder(row.tabOrder);

  switch (row.kind) {
    case Kind::kLabel: ApplyLabel(As<widgets::TLabel>(*control, row), row); break;
    case Kind::kPanel: {
      auto& panel = As<widgets::TPanel>(*control, row);
      panel.SetBounds(row.left, row.top, row.width, row.height);
      panel.SetCaption(row.caption);
      panel.SetColor(row.color);
      break;
    }
    case Kind::kBevel: {
      auto& bevel = As<widgets::TBevel>(*control, row);
      bevel.SetBounds(row.left, row.top, row.width, row.height);
      bevel.SetShape(row.shape);
      break;
    }
    case Kind::kCheckBox: {
      auto& box = As<widgets::TCheckBox>(*control, row);
      box.SetBounds(row.left, row.top, row.width, row.height);
      box.SetCaption(row.caption);
      box.SetChecked(row.checked);
      break;
    }
    case Kind::kButton: {
      auto& button = As<widgets::TButton>(*control, row);
      button.SetBounds(row.left, row.top, row.width, row.height);
      button.SetCaption(row.caption);
      button.SetDefault(row.isDefault);
      button.SetCancel(row.isCancel);
      break;
    }
  }
  control->SetVisible(row.visible);
}

// After the layout, so that setting the designed check states runs no handler.
void BindClick(TFormMain& form, const ComponentLayout& row) {
  if (!row.onClick) return;
  widgets::TControl* control = layout::FindComponent(form, row.name);
  const layout::ClickHandler handler = row.onClick;
  widgets::TNotifyEvent event = [&form, handler](widgets::TControl* sender) { (form.*handler)(sender); };
  if (auto* box = dynamic_cast<widgets::TCheckBox*>(control)) {
    box->OnClick = std::move(event);
  } else if (auto* button = dynamic_cast<widgets::TButton*>(control)) {
    button->OnClick = std::move(event);
  } else {
    LayoutMismatch(row, "a click handler on a control without clicks");
  }
}

// A click waits about as long as another command lasts, no longer: the window
// is not repainted meanwhile. Then the error box, and nothing has changed.
constexpr std::uint32_t kClickWaitsForLock = 2000;
const char kAnotherCommandRunningBox[] = "Another Quillmend command is running. Try again once it has ended.";

std::unique_ptr<CommandLock::Hold> TakeCommandLock(CommandLock& lock) {
  std::unique_ptr<CommandLock::Hold> hold = lock.Take(kClickWaitsForLock);
  if (!hold) throw Exception(kAnotherCommandRunningBox);
  return hold;
}

}  // namespace

TFormMain::TFormMain(FileSystem& fileSystem, SystemInfo& systemInfo, CommandLock& commandLock)
    : widgets::TForm(layout::kMainWindow.name),
      fileSystem_(fileSystem),
      systemInfo_(systemInfo),
      commandLock_(commandLock) {
  SetCaption(layout::kMainWindow.caption);
  SetFont(layout::WindowFont());
  SetColor(layout::kMainWindow.color);
  SetClientSize(layout::kMainWindow.clientWidth, layout::kMainWindow.clientHeight);
  for (const ComponentLayout& row : layout::kMainComponents) ApplyRow(*this, row);
  for (const ComponentLayout& row : layout::kMainComponents) BindClick(*this, row);
  OnCreate = [this](widgets::TControl* sender) { FormCreate(sender); };
  // Unticking the first box helps only where the workaround's is ticked and
  // enabled: otherwise nothing would run at all.
  defaultHandlerFix_.SetLaterFixAloneAdvice([this] {
    if (!chkSystemPasPatch.Checked() || !chkSystemPasPatch.Enabled()) return std::string();
    return Format(kUntickAdvice, {chkDefaultHandlerPatch.Caption()});
  });
}

void TFormMain::btnQuitClick(widgets::TControl*) { Close(); }

namespace {

// A command that succeeded but kept a file says so in a warning, not as a failure.
void WarnOfKept(const KeptFiles& kept) {
  if (!kept.empty()) widgets::MessageDlg(DescribeKept(kept), widgets::TMsgDlgType::mtWarning);
}

}  // namespace

void TFormMain::btnPatchClick(widgets::TControl*) {
  // The lock goes before the warning: a box left open holds up no other command.
  KeptFiles kept;
  {
    const auto hold = TakeCommandLock(commandLock_);
    kept = RunPatchCommand(InstallDirs, {defaultHandlerFix_, systemPasFix_}, fileSystem_);
  }
  WarnOfKept(kept);
}

void TFormMain::btnUninstallClick(widgets::TControl*) {
  KeptFiles kept;
  {
    const auto hold = TakeCommandLock(commandLock_);
    kept = RunUninstallCommand(InstallDirs, {defaultHandlerFix_, systemPasFix_}, fileSystem_);
  }
  WarnOfKept(kept);
}

void TFormMain::chkDefaultHandlerPatchClick(widgets::TControl*) {
  lblDefaultHandlerPatchDescr.SetEnabled(chkDefaultHandlerPatch.Checked());
}

void TFormMain::chkSystemPasPatchClick(widgets::TControl*) {
  lblSystemPasPatchDescr.SetEnabled(chkSystemPasPatch.Checked());
}

void TFormMain::UpdateActions() {
  widgets::TForm::UpdateActions();
  // The second box is read only when the first is unticked.
  btnPatch.SetEnabled(chkDefaultHandlerPatch.Checked() || chkSystemPasPatch.Checked());
  btnUninstall.SetEnabled(btnPatch.Enabled());
}

}  // namespace quillmend
