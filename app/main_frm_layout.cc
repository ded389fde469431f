#include "app/main_frm_layout.h"

#include "quillmend_version.h"

namespace quillmend::layout {
namespace {

using widgets::TBevelShape;

constexpr ComponentLayout Component(int id, const char* name, Kind kind, const char* parent, int left, int top,
                                    int width, int height) {
  ComponentLayout c{id, name, kind, parent, left, top, width, height};
  return c;
}
constexpr ComponentLayout Panel(int id, const char* name, int left, int top, int width, int height) {
  return Component(id, name, Kind::kPanel, "", left, top, width, height);
}
constexpr ComponentLayout Bevel(int id, const char* name, const char* parent, int left, int top, int width,
                                int height) {
  return Component(id, name, Kind::kBevel, parent, left, top, width, height);
}
constexpr ComponentLayout AutoLabel(int id, const char* name, const char* parent, int left, int top) {
  ComponentLayout c = Component(id, name, Kind::kLabel, parent, left, top, kAuto, kAuto);
  c.autoSize = true;
  return c;
}
constexpr ComponentLayout FixedLabel(int id, const char* name, const char* parent, int left, int top, int width,
                                     int height) {
  return Component(id, name, Kind::kLabel, parent, left, top, width, height).WordWrap();
}
constexpr ComponentLayout CheckBox(int id, const char* name, const char* parent, int left, int top, int width,
                                   int height) {
  return Component(id, name, Kind::kCheckBox, parent, left, top, width, height);
}
constexpr ComponentLayout Button(int id, const char* name, const char* parent, int left, int top, int width,
                                 int height) {
  return Component(id, name, Kind::kButton, parent, left, top, width, height);
}
// A fix's status: its right edge stays put whatever text it shows.
constexpr ComponentLayout StatusLabel(int id, const char* name, int rightEdge, int top) {
  return AutoLabel(id, name, "pnlClient", rightEdge, top).RightJustified().Bold().FontColor(widgets::clGreen).Hidden();
}

constexpr const char* kDefaultHandlerPatchDescr =
    "The fix for QC 42752  broke the default context menus for TEdit, TMemo, TComboBox, ... "
    "The Patch changes the Controls.dcu and the vcl100.bpl";
constexpr const char* kSystemPasPatchDescr =
    "For all localizations except English, the System.pas source code is missing. This causes the IDE to jump "
    "into the CPU View everytime the Debugger wants to show System.pas code. The patch replaces the "
    "Debug\\System.dcu by the release System.dcu";

}  // namespace

const WindowLayout kMainWindow = {
    "FormMain", "Quillmend", 403, 247, widgets::clBtnFace, "Tahoma", 8, widgets::clWindowText,
};

// The panels fill the window from top to bottom: header, client area, bottom row.
const std::array<ComponentLayout, 17> kMainComponents = {{
    // clang-format off
    Panel(100, "pnlHeader", 0, 0, 403, 49).Background(widgets::clWindow).Tab(0),
    Bevel(101, "bvlHeader", "pnlHeader", 0, 47, 403, 2).Shape(TBevelShape::bsBottomLine),
    AutoLabel(102, "lblHeaderCaption", "pnlHeader", 16, 8).Caption("Quillmend").Bold(),
    AutoLabel(103, "lblHeaderText", "pnlHeader", 16, 27).Caption("Fix RAD Studio 2007 bugs by pressing the Patch button."),

    Panel(104, "pnlClient", 0, 49, 403, 163).Tab(1),
    CheckBox(105, "chkDefaultHandlerPatch", "pnlClient", 16, 6, 260, 17)
        .Caption("TWinControl.DefaultHandler patch").Checked().Bold().Tab(0)
        .OnClick(&TFormMain::chkDefaultHandlerPatchClick),
    StatusLabel(106, "lblDefaultHandlerPatchStatus", 397, 7),
    FixedLabel(107, "lblDefaultHandlerPatchDescr", "pnlClient", 32, 26, 351, 43).Caption(kDefaultHandlerPatchDescr),
    CheckBox(108, "chkSystemPasPatch", "pnlClient", 16, 78, 260, 17)
        .Caption("Missing System.pas debug workaround").Checked().Bold().Tab(1)
        .OnClick(&TFormMain::chkSystemPasPatchClick),
    StatusLabel(109, "lblSystemPasPatchStatus", 397, 79),
    FixedLabel(110, "lblSystemPasPatchDescr", "pnlClient", 32, 98, 351, 58).Caption(kSystemPasPatchDescr),

    Panel(111, "pnlBottom", 0, 212, 403, 35).Tab(2),
    Bevel(112, "bvlBottom", "pnlBottom", 0, 0, 403, 2).Shape(TBevelShape::bsTopLine),
    AutoLabel(113, "Label1", "pnlBottom", 4, 17).Caption("Version " QUILLMEND_PRODUCT_VERSION_TEXT),
    Button(114, "btnPatch", "pnlBottom", 148, 6, 75, 25).Caption("&Patch").DefaultButton().Tab(0)
        .OnClick(&TFormMain::btnPatchClick),
    Button(115, "btnUninstall", "pnlBottom", 229, 6, 75, 25).Caption("&Uninstall").Tab(1)
        .OnClick(&TFormMain::btnUninstallClick),
    Button(116, "btnQuit", "pnlBottom", 320, 5, 77, 25).Caption("&Quit").CancelButton().Tab(2)
        .OnClick(&TFormMain::btnQuitClick),
    // clang-format on
}};

const ComponentLayout* FindRow(const std::string& name) {
  for (const ComponentLayout& row : kMainComponents)
    if (row.name == name) return &row;
  return nullptr;
}

widgets::TFont WindowFont() {
  widgets::TFont font;
  font.Name = kMainWindow.fontName;
  font.Size = kMainWindow.fontSize;
  font.Bold = false;
  font.Color = kMainWindow.fontColor;
  return font;
}

widgets::TControl* FindComponent(widgets::TControl& root, const std::string& name) {
  if (root.Name() == name) return &root;
  for (widgets::TControl* child : root.Controls())
    if (widgets::TControl* found = FindComponent(*child, name)) return found;
  return nullptr;
}

}  // namespace quillmend::layout
