#pragma once
// The tool's small widget layer: a form with panels, bevels, labels, check
// boxes and buttons. The objects hold all state, so the window's whole logic
// runs without a window system; the Win32 side attaches a peer to each control
// and mirrors every change into a real child window (STATIC or BUTTON), which
// screen readers and UI automation can read. Bevels, pure decoration, are
// drawn by the panel or form they lie on instead.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillmend::widgets {

// Colours as 0x00BBGGRR; a high byte of 0xFF marks a system colour index.
using TColor = std::uint32_t;
constexpr TColor clGreen = 0x008000;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clWindowText = 0xFF000008;  // COLOR_WINDOWTEXT
constexpr TColor clBtnFace = 0xFF00000F;     // COLOR_BTNFACE
constexpr TColor clWindow = 0xFF000005;      // COLOR_WINDOW

struct TFont {
  std::string Name = "Tahoma";
  int Size = 8;  // points
  bool Bold = false;
  TColor Color = clWindowText;
  bool operator==(const TFont& o) const {
    return Name == o.Name && Size == o.Size && Bold == o.Bold && Color == o.Color;
  }
};

struct ControlBounds {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  int Right() const { return Left + Width; }
  int Bottom() const { return Top + Height; }
  bool operator==(const ControlBounds& o) const {
    return Left == o.Left && Top == o.Top && Width == o.Width && Height == o.Height;
  }
};

enum class TAlignment { taLeftJustify, taRightJustify };
enum class TBevelShape { bsBottomLine, bsTopLine };

// What a peer is told has changed.
enum class Change { kCaption, kVisible, kEnabled, kBounds, kFont, kChecked, kCloseRequest };

class TControl;

// Implemented by a window system's side of the layer.
class ControlPeer {
 public:
  virtual ~ControlPeer() = default;
  virtual void Changed(TControl& control, Change what) = 0;
};

// Measures text for auto-sized labels. The Win32 side installs one that asks
// GDI; without it a fixed-pitch estimate keeps the layout logic testable.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  struct Size {
    int width, height;
  };
  virtual Size Measure(const TFont& font, const std::string& text) = 0;
};
void SetTextMeasurer(TextMeasurer* measurer);  // null restores the estimate
TextMeasurer& CurrentTextMeasurer();

using TNotifyEvent = std::function<void(TControl* sender)>;

class TControl {
 public:
  // Registers with the parent, which must outlive this control.
  TControl(TControl* parent, std::string name);
  virtual ~TControl() = default;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  const std::string& Name() const { return name_; }
  TControl* Parent() const { return parent_; }
  const std::vector<TControl*>& Controls() const { return children_; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  const ControlBounds& Bounds() const { return bounds_; }
  void SetBounds(int left, int top, int width, int height);
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);
  void SetFontColor(TColor color);
  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int order) { tabOrder_ = order; }
  // The ID of the control's window, by which the dialog manager and UI
  // automation find it; 0 leaves the choice to the window system's side.
  int Id() const { return id_; }
  void SetId(int id) { id_ = id; }

  void SetPeer(ControlPeer* peer) { peer_ = peer; }
  ControlPeer* Peer() const { return peer_; }

 protected:
  void Notify(Change what);
  virtual void TextOrFontChanged() {}

 private:
  TControl* parent_;
  std::string name_;
  std::vector<TControl*> children_;
  std::string caption_;
  bool visible_ = true;
  bool enabled_ = true;
  ControlBounds bounds_;
  TFont font_;
  int tabOrder_ = 0;
  int id_ = 0;
  ControlPeer* peer_ = nullptr;
};

class TLabel : public TControl {
 public:
  using TControl::TControl;
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment) { alignment_ = alignment; }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool wordWrap) { wordWrap_ = wordWrap; }

 protected:
  // An auto-sized label fits its text; a right-justified one keeps its right edge.
  void TextOrFontChanged() override;

 private:
  bool autoSize_ = false;
  TAlignment alignment_ = TAlignment::taLeftJustify;
  bool wordWrap_ = false;
};

class TCheckBox : public TControl {
 public:
  using TControl::TControl;
  bool Checked() const { return checked_; }
  // Runs OnClick whenever the state changes, whether a user or code changed it.
  void SetChecked(bool checked);
  void Toggle() { SetChecked(!checked_); }  // a user's click or Space
  TNotifyEvent OnClick;

 private:
  bool checked_ = false;
};

class TButton : public TControl {
 public:
  using TControl::TControl;
  bool Default() const { return default_; }
  void SetDefault(bool value) { default_ = value; }
  bool Cancel() const { return cancel_; }
  void SetCancel(bool value) { cancel_ = value; }
  // Runs OnClick; exceptions pass to the caller (the window system's side shows them).
  void Click();
  TNotifyEvent OnClick;

 private:
  bool default_ = false;
  bool cancel_ = false;
};

class TPanel : public TControl {
 public:
  using TControl::TControl;
  // The background the panel paints itself.
  TColor Color() const { return color_; }
  void SetColor(TColor color) { color_ = color; }

 private:
  TColor color_ = clBtnFace;
};

class TBevel : public TControl {
 public:
  using TControl::TControl;
  TBevelShape Shape() const { return shape_; }
  void SetShape(TBevelShape shape) { shape_ = shape; }

 private:
  TBevelShape shape_ = TBevelShape::bsBottomLine;
};

// The DPI a form is designed at, where a line of Tahoma 8 is 13 pixels high.
constexpr int kDesignPixelsPerInch = 96;

class TForm : public TControl {
 public:
  explicit TForm(std::string name) : TControl(nullptr, std::move(name)) {}
  TColor Color() const { return color_; }
  void SetColor(TColor color) { color_ = color; }
  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }
  void SetClientSize(int width, int height);

  // The pixels per inch the client size and the controls' bounds are given
  // at: the design's until ScaleTo.
  int PixelsPerInch() const { return pixelsPerInch_; }
  // As a form designed at one DPI shows itself at another: the client size
  // and each control's edges multiplied by pixelsPerInch / PixelsPerInch()
  // and rounded, so that controls that touch keep touching. Fonts are given
  // in points and grow with the DPI by themselves.
  void ScaleTo(int pixelsPerInch);

  // Called after the form and all its controls exist, before it is shown.
  TNotifyEvent OnCreate;
  void DoCreate() {
    if (OnCreate) OnCreate(this);
  }
  // Called each time the application's message queue has run empty.
  virtual void UpdateActions() {}

  // Asks the window system to close the form; the application ends when its
  // main form closes.
  void Close();
  bool CloseRequested() const { return closeRequested_; }

 private:
  TColor color_ = clBtnFace;
  int clientWidth_ = 0, clientHeight_ = 0;
  int pixelsPerInch_ = kDesignPixelsPerInch;
  bool closeRequested_ = false;
};

}  // namespace quillmend::widgets
