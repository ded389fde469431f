// TFormMain on the headless widget side: the window as designed, the idle-time
// enabling of Patch and Uninstall, the check boxes greying their descriptions,
// the status labels keeping their right edge, and Quit.

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "app/main_frm.h"
#include "app/main_frm_layout.h"
#include "fixes/install_dirs.h"
#include "fixes/patch_status.h"
#include "fixes/system_pas_workaround.h"
#include "tests/support/temp_dir.h"
#include "widgets/controls.h"

namespace quillmend {
namespace {

using widgets::TAlign;
using widgets::TColor;

enum class Kind { Panel, Bevel, Label, CheckBox, Button };

constexpr int kAutoSize = -1;          // a label that sizes itself to its text
constexpr int kNoTab = -1;             // no tab order in the design
constexpr const char* kAny = nullptr;  // a caption left to the implementer

struct DesignedComponent {
  const char* name;
  Kind kind;
  const char* parent;  // "" for the window
  // For a right-justified auto-sized label, `left` is its right edge.
  int left, top, width, height;
  const char* caption;
  bool bold;
  TColor fontColor;
  bool visible;
  int tabOrder;
  TAlign align;
  bool isDefault, isCancel;
};

constexpr TColor kWindowText = widgets::clWindowText;
constexpr TColor kGreen = 0x008000;

const char* const kD1 =
    "The fix for QC 42752  broke the default context menus for TEdit, TMemo, TComboBox, ... The Patch changes the "
    "Controls.dcu and the vcl100.bpl";
const char* const kD2 =
    "For all localizations except English, the System.pas source code is missing. This causes the IDE to jump into "
    "the CPU View everytime the Debugger wants to show System.pas code. The patch replaces the Debug\\System.dcu by "
    "the release System.dcu";

// The window's design, written out here so that a slip in the layout table shows.
const DesignedComponent kDesign[] = {
    {"pnlHeader", Kind::Panel, "", 0, 0, 403, 49, "", false, kWindowText, true, 0, TAlign::alTop, false, false},
    {"bvlHeader", Kind::Bevel, "pnlHeader", 0, 47, 403, 2, "", false, kWindowText, true, kNoTab, TAlign::alBottom,
     false, false},
    {"lblHeaderCaption", Kind::Label, "pnlHeader", 16, 8, kAutoSize, kAutoSize, "Quillmend", true, kWindowText, true,
     kNoTab, TAlign::alNone, false, false},
    {"lblHeaderText", Kind::Label, "pnlHeader", 16, 27, kAutoSize, kAutoSize,
     "Fix RAD Studio 2007 bugs by pressing the Patch button.", false, kWindowText, true, kNoTab, TAlign::alNone, false,
     false},
    {"pnlClient", Kind::Panel, "", 0, 49, 403, 163, "", false, kWindowText, true, 1, TAlign::alClient, false, false},
    {"chkDefaultHandlerPatch", Kind::CheckBox, "pnlClient", 16, 6, 260, 17, "TWinControl.DefaultHandler patch", true,
     kWindowText, true, 0, TAlign::alNone, false, false},
    {"lblDefaultHandlerPatchStatus", Kind::Label, "pnlClient", 397, 7, kAutoSize, kAutoSize, "", true, kGreen, false,
     kNoTab, TAlign::alNone, false, false},
    {"lblDefaultHandlerPatchDescr", Kind::Label, "pnlClient", 32, 26, 351, 43, kD1, false, kWindowText, true, kNoTab,
     TAlign::alNone, false, false},
    {"chkSystemPasPatch", Kind::CheckBox, "pnlClient", 16, 78, 260, 17, "Missing System.pas debug workaround", true,
     kWindowText, true, 1, TAlign::alNone, false, false},
    {"lblSystemPasPatchStatus", Kind::Label, "pnlClient", 397, 79, kAutoSize, kAutoSize, "", true, kGreen, false,
     kNoTab, TAlign::alNone, false, false},
    {"lblSystemPasPatchDescr", Kind::Label, "pnlClient", 32, 98, 351, 58, kD2, false, kWindowText, true, kNoTab,
     TAlign::alNone, false, false},
    {"pnlBottom", Kind::Panel, "", 0, 212, 403, 35, "", false, kWindowText, true, 2, TAlign::alBottom, false, false},
    {"bvlBottom", Kind::Bevel, "pnlBottom", 0, 0, 403, 2, "", false, kWindowText, true, kNoTab, TAlign::alTop, false,
     false},
    {"Label1", Kind::Label, "pnlBottom", 4, 17, kAutoSize, kAutoSize, kAny, false, kWindowText, true, kNoTab,
     TAlign::alNone, false, false},
    {"btnPatch", Kind::Button, "pnlBottom", 148, 6, 75, 25, "&Patch", false, kWindowText, true, 0, TAlign::alNone, true,
     false},
    {"btnUninstall", Kind::Button, "pnlBottom", 229, 6, 75, 25, "&Uninstall", false, kWindowText, true, 1,
     TAlign::alNone, false, false},
    {"btnQuit", Kind::Button, "pnlBottom", 320, 5, 77, 25, "&Quit", false, kWindowText, true, 2, TAlign::alNone, false,
     true},
};

bool IsRightJustified(const DesignedComponent& d) { return d.kind == Kind::Label && d.left == 397; }

int CountDescendants(const widgets::TControl& control) {
  int count = 0;
  for (const widgets::TControl* child : control.Controls()) count += 1 + CountDescendants(*child);
  return count;
}

void ExpectKindSettings(const widgets::TControl& control, const DesignedComponent& d) {
  switch (d.kind) {
    case Kind::Panel: {
      const auto* panel = dynamic_cast<const widgets::TPanel*>(&control);
      ASSERT_NE(panel, nullptr) << "not a panel";
      const bool ownBackground = d.name == std::string("pnlHeader");
      EXPECT_EQ(panel->ParentBackground(), !ownBackground);
      if (ownBackground) {
        EXPECT_EQ(panel->Color(), widgets::clWindow);
      }
      break;
    }
    case Kind::Bevel: {
      const auto* bevel = dynamic_cast<const widgets::TBevel*>(&control);
      ASSERT_NE(bevel, nullptr) << "not a bevel";
      // The etched line lies along the edge the bevel is aligned to.
      EXPECT_EQ(bevel->Shape(),
                d.align == TAlign::alBottom ? widgets::TBevelShape::bsBottomLine : widgets::TBevelShape::bsTopLine);
      break;
    }
    case Kind::Label: {
      const auto* label = dynamic_cast<const widgets::TLabel*>(&control);
      ASSERT_NE(label, nullptr) << "not a label";
      const bool autoSize = d.width == kAutoSize;
      EXPECT_EQ(label->AutoSize(), autoSize);
      EXPECT_EQ(label->WordWrap(), !autoSize);
      EXPECT_EQ(label->Alignment(),
                IsRightJustified(d) ? widgets::TAlignment::taRightJustify : widgets::TAlignment::taLeftJustify);
      break;
    }
    case Kind::CheckBox: {
      const auto* box = dynamic_cast<const widgets::TCheckBox*>(&control);
      ASSERT_NE(box, nullptr) << "not a check box";
      EXPECT_TRUE(box->Checked());
      EXPECT_TRUE(box->OnClick) << "no click handler";
      break;
    }
    case Kind::Button: {
      const auto* button = dynamic_cast<const widgets::TButton*>(&control);
      ASSERT_NE(button, nullptr) << "not a button";
      EXPECT_EQ(button->Default(), d.isDefault);
      EXPECT_EQ(button->Cancel(), d.isCancel);
      EXPECT_TRUE(button->OnClick) << "no click handler";
      break;
    }
  }
}

void ExpectBounds(const widgets::TControl& control, const DesignedComponent& d) {
  const widgets::TBounds& b = control.Bounds();
  EXPECT_EQ(b.Top, d.top);
  if (d.width != kAutoSize) {
    EXPECT_EQ(b, (widgets::TBounds{d.left, d.top, d.width, d.height}));
    return;
  }
  const auto fits = widgets::CurrentTextMeasurer().Measure(control.Font(), control.Caption());
  EXPECT_EQ(b.Width, fits.Width) << "not sized to its text";
  EXPECT_EQ(b.Height, fits.Height) << "not sized to its text";
  if (IsRightJustified(d)) {
    EXPECT_EQ(b.Right(), d.left);
  } else {
    EXPECT_EQ(b.Left, d.left);
  }
}

TEST(MainFormLayoutTest, TheWindowIsAsDesigned) {
  TFormMain form;

  EXPECT_EQ(form.Caption(), "Quillmend");
  EXPECT_EQ(form.ClientWidth(), 403);
  EXPECT_EQ(form.ClientHeight(), 247);
  EXPECT_EQ(form.Color(), widgets::clBtnFace);
  const widgets::TFont font = form.Font();
  EXPECT_EQ(font.Name, "Tahoma");
  EXPECT_EQ(font.Size, 8);
  EXPECT_FALSE(font.Bold);
  EXPECT_EQ(font.Color, widgets::clWindowText);
  EXPECT_FALSE(layout::kMainWindow.sizeable);
  EXPECT_TRUE(layout::kMainWindow.minimizeBox);
  EXPECT_FALSE(layout::kMainWindow.maximizeBox);
  EXPECT_TRUE(layout::kMainWindow.centred);
  EXPECT_EQ(CountDescendants(form), static_cast<int>(std::size(kDesign))) << "a component beyond the design";
}

TEST(MainFormLayoutTest, EveryComponentIsAsDesigned) {
  TFormMain form;
  for (const DesignedComponent& d : kDesign) {
    SCOPED_TRACE(d.name);
    const widgets::TControl* control = layout::FindComponent(form, d.name);
    ASSERT_NE(control, nullptr) << "missing";
    ASSERT_NE(control->Parent(), nullptr);
    EXPECT_EQ(control->Parent() == &form ? std::string() : control->Parent()->Name(), d.parent);
    if (d.caption != kAny) {
      EXPECT_EQ(control->Caption(), d.caption);
    } else {
      EXPECT_FALSE(control->Caption().empty());
    }
    EXPECT_EQ(control->Font().Name, "Tahoma");
    EXPECT_EQ(control->Font().Size, 8);
    EXPECT_EQ(control->Font().Bold, d.bold);
    EXPECT_EQ(control->Font().Color, d.fontColor);
    EXPECT_EQ(control->Visible(), d.visible);
    EXPECT_TRUE(control->Enabled());
    EXPECT_EQ(control->Align(), d.align);
    if (d.tabOrder != kNoTab) {
      EXPECT_EQ(control->TabOrder(), d.tabOrder);
    }
    ExpectBounds(*control, d);
    ExpectKindSettings(*control, d);
  }
}

TEST(MainFormTest, AsCreatedBothFixesAreOfferedAndNothingIsShown) {
  TFormMain form;

  for (const widgets::TCheckBox* box : {&form.chkDefaultHandlerPatch, &form.chkSystemPasPatch}) {
    SCOPED_TRACE(box->Name());
    EXPECT_TRUE(box->Checked());
    EXPECT_TRUE(box->Enabled());
  }
  EXPECT_TRUE(form.lblDefaultHandlerPatchDescr.Enabled());
  EXPECT_TRUE(form.lblSystemPasPatchDescr.Enabled());
  EXPECT_FALSE(form.lblDefaultHandlerPatchStatus.Visible());
  EXPECT_FALSE(form.lblSystemPasPatchStatus.Visible());
  for (const widgets::TButton* button : {&form.btnPatch, &form.btnUninstall, &form.btnQuit}) {
    SCOPED_TRACE(button->Name());
    EXPECT_TRUE(button->Enabled());
  }
}

TEST(MainFormTest, UpdateActionsEnablesTheCommandsExactlyWhileAFixIsTicked) {
  struct Case {
    const char* name;
    bool defaultHandlerTicked;
    bool systemPasTicked;
    bool probeFindsSystemPas;  // the start-up probe unticks and disables the second box
    bool commandsEnabled;
  } const cases[] = {
      {"both ticked", true, true, false, true},
      {"only the first ticked", true, false, false, true},
      {"only the second ticked", false, true, false, true},
      {"neither ticked", false, false, false, false},
      {"second disabled by the probe, first ticked", true, true, true, true},
      {"second disabled by the probe, first unticked", false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir root;
    if (c.probeFindsSystemPas) {
      testing::WriteFileBytes(root.Join("\\source\\Win32\\rtl\\sys\\System.pas"), "unit System;");
    }
    TFormMain form;
    ProbeSystemPasWorkaround(TInstallDirs{root.Path(), root.Path()}, form.chkSystemPasPatch,
                             form.lblSystemPasPatchStatus);
    ASSERT_EQ(form.chkSystemPasPatch.Enabled(), !c.probeFindsSystemPas);
    form.chkDefaultHandlerPatch.SetChecked(c.defaultHandlerTicked);
    if (!c.probeFindsSystemPas) form.chkSystemPasPatch.SetChecked(c.systemPasTicked);
    // From the opposite state, and out of step with each other.
    form.btnPatch.SetEnabled(!c.commandsEnabled);
    form.btnUninstall.SetEnabled(c.commandsEnabled);

    form.UpdateActions();

    EXPECT_EQ(form.btnPatch.Enabled(), c.commandsEnabled);
    EXPECT_EQ(form.btnUninstall.Enabled(), c.commandsEnabled);
    EXPECT_TRUE(form.btnQuit.Enabled());
  }
}

TEST(MainFormTest, ACheckBoxGreysItsDescriptionAtOnceByClickOrByCode) {
  struct Case {
    const char* name;
    widgets::TCheckBox TFormMain::*box;
    widgets::TLabel TFormMain::*descr;
    widgets::TLabel TFormMain::*otherDescr;
    bool byCode;
  } const cases[] = {
      {"DefaultHandler by click", &TFormMain::chkDefaultHandlerPatch, &TFormMain::lblDefaultHandlerPatchDescr,
       &TFormMain::lblSystemPasPatchDescr, false},
      {"DefaultHandler by code", &TFormMain::chkDefaultHandlerPatch, &TFormMain::lblDefaultHandlerPatchDescr,
       &TFormMain::lblSystemPasPatchDescr, true},
      {"System.pas by click", &TFormMain::chkSystemPasPatch, &TFormMain::lblSystemPasPatchDescr,
       &TFormMain::lblDefaultHandlerPatchDescr, false},
      {"System.pas by code", &TFormMain::chkSystemPasPatch, &TFormMain::lblSystemPasPatchDescr,
       &TFormMain::lblDefaultHandlerPatchDescr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFormMain form;
    widgets::TCheckBox& box = form.*c.box;
    const auto change = [&](bool ticked) {
      if (c.byCode) {
        box.SetChecked(ticked);
      } else {
        box.Toggle();
      }
    };

    change(false);
    EXPECT_FALSE(box.Checked());
    EXPECT_FALSE((form.*c.descr).Enabled()) << "unticked, the description is not greyed";
    EXPECT_TRUE((form.*c.otherDescr).Enabled());

    change(true);
    EXPECT_TRUE(box.Checked());
    EXPECT_TRUE((form.*c.descr).Enabled()) << "ticked again, the description stays greyed";
  }
}

TEST(MainFormTest, AStatusLabelKeepsItsRightEdgeWhateverItShows) {
  struct Case {
    const char* name;
    widgets::TLabel TFormMain::*label;
    int top;
  } const cases[] = {
      {"DefaultHandler status", &TFormMain::lblDefaultHandlerPatchStatus, 7},
      {"System.pas status", &TFormMain::lblSystemPasPatchStatus, 79},
  };
  const TPatchStatus codes[] = {psUninstallFailed, psNothingToDo, psHidden, psAlreadyApplied, psUninstallFailed};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFormMain form;
    widgets::TLabel& label = form.*c.label;
    for (const TPatchStatus code : codes) {
      SCOPED_TRACE("code " + std::to_string(code));
      ShowStatus(label, code);
      const widgets::TBounds& b = label.Bounds();
      EXPECT_EQ(b.Right(), 397);
      EXPECT_EQ(b.Top, c.top);
      EXPECT_EQ(b.Width, widgets::CurrentTextMeasurer().Measure(label.Font(), label.Caption()).Width);
      if (code != psHidden) {
        EXPECT_GT(b.Width, 0);
      }
    }
  }
}

TEST(MainFormTest, QuitClosesTheWindow) {
  TFormMain form;
  ASSERT_FALSE(form.CloseRequested());

  form.btnQuit.Click();

  EXPECT_TRUE(form.CloseRequested());
}

}  // namespace
}  // namespace quillmend
