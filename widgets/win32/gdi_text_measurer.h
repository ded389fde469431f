#pragma once
// Measures label text as the STATIC control will draw it: the control's font,
// one line.

#include "widgets/controls.h"

namespace quillmend::widgets::win32 {

class GdiTextMeasurer : public TextMeasurer {
 public:
  Size Measure(const TFont& font, const std::string& text) override;
};

}  // namespace quillmend::widgets::win32
