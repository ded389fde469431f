#pragma once
// Fonts and brushes made from the widget layer's TFont and TColor, created on
// first use and kept for the life of the process.

#include "platform/win32/windows_api.h"
#include "widgets/controls.h"

namespace quillmend::widgets::win32 {

// The DPI the system gives the program, which fonts are made at and forms scale to.
int PixelsPerInch();
COLORREF ColorRef(TColor color);
HFONT FontFor(const TFont& font);
HBRUSH BrushFor(TColor color);

}  // namespace quillmend::widgets::win32
