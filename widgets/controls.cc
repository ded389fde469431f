#include "widgets/controls.h"

#include <utility>

namespace quillmend::widgets {
namespace {

// Tahoma 8 at 96 dpi: about 5 pixels a character (6 in bold), 13 a line.
class EstimatingMeasurer : public TextMeasurer {
 public:
  Size Measure(const TFont& font, const std::string& text) override {
    const int perChar = font.Bold ? 6 : 5;
    return {static_cast<int>(text.size()) * perChar, 13};
  }
};

EstimatingMeasurer estimate;
TextMeasurer* measurer = nullptr;

}  // namespace

void SetTextMeasurer(TextMeasurer* m) { measurer = m; }
TextMeasurer& CurrentTextMeasurer() { return measurer ? *measurer : estimate; }

TControl::TControl(TControl* parent, std::string name) : parent_(parent), name_(std::move(name)) {
  if (parent_) parent_->children_.push_back(this);
}

void TControl::Notify(Change what) {
  if (peer_) peer_->Changed(*this, what);
}

void TControl::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  TextOrFontChanged();
  Notify(Change::kCaption);
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Notify(Change::kVisible);
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Notify(Change::kEnabled);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  const ControlBounds bounds{left, top, width, height};
  if (bounds == bounds_) return;
  bounds_ = bounds;
  Notify(Change::kBounds);
}

void TControl::SetFont(const TFont& font) {
  if (font == font_) return;
  font_ = font;
  TextOrFontChanged();
  Notify(Change::kFont);
}

void TControl::SetFontColor(TColor color) {
  TFont font = font_;
  font.Color = color;
  SetFont(font);
}

void TLabel::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  TextOrFontChanged();
}

void TLabel::TextOrFontChanged() {
  if (!autoSize_) return;
  const auto size = CurrentTextMeasurer().Measure(Font(), Caption());
  const ControlBounds& b = Bounds();
  const int left = alignment_ == TAlignment::taRightJustify ? b.Right() - size.width : b.Left;
  SetBounds(left, b.Top, size.width, size.height);
}

void TCheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Notify(Change::kChecked);
  if (OnClick) OnClick(this);
}

void TButton::Click() {
  if (OnClick) OnClick(this);
}

void TForm::SetClientSize(int width, int height) {
  clientWidth_ = width;
  clientHeight_ = height;
  SetBounds(Bounds().Left, Bounds().Top, width, height);
}

namespace {

// value * numerator / denominator, rounded half away from zero, as Win32's MulDiv.
int MulDiv(int value, int numerator, int denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>((product >= 0 ? product + half : product - half) / denominator);
}

void ScaleControls(TControl& parent, int numerator, int denominator) {
  for (TControl* child : parent.Controls()) {
    const ControlBounds& b = child->Bounds();
    const int left = MulDiv(b.Left, numerator, denominator);
    const int top = MulDiv(b.Top, numerator, denominator);
    child->SetBounds(left, top, MulDiv(b.Right(), numerator, denominator) - left,
                     MulDiv(b.Bottom(), numerator, denominator) - top);
    ScaleControls(*child, numerator, denominator);
  }
}

}  // namespace

void TForm::ScaleTo(int pixelsPerInch) {
  if (pixelsPerInch == pixelsPerInch_) return;
  SetClientSize(MulDiv(clientWidth_, pixelsPerInch, pixelsPerInch_),
                MulDiv(clientHeight_, pixelsPerInch, pixelsPerInch_));
  ScaleControls(*this, pixelsPerInch, pixelsPerInch_);
  pixelsPerInch_ = pixelsPerInch;
}

void TForm::Close() {
  closeRequested_ = true;
  Notify(Change::kCloseRequest);
}

}  // namespace quillmend::widgets
