#include "widgets/win32/gdi_text_measurer.h"

#include "widgets/win32/gdi_object.h"
#include "widgets/win32/gdi_resources.h"

namespace quillmend::widgets::win32 {

TextMeasurer::Size GdiTextMeasurer::Measure(const TFont& font, const std::string& text) {
  // The font first: making it may use a screen DC of its own, and the
  // system hands out the same one.
  const HFONT handle = FontFor(font);
  ScreenDC screen;
  SelectedObject selected(screen.Get(), handle);
  TEXTMETRICA metrics{};
  GetTextMetricsA(screen.Get(), &metrics);
  RECT extent{0, 0, 0, 0};
  if (!text.empty()) {
    DrawTextA(screen.Get(), text.c_str(), static_cast<int>(text.size()), &extent,
              DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
  }
  return {static_cast<int>(extent.right - extent.left), static_cast<int>(metrics.tmHeight)};
}

}  // namespace quillmend::widgets::win32
