// TFormMain as made on the headless side against the design's rows, typed in
// tests/support/main_window_design.h rather than read back from the program's
// layout table: each component's parent, place, size, caption, font, tab
// order, and the settings of its kind.

#include <gtest/gtest.h>

#include <string>

#include "app/main_frm.h"
#include "tests/support/main_window_design.h"
#include "tests/support/system_never_asked.h"
#include "widgets/controls.h"

namespace quillmend {
namespace {

namespace design = testing::design;

widgets::TControl* Find(widgets::TControl& root, const std::string& name) {
  if (root.Name() == name) return &root;
  for (widgets::TControl* child : root.Controls())
    if (widgets::TControl* found = Find(*child, name)) return found;
  return nullptr;
}

int CountControls(const widgets::TControl& root) {
  int count = 0;
  for (const widgets::TControl* child : root.Controls()) count += 1 + CountControls(*child);
  return count;
}

TEST(MainWindowDesignTest, TheWindowAsDesigned) {
  TFormMain form(NativeFileSystem(), testing::SystemNeverAsked());
  EXPECT_EQ(form.Caption(), design::kWindow.caption);
  EXPECT_EQ(form.ClientWidth(), design::kWindow.clientWidth);
  EXPECT_EQ(form.ClientHeight(), design::kWindow.clientHeight);
  EXPECT_EQ(form.Color(), design::kWindow.color);
  EXPECT_EQ(form.Font().Name, design::kWindow.fontName);
  EXPECT_EQ(form.Font().Size, design::kWindow.fontSize);
  EXPECT_EQ(form.Font().Color, design::kWindow.fontColor);
  EXPECT_FALSE(form.Font().Bold);
}

TEST(MainWindowDesignTest, EveryComponentAsDesigned) {
  TFormMain form(NativeFileSystem(), testing::SystemNeverAsked());
  EXPECT_EQ(CountControls(form), static_cast<int>(design::kRows.size()));

  for (const design::Row& row : design::kRows) {
    SCOPED_TRACE(row.name);
    widgets::TControl* control = Find(form, row.name);
    ASSERT_NE(control, nullptr);
    ASSERT_NE(control->Parent(), nullptr);
    EXPECT_EQ(control->Parent() == &form ? "" : control->Parent()->Name(), row.parent);

    const widgets::ControlBounds& bounds = control->Bounds();
    const auto* label = dynamic_cast<const widgets::TLabel*>(control);
    if (row.width == design::kAuto) {
      ASSERT_NE(label, nullptr);
      EXPECT_TRUE(label->AutoSize());
      EXPECT_EQ(row.rightJustified ? bounds.Right() : bounds.Left, row.left);
    } else {
      EXPECT_EQ(bounds.Left, row.left);
      EXPECT_EQ(bounds.Width, row.width);
      EXPECT_EQ(bounds.Height, row.height);
    }
    EXPECT_EQ(bounds.Top, row.top);

    if (row.caption) {
      EXPECT_EQ(control->Caption(), row.caption);
    }
    EXPECT_EQ(control->Font().Name, design::kWindow.fontName);
    EXPECT_EQ(control->Font().Size, design::kWindow.fontSize);
    EXPECT_EQ(control->Font().Bold, row.bold);
    EXPECT_EQ(control->Font().Color, row.fontColor);
    EXPECT_EQ(control->Visible(), row.visible);
    EXPECT_TRUE(control->Enabled());
    if (row.tabOrder != design::kNone) {
      EXPECT_EQ(control->TabOrder(), row.tabOrder);
    }

    switch (row.kind) {
      case design::Kind::kLabel:
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Alignment(),
                  row.rightJustified ? widgets::TAlignment::taRightJustify : widgets::TAlignment::taLeftJustify);
        EXPECT_EQ(label->WordWrap(), row.wordWrap);
        EXPECT_EQ(label->AutoSize(), row.width == design::kAuto);
        break;
      case design::Kind::kCheckBox: {
        const auto* box = dynamic_cast<const widgets::TCheckBox*>(control);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Checked(), row.checked);
        break;
      }
      case design::Kind::kButton: {
        const auto* button = dynamic_cast<const widgets::TButton*>(control);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->Default(), row.isDefault);
        EXPECT_EQ(button->Cancel(), row.isCancel);
        break;
      }
      case design::Kind::kPanel: {
        const auto* panel = dynamic_cast<const widgets::TPanel*>(control);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->Color(), row.background);
        break;
      }
      case design::Kind::kBevel: {
        const auto* bevel = dynamic_cast<const widgets::TBevel*>(control);
        ASSERT_NE(bevel, nullptr);
        EXPECT_EQ(bevel->Shape(), row.shape);
        break;
      }
    }
  }
}

}  // namespace
}  // namespace quillmend
