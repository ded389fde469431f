#pragma once
// The main window as designed, at 96 DPI: its window settings and one
// constant row per component, in the order of the design (by parent, top to
// bottom). This is the one description of the window: the constructor of
// TFormMain applies the rows, and the tests compare the real window with them.
// Outside the process, the window is found as the top-level window of class
// "QuillmendForm" captioned "Quillmend" (message boxes are "#32770" and may
// carry the same caption), and each control as the child with its row's ID
// in the window of its parent's row.

#include <array>
#include <string>

#include "app/main_frm.h"
#include "widgets/controls.h"

namespace quillmend::layout {

enum class Kind { kPanel, kBevel, kLabel, kCheckBox, kButton };

// Width or height of a label that sizes itself to its text.
constexpr int kAuto = -1;
// Tab order of a control that takes no keyboard focus.
constexpr int kNoTabStop = -1;

using ClickHandler = void (TFormMain::*)(widgets::TControl* sender);

struct ComponentLayout {
  int id;  // of its window: fixed, for UI automation and the dialog manager
  const char* name;
  Kind kind;
  const char* parent;  // "" for the window itself
  // Relative to the parent. A right-justified auto-sized label gives its right
  // edge in `left`: it keeps that edge and grows to the left.
  int left, top, width, height;
  const char* caption = "";
  bool bold = false;
  widgets::TColor fontColor = widgets::clWindowText;
  bool visible = true;
  int tabOrder = kNoTabStop;
  bool autoSize = false;
  bool rightJustified = false;
  bool wordWrap = false;
  bool isDefault = false;  // the button Enter presses
  bool isCancel = false;   // the button Escape presses
  bool checked = false;
  widgets::TColor color = widgets::clBtnFace;  // a panel's background
  widgets::TBevelShape shape = widgets::TBevelShape::bsBottomLine;
  ClickHandler onClick = nullptr;

  // Modifiers, so that each row of the table reads like the design.
  // clang-format off
  constexpr ComponentLayout Caption(const char* text) const { auto c = *this; c.caption = text; return c; }
  constexpr ComponentLayout Bold() const { auto c = *this; c.bold = true; return c; }
  constexpr ComponentLayout FontColor(widgets::TColor value) const { auto c = *this; c.fontColor = value; return c; }
  constexpr ComponentLayout Hidden() const { auto c = *this; c.visible = false; return c; }
  constexpr ComponentLayout Tab(int order) const { auto c = *this; c.tabOrder = order; return c; }
  constexpr ComponentLayout RightJustified() const { auto c = *this; c.rightJustified = true; return c; }
  constexpr ComponentLayout WordWrap() const { auto c = *this; c.wordWrap = true; return c; }
  constexpr ComponentLayout DefaultButton() const { auto c = *this; c.isDefault = true; return c; }
  constexpr ComponentLayout CancelButton() const { auto c = *this; c.isCancel = true; return c; }
  constexpr ComponentLayout Checked() const { auto c = *this; c.checked = true; return c; }
  constexpr ComponentLayout Background(widgets::TColor value) const { auto c = *this; c.color = value; return c; }
  constexpr ComponentLayout Shape(widgets::TBevelShape value) const { auto c = *this; c.shape = value; return c; }
  constexpr ComponentLayout OnClick(ClickHandler handler) const { auto c = *this; c.onClick = handler; return c; }
  // clang-format on
};

struct WindowLayout {
  const char* name;
  const char* caption;
  int clientWidth, clientHeight;
  widgets::TColor color;
  const char* fontName;
  int fontSize;  // points
  widgets::TColor fontColor;
};

extern const WindowLayout kMainWindow;
extern const std::array<ComponentLayout, 17> kMainComponents;

// The row of the component of that name, or null. TFormMain walks the whole
// table; the window and end-to-end tests look rows up by name.
const ComponentLayout* FindRow(const std::string& name);

// The window's font: every control without a font of its own uses it.
widgets::TFont WindowFont();

// The control of that name among root's descendants (root included), or null.
widgets::TControl* FindComponent(widgets::TControl& root, const std::string& name);

}  // namespace quillmend::layout
