#include "widgets/win32/gdi_text_measurer.h"

#include "widgets/win32/gdi_object.h"
#include "widgets/win32/gdi_resources.h"

namespace quillmend::widgets::win32 {

TextMeasurer::Size GdiTextMeasurer::Measure(const TFont& font, const std::string& text) {
  ScreenDC screen;
  SelectedObject selected(screen.Get(), FontFor(font));
  TEXTMETRICA metrics{};
  GetTextMetricsA(screen.Get(), &metrics);
  RECT extent{0, 0, 0, 0};
  if (!text.empty()) {
    DrawTextA(screen.Get(), text.c_str(), static_cast<int>(text.size()), &extent, DT_CALCRECT | DT_SINGLELINE);
  }
  return {static_cast<int>(extent.right - extent.left), static_cast<int>(metrics.tmHeight)};
}

}  // namespace quillmend::widgets::win32
