#include "tests/support/window_reading.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace quillmend::testing {

constexpr int kDesignPixelsPerInch = 96;

std::string WindowText(HWND window) {
  const int length = GetWindowTextLengthA(window);
  std::vector<char> text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
  const int copied = GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
  return std::string(text.data(), static_cast<std::size_t>(std::max(copied, 0)));
}

std::string ClassOf(HWND window) {
  char name[256] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

bool SameClass(HWND window, const std::string& className) {
  const std::string name = ClassOf(window);
  return std::equal(name.begin(), name.end(), className.begin(), className.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

bool IsMessageBox(HWND window) { return ClassOf(window) == "#32770"; }

std::string MessageBoxText(HWND box) { return WindowText(GetDlgItem(box, 0xFFFF)); }

int Dpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

int Scaled(int designed) { return MulDiv(designed, Dpi(), kDesignPixelsPerInch); }

}  // namespace quillmend::testing
