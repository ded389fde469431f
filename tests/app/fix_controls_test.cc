// ShowStatus over every status code: the text and colour each shows, and that
// hiding keeps the colour while a new code always brings its own.

#include <gtest/gtest.h>

#include <string>

#include "app/fix_controls.h"
#include "widgets/controls.h"

namespace quillmend {
namespace {

using widgets::TColor;

// Not one of the status colours, so that a colour left alone is seen as such.
constexpr TColor kUntouchedColor = 0x00123456;

struct Shown {
  const char* text;
  TColor color;
};

// Written out from the design of the status display, not taken from the code.
Shown ExpectedFor(unsigned code) {
  switch (code) {
    case 1: return {"Nothing to do", 0xFF0000};
    case 3: return {"Patch applied", 0x008000};
    case 4: return {"Already applied", 0xFF0000};
    case 5: return {"Patch removed", 0x008000};
    case 6: return {"Uninstall failed", 0x0000FF};
    default: return {"Patch failed", 0x0000FF};  // 2 and 7 to 255
  }
}

class StatusDisplayTest : public ::testing::Test {
 protected:
  StatusDisplayTest() {
    widgets::TFont font;
    font.Bold = true;
    font.Color = kUntouchedColor;
    label_.SetFont(font);
    label_.SetCaption("design caption");
    label_.SetVisible(false);
  }

  widgets::TForm form_{"form"};
  widgets::TLabel label_{&form_, "lblStatus"};
};

TEST_F(StatusDisplayTest, EveryNonZeroCodeShowsItsTextInItsColour) {
  const widgets::TFont designed = label_.Font();
  for (unsigned code = 1; code <= 255; ++code) {
    SCOPED_TRACE("code " + std::to_string(code));
    ShowStatus(label_, psHidden);
    label_.SetFontColor(kUntouchedColor);

    ShowStatus(label_, static_cast<TPatchStatus>(code));

    const Shown expected = ExpectedFor(code);
    EXPECT_EQ(label_.Caption(), expected.text);
    EXPECT_EQ(label_.Font().Color, expected.color);
    EXPECT_TRUE(label_.Visible());
    widgets::TFont onlyColourChanged = designed;
    onlyColourChanged.Color = expected.color;
    EXPECT_EQ(label_.Font(), onlyColourChanged) << "face, size or bold changed";
  }
}

TEST_F(StatusDisplayTest, HiddenEmptiesAndHidesTheLabelAndKeepsItsColour) {
  for (unsigned code = 0; code <= 255; ++code) {
    SCOPED_TRACE("after code " + std::to_string(code));
    ShowStatus(label_, static_cast<TPatchStatus>(code));
    const TColor before = label_.Font().Color;

    ShowStatus(label_, psHidden);

    EXPECT_EQ(label_.Caption(), "");
    EXPECT_FALSE(label_.Visible());
    EXPECT_EQ(label_.Font().Color, before);
  }
}

TEST_F(StatusDisplayTest, HiddenOnADesignedLabelLeavesTheDesignColour) {
  ShowStatus(label_, psHidden);

  EXPECT_EQ(label_.Caption(), "");
  EXPECT_FALSE(label_.Visible());
  EXPECT_EQ(label_.Font().Color, kUntouchedColor);
}

TEST_F(StatusDisplayTest, ANewCodeAfterHidingSetsItsOwnColour) {
  struct Case {
    const char* name;
    TPatchStatus before;
    TPatchStatus after;
  } const cases[] = {
      {"red failure, then blue", psFailed, psNothingToDo},
      {"red failure, then green", psUninstallFailed, psApplied},
      {"blue, then red", psAlreadyApplied, TPatchStatus{200}},
      {"green, then blue", psRemoved, psAlreadyApplied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowStatus(label_, c.before);
    ShowStatus(label_, psHidden);

    ShowStatus(label_, c.after);

    EXPECT_EQ(label_.Caption(), ExpectedFor(c.after).text);
    EXPECT_EQ(label_.Font().Color, ExpectedFor(c.after).color);
    EXPECT_TRUE(label_.Visible());
  }
}

}  // namespace
}  // namespace quillmend
