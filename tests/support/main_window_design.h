#pragma once
// The main window as its design gives it, typed here a second time on
// purpose: the tests compare the window the program makes with these rows, so
// a mistyped value in the program's own layout table fails a test instead of
// being read back as the expectation. Sizes at 96 DPI, relative to the parent.

#include <array>

#include "widgets/controls.h"

namespace quillmend::testing::design {

enum class Kind { kPanel, kBevel, kLabel, kCheckBox, kButton };

// A label that sizes itself to its text.
constexpr int kAuto = -1;
// No tab stop, or a caption the design leaves open.
constexpr int kNone = -1;

struct Row {
  const char* name;
  Kind kind;
  const char* parent;  // "" for the window
  // A right-justified label gives its right edge in `left`.
  int left, top, width, height;
  const char* caption;  // nullptr: left open (Label1) or never shown (the status labels)
  bool bold;
  widgets::TColor fontColor;
  bool visible;
  int tabOrder;
  bool checked;
  bool rightJustified;
  bool wordWrap;  // a fixed-size label whose words wrap
  bool isDefault, isCancel;
  widgets::TColor background;  // a panel's
  widgets::TBevelShape shape;  // a bevel's line
};

struct Window {
  const char* caption;
  int clientWidth, clientHeight;
  widgets::TColor color;
  const char* fontName;
  int fontSize;
  widgets::TColor fontColor;
};

constexpr Window kWindow = {"Quillmend", 403, 247, widgets::clBtnFace, "Tahoma", 8, widgets::clWindowText};

constexpr const char* kD1 =
    "The fix for QC 42752  broke the default context menus for TEdit, TMemo, TComboBox, ... The Patch changes the "
    "Controls.dcu and the vcl100.bpl";
constexpr const char* kD2 =
    "For all localizations except English, the System.pas source code is missing. This causes the IDE to jump into "
    "the CPU View everytime the Debugger wants to show System.pas code. The patch replaces the Debug\\System.dcu by "
    "the release System.dcu";

constexpr widgets::TColor kText = widgets::clWindowText;
constexpr widgets::TColor kGreen = widgets::clGreen;
constexpr widgets::TColor kFace = widgets::clBtnFace;
constexpr widgets::TColor kWhite = widgets::clWindow;
constexpr widgets::TBevelShape kBottom = widgets::TBevelShape::bsBottomLine;
constexpr widgets::TBevelShape kTop = widgets::TBevelShape::bsTopLine;

// clang-format off
constexpr std::array<Row, 17> kRows = {{
  // name                           kind              parent       left top  width height caption                                   bold   font    visible tab    checked right  wrap   default cancel panel  bevel
  {"pnlHeader",                     Kind::kPanel,     "",          0,   0,   403,  49,    "",                                       false, kText,  true,   0,     false,  false, false, false, false, kWhite, kBottom},
  {"bvlHeader",                     Kind::kBevel,     "pnlHeader", 0,   47,  403,  2,     "",                                       false, kText,  true,   kNone, false,  false, false, false, false, kFace, kBottom},
  {"lblHeaderCaption",              Kind::kLabel,     "pnlHeader", 16,  8,   kAuto,kAuto, "Quillmend",                              true,  kText,  true,   kNone, false,  false, false, false, false, kFace, kBottom},
  {"lblHeaderText",                 Kind::kLabel,     "pnlHeader", 16,  27,  kAuto,kAuto, "Fix RAD Studio 2007 bugs by pressing the Patch button.", false, kText, true, kNone, false, false, false, false, false, kFace, kBottom},
  {"pnlClient",                     Kind::kPanel,     "",          0,   49,  403,  163,   "",                                       false, kText,  true,   1,     false,  false, false, false, false, kFace, kBottom},
  {"chkDefaultHandlerPatch",        Kind::kCheckBox,  "pnlClient", 16,  6,   260,  17,    "TWinControl.DefaultHandler patch",       true,  kText,  true,   0,     true,   false, false, false, false, kFace, kBottom},
  {"lblDefaultHandlerPatchStatus",  Kind::kLabel,     "pnlClient", 397, 7,   kAuto,kAuto, nullptr,                                  true,  kGreen, false,  kNone, false,  true,  false, false, false, kFace, kBottom},
  {"lblDefaultHandlerPatchDescr",   Kind::kLabel,     "pnlClient", 32,  26,  351,  43,    kD1,                                      false, kText,  true,   kNone, false,  false, true,  false, false, kFace, kBottom},
  {"chkSystemPasPatch",             Kind::kCheckBox,  "pnlClient", 16,  78,  260,  17,    "Missing System.pas debug workaround",    true,  kText,  true,   1,     true,   false, false, false, false, kFace, kBottom},
  {"lblSystemPasPatchStatus",       Kind::kLabel,     "pnlClient", 397, 79,  kAuto,kAuto, nullptr,                                  true,  kGreen, false,  kNone, false,  true,  false, false, false, kFace, kBottom},
  {"lblSystemPasPatchDescr",        Kind::kLabel,     "pnlClient", 32,  98,  351,  58,    kD2,                                      false, kText,  true,   kNone, false,  false, true,  false, false, kFace, kBottom},
  {"pnlBottom",                     Kind::kPanel,     "",          0,   212, 403,  35,    "",                                       false, kText,  true,   2,     false,  false, false, false, false, kFace, kBottom},
  {"bvlBottom",                     Kind::kBevel,     "pnlBottom", 0,   0,   403,  2,     "",                                       false, kText,  true,   kNone, false,  false, false, false, false, kFace, kTop},
  {"Label1",                        Kind::kLabel,     "pnlBottom", 4,   17,  kAuto,kAuto, nullptr,                                  false, kText,  true,   kNone, false,  false, false, false, false, kFace, kBottom},
  {"btnPatch",                      Kind::kButton,    "pnlBottom", 148, 6,   75,   25,    "&Patch",                                 false, kText,  true,   0,     false,  false, false, true,  false, kFace, kBottom},
  {"btnUninstall",                  Kind::kButton,    "pnlBottom", 229, 6,   75,   25,    "&Uninstall",                             false, kText,  true,   1,     false,  false, false, false, false, kFace, kBottom},
  {"btnQuit",                       Kind::kButton,    "pnlBottom", 320, 5,   77,   25,    "&Quit",                                  false, kText,  true,   2,     false,  false, false, false, true, kFace, kBottom},
}};
// clang-format on

}  // namespace quillmend::testing::design
