#include "widgets/win32/gdi_resources.h"

#include <map>
#include <string>
#include <tuple>

#include "widgets/win32/gdi_object.h"

namespace quillmend::widgets::win32 {
namespace {

constexpr TColor kSystemColorFlag = 0xFF000000;

}  // namespace

// Asked once: the screen DC is a shared one, so a caller that holds it while
// making a font must not see it released underneath.
int PixelsPerInch() {
  static const int dpi = [] {
    ScreenDC screen;
    const int asked = screen.Get() ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
    return asked > 0 ? asked : kDesignPixelsPerInch;
  }();
  return dpi;
}

COLORREF ColorRef(TColor color) {
  if ((color & kSystemColorFlag) == kSystemColorFlag) return GetSysColor(static_cast<int>(color & 0xFF));
  return static_cast<COLORREF>(color & 0xFFFFFF);
}

HFONT FontFor(const TFont& font) {
  using Key = std::tuple<std::string, int, bool>;
  static std::map<Key, FontHandle> fonts;
  const Key key{font.Name, font.Size, font.Bold};
  auto found = fonts.find(key);
  if (found == fonts.end()) {
    // Points to character height: 8 points give -11 at 96 pixels per inch.
    const int height = -MulDiv(font.Size, PixelsPerInch(), 72);
    FontHandle created(CreateFontA(height, 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                   DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   DEFAULT_PITCH | FF_DONTCARE, font.Name.c_str()));
    found = fonts.emplace(key, std::move(created)).first;
  }
  return found->second.Get();
}

HBRUSH BrushFor(TColor color) {
  static std::map<TColor, BrushHandle> brushes;
  auto found = brushes.find(color);
  if (found == brushes.end()) found = brushes.emplace(color, BrushHandle(CreateSolidBrush(ColorRef(color)))).first;
  return found->second.Get();
}

}  // namespace quillmend::widgets::win32
